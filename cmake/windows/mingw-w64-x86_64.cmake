# SPDX-License-Identifier: GPL-3.0-or-later
# Cross compiling for 64-bit Windows with Debian's mingw-w64 (the POSIX
# threads flavour, which std::thread and Qt need).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ORVALIS_MINGW_PREFIX x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${ORVALIS_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORVALIS_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${ORVALIS_MINGW_PREFIX}-windres)
set(CMAKE_AR ${ORVALIS_MINGW_PREFIX}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${ORVALIS_MINGW_PREFIX}-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries and headers only from the cross root and the prefixes given in
# CMAKE_PREFIX_PATH / CMAKE_FIND_ROOT_PATH (the static Qt and zstd); programs
# from the build machine.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${ORVALIS_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
