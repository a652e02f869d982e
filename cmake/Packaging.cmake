# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, built by `make package` (cpack in the build folder).
# Only what the install rules name goes in: the executable and data/.
set(ORVALIS_MAINTAINER "Orvalis developers <orvalis@users.noreply.github.com>"
    CACHE STRING "Maintainer field of the Debian package")

# cpack installs what is built and builds nothing itself (its "preinstall"
# step would otherwise build every target, tests included, which would race
# with tests that are running): `make package` builds first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvalis)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Orvalis developers")
set(CPACK_PACKAGE_CONTACT "${ORVALIS_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "watches connectivity to many addresses at once")
set(CPACK_PACKAGE_DESCRIPTION
    "Orvalis watches whether network connectivity towards up to 20 addresses
stays unbroken over a chosen period. Every address is probed about once a
second with the system ping; a live table shows each address's state and a
colour-tagged activity log records every probe. At the end of a run it
writes a plain-text report with every outage and can e-mail an HTML summary
through an SMTP server.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORVALIS_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from dpkg-shlibdeps; ping is run, not linked; Qt's own
# texts (dialog buttons, the save dialog, context menus) in Italian come
# from qtbase_it.qm, read at start.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "iputils-ping, qt6-translations-l10n")

include(CPack)
