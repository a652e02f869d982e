# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when the layers are crossed the wrong way, and names every include
# that does:
# - a file under src/core includes a file under src/gui, or a widgets
#   header: the core library stays usable without a screen;
# - a file in one of the core's folders includes a file of a folder that
#   comes later in CORE_ORDER below: the folders build on one another in
#   that order, and no include runs back up;
# - a file in a folder includes one of a folder that CORE_APART keeps apart
#   from it although it comes earlier (the report knows nothing of probes);
# - a file outside src/core/run includes core/run/run_session.h: the state
#   of a run is the run controller's own.
# Usage: cmake -DSRC_DIR=<repo>/src -P check_layers.cmake
cmake_policy(SET CMP0057 NEW) # if(... IN_LIST ...)
if(NOT SRC_DIR)
  message(FATAL_ERROR "SRC_DIR not given")
endif()
# Each folder may include its own files and those of the folders before it.
set(CORE_ORDER common log records monitor report settings setup run)
# Pairs "folder:earlier" where the folder may not include the earlier one.
set(CORE_APART report:monitor settings:monitor)

file(GLOB_RECURSE core_files "${SRC_DIR}/core/*.h" "${SRC_DIR}/core/*.cpp")
if(NOT core_files)
  message(FATAL_ERROR "no files under ${SRC_DIR}/core")
endif()
set(bad "")
foreach(f IN LISTS core_files)
  file(RELATIVE_PATH rel "${SRC_DIR}" "${f}")
  file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](gui/|QtWidgets|QtGui|QWidget|QApplication)")
  foreach(l IN LISTS lines)
    string(APPEND bad "  ${rel}: ${l} (the GUI layer)\n")
  endforeach()

  string(REGEX MATCH "^core/([^/]+)/" _ "${rel}")
  set(folder "${CMAKE_MATCH_1}")
  list(FIND CORE_ORDER "${folder}" at)
  if(at EQUAL -1)
    string(APPEND bad "  ${rel}: a core folder missing from CORE_ORDER in check_layers.cmake\n")
    continue()
  endif()
  file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"core/[^/\"]+/")
  foreach(l IN LISTS lines)
    string(REGEX MATCH "\"core/([^/\"]+)/" _ "${l}")
    list(FIND CORE_ORDER "${CMAKE_MATCH_1}" used)
    if(used GREATER at OR used EQUAL -1)
      string(APPEND bad "  ${rel}: ${l} (${folder}/ comes before ${CMAKE_MATCH_1}/)\n")
    elseif("${folder}:${CMAKE_MATCH_1}" IN_LIST CORE_APART)
      string(APPEND bad "  ${rel}: ${l} (${folder}/ and ${CMAKE_MATCH_1}/ stay apart)\n")
    endif()
  endforeach()
endforeach()

file(GLOB_RECURSE all_files "${SRC_DIR}/*.h" "${SRC_DIR}/*.cpp")
foreach(f IN LISTS all_files)
  file(RELATIVE_PATH rel "${SRC_DIR}" "${f}")
  if(rel MATCHES "^core/run/")
    continue()
  endif()
  file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"core/run/run_session\\.h\"")
  foreach(l IN LISTS lines)
    string(APPEND bad "  ${rel}: ${l} (the run controller's own state)\n")
  endforeach()
endforeach()

if(bad)
  message(FATAL_ERROR "includes that cross the layers:\n${bad}")
endif()
list(LENGTH core_files n)
list(JOIN CORE_ORDER " " order)
message(STATUS "layers: ${n} core files, folders in the order ${order}, none includes the GUI layer")
