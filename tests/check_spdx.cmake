# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a source, script or CMake file of the repository lacks the
# licence line "SPDX-License-Identifier: GPL-3.0-or-later" in its first three
# lines, and names every such file. The files are those git tracks; without
# git (a source tarball) those found under the source folder.
# Sources: *.h, *.cpp, *.py, *.sh, *.cmake, *.nsi, *.rc.in, CMakeLists.txt,
# Makefile, and any other file that starts with "#!" (a script).
# Usage: cmake -DSOURCE_DIR=<repo> -P check_spdx.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR not given")
endif()
set(licence_line "SPDX-License-Identifier: GPL-3.0-or-later")

include(${CMAKE_CURRENT_LIST_DIR}/tracked_files.cmake)
tracked_files(files "${SOURCE_DIR}")

set(checked 0)
set(missing "")
foreach(f IN LISTS files)
  if(f STREQUAL "" OR NOT EXISTS "${SOURCE_DIR}/${f}" OR IS_DIRECTORY "${SOURCE_DIR}/${f}")
    continue()
  endif()
  get_filename_component(name "${f}" NAME)
  set(source FALSE)
  if(name MATCHES "\\.(h|cpp|py|sh|cmake|nsi|rc\\.in)$" OR name STREQUAL "CMakeLists.txt"
     OR name STREQUAL "Makefile")
    set(source TRUE)
  else()
    file(READ "${SOURCE_DIR}/${f}" start LIMIT 2 HEX)
    if(start STREQUAL "2321") # "#!"
      set(source TRUE)
    endif()
  endif()
  if(NOT source)
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  file(STRINGS "${SOURCE_DIR}/${f}" head LIMIT_COUNT 3)
  string(FIND "${head}" "${licence_line}" at)
  if(at EQUAL -1)
    string(APPEND missing "  ${f}\n")
  endif()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "no source files found under ${SOURCE_DIR}")
endif()
if(missing)
  message(FATAL_ERROR "without \"${licence_line}\" in their first three lines:\n${missing}")
endif()
message(STATUS "licence lines: ${checked} source files ${files_HOW}, each has one")
