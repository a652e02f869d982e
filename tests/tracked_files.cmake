# SPDX-License-Identifier: GPL-3.0-or-later
# tracked_files(<var> <source dir>): the repository's files, relative to the
# source folder: those git tracks, or without git (a source tarball) every
# file found there but build folders and the repository's own store. Sets
# <var>_HOW to say which. Included by the repository checks run with -P.
function(tracked_files var source_dir)
  set(files "")
  find_program(GIT git)
  if(GIT AND EXISTS "${source_dir}/.git")
    execute_process(COMMAND "${GIT}" -C "${source_dir}" ls-files
                    OUTPUT_VARIABLE listed RESULT_VARIABLE result ERROR_QUIET)
    if(result EQUAL 0)
      string(STRIP "${listed}" listed)
      string(REPLACE "\n" ";" files "${listed}")
      set(how "tracked by git")
    endif()
  endif()
  if(NOT files)
    file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${source_dir}" "${source_dir}/*")
    foreach(f IN LISTS found)
      if(NOT f MATCHES "^(build[^/]*|\\.git|\\.cache)/")
        list(APPEND files "${f}")
      endif()
    endforeach()
    set(how "found under the source folder")
  endif()
  set(${var} "${files}" PARENT_SCOPE)
  set(${var}_HOW "${how}" PARENT_SCOPE)
endfunction()
