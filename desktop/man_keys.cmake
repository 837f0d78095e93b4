# Writes the help2man include file of zenitharo(1): its KEYS section, made from the
# keys list desktop/keys.txt, followed by the hand-written sections of zenitharo.h2m.
#   cmake -DKEYS=desktop/keys.txt -DH2M=desktop/man/zenitharo.h2m -DOUTPUT=FILE -P man_keys.cmake
# Each screen's list becomes a subsection, each key line a tagged paragraph: the keys in
# bold without their angle brackets, then what they do.

# Text for roff: backslashes doubled, minus signs as \-, no control character at the start.
function(zen_roff out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

file(STRINGS "${KEYS}" lines ENCODING UTF-8)
set(page "[KEYS]\n")
foreach(line IN LISTS lines)
  string(STRIP "${line}" line)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  if(line MATCHES "^== *([a-z]+) *\\| *(.+)$")
    zen_roff(heading "${CMAKE_MATCH_2}")
    string(APPEND page ".SS \"${heading}\"\n")
  elseif(line MATCHES "^([^|]+)\\|(.+)$")
    string(STRIP "${CMAKE_MATCH_1}" keys)
    string(STRIP "${CMAKE_MATCH_2}" what)
    string(REGEX REPLACE "<([^>]+)>" "\\1" keys "${keys}")
    string(REGEX REPLACE " +" ", " keys "${keys}")
    zen_roff(keys "${keys}")
    zen_roff(what "${what}")
    string(APPEND page ".TP\n.B \"${keys}\"\n${what}\n")
  else()
    message(FATAL_ERROR "${KEYS}: not a key line: ${line}")
  endif()
endforeach()
file(READ "${H2M}" rest)
file(WRITE "${OUTPUT}.new" "${page}\n${rest}")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
