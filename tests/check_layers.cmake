# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a file under src/core includes a file under src/gui, or a
# widgets header: the core library stays usable without a screen.
# Usage: cmake -DSRC_DIR=<repo>/src -P check_layers.cmake
if(NOT SRC_DIR)
  message(FATAL_ERROR "SRC_DIR not given")
endif()
file(GLOB_RECURSE core_files "${SRC_DIR}/core/*.h" "${SRC_DIR}/core/*.cpp")
if(NOT core_files)
  message(FATAL_ERROR "no files under ${SRC_DIR}/core")
endif()
set(bad "")
foreach(f IN LISTS core_files)
  file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](gui/|QtWidgets|QtGui|QWidget|QApplication)")
  foreach(l IN LISTS lines)
    file(RELATIVE_PATH rel "${SRC_DIR}" "${f}")
    string(APPEND bad "  ${rel}: ${l}\n")
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "core files include the GUI layer:\n${bad}")
endif()
list(LENGTH core_files n)
message(STATUS "layers: ${n} core files, none includes the GUI layer")
