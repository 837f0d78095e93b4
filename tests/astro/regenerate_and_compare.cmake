# Reruns a generator and fails when a committed file is not what it writes now.
# Used through zen_generated_files_test (tests/CMakeLists.txt), as
#   cmake -DCOMMAND=a|b|... -DOUTDIR=... -DSOURCE_DIR=... -DFILES=f|g|...
#         [-DEDITS_IN_PLACE=ON] [-DPICTURE_COMPARE=program] -P regenerate_and_compare.cmake
# COMMAND is the generator's command line ("|" between the arguments) with @OUTDIR@
# standing for the output folder; FILES are the committed files (relative to
# SOURCE_DIR), which the generator writes into OUTDIR by their file names. A
# generator that edits a file in place gets fresh copies of the committed files
# first (EDITS_IN_PLACE). PNG pictures are compared pixel for pixel by
# PICTURE_COMPARE, every other file byte for byte.
cmake_minimum_required(VERSION 3.20)
string(REPLACE "|" ";" command "${COMMAND}")
string(REPLACE "@OUTDIR@" "${OUTDIR}" command "${command}")
string(REPLACE "|" ";" files "${FILES}")
file(REMOVE_RECURSE "${OUTDIR}")
file(MAKE_DIRECTORY "${OUTDIR}")
if(EDITS_IN_PLACE)
  foreach(f ${files})
    file(COPY "${SOURCE_DIR}/${f}" DESTINATION "${OUTDIR}")
  endforeach()
endif()
execute_process(COMMAND ${command} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the generator failed (${rc}): ${command}")
endif()
set(stale "")
foreach(f ${files})
  get_filename_component(name "${f}" NAME)
  set(diff 0)
  if(NOT EXISTS "${OUTDIR}/${name}")
    list(APPEND stale "${f} (not written)")
  elseif(name MATCHES "\\.png$")
    execute_process(COMMAND "${PICTURE_COMPARE}" "${OUTDIR}/${name}" "${SOURCE_DIR}/${f}" RESULT_VARIABLE diff)
  else()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${OUTDIR}/${name}" "${SOURCE_DIR}/${f}"
                    RESULT_VARIABLE diff)
  endif()
  if(NOT diff EQUAL 0)
    list(APPEND stale "${f}")
  endif()
endforeach()
if(stale)
  string(REPLACE ";" ", " stale "${stale}")
  message(FATAL_ERROR "not what the generator writes now: ${stale} (the fresh files are in ${OUTDIR})")
endif()
