# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a C++ source of the repository (*.h, *.cpp) differs from what
# clang-format makes of it under the repository's .clang-format, and names
# every such file; `clang-format -i FILE` mends it. The files are those git
# tracks; without git (a source tarball) those found under the source folder.
# Usage: cmake -DSOURCE_DIR=<repo> [-DCLANG_FORMAT=<program>] -P check_format.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR not given")
endif()
if(NOT CLANG_FORMAT)
  find_program(CLANG_FORMAT clang-format)
endif()
if(NOT CLANG_FORMAT)
  message(FATAL_ERROR "clang-format not found (scripts/install-deps installs it)")
endif()
if(NOT EXISTS "${SOURCE_DIR}/.clang-format")
  message(FATAL_ERROR "no .clang-format in ${SOURCE_DIR}")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/tracked_files.cmake)
tracked_files(files "${SOURCE_DIR}")

set(sources "")
foreach(f IN LISTS files)
  if(f MATCHES "\\.(h|cpp)$" AND EXISTS "${SOURCE_DIR}/${f}")
    list(APPEND sources "${f}")
  endif()
endforeach()
if(NOT sources)
  message(FATAL_ERROR "no C++ sources under ${SOURCE_DIR}")
endif()

# --dry-run -Werror: one "error:" line per place that would change.
execute_process(COMMAND "${CLANG_FORMAT}" --dry-run -Werror --style=file ${sources}
                WORKING_DIRECTORY "${SOURCE_DIR}"
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  string(REGEX MATCHALL "[^\n]+: error: [^\n]*" lines "${err}")
  set(bad "")
  foreach(l IN LISTS lines)
    string(REGEX REPLACE ":[0-9]+:[0-9]+: error:.*" "" f "${l}")
    list(APPEND bad "${f}")
  endforeach()
  list(REMOVE_DUPLICATES bad)
  list(JOIN bad "\n  " bad)
  if(NOT bad)
    set(bad "${err}")
  endif()
  message(FATAL_ERROR "files that differ from .clang-format (clang-format -i FILE):\n  ${bad}")
endif()
list(LENGTH sources n)
message(STATUS "format: ${n} C++ sources (${files_HOW}) follow .clang-format")
