# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when the program's version is written anywhere but in project() of
# the top CMakeLists.txt (and the release history in CHANGELOG.md): every
# other file takes it from CMake. The files are those git tracks; without
# git those found under the source folder.
# Usage: cmake -DSOURCE_DIR=<repo> -DVERSION=<PROJECT_VERSION> -P check_version_once.cmake
if(NOT SOURCE_DIR OR NOT VERSION)
  message(FATAL_ERROR "SOURCE_DIR or VERSION not given")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/tracked_files.cmake)
tracked_files(files "${SOURCE_DIR}")

# The version as a whole token: not part of a longer number such as 10.2.0.1.
string(REPLACE "." "\\." pattern "${VERSION}")
set(pattern "(^|[^0-9.])${pattern}($|[^0-9])")
set(found_in "")
set(declared FALSE)
foreach(f IN LISTS files)
  if(f STREQUAL "" OR f STREQUAL "CHANGELOG.md" OR f MATCHES "\\.(png|ico|svg)$"
     OR NOT EXISTS "${SOURCE_DIR}/${f}" OR IS_DIRECTORY "${SOURCE_DIR}/${f}")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${f}" lines REGEX "${pattern}")
  foreach(l IN LISTS lines)
    if(f STREQUAL "CMakeLists.txt" AND l MATCHES "^project\\(")
      set(declared TRUE)
    else()
      string(APPEND found_in "  ${f}: ${l}\n")
    endif()
  endforeach()
endforeach()

if(NOT declared)
  message(FATAL_ERROR "the top CMakeLists.txt's project() does not declare ${VERSION}")
endif()
if(found_in)
  message(FATAL_ERROR "the version ${VERSION} is written outside project():\n${found_in}")
endif()
message(STATUS "version ${VERSION}: written in project() only")
