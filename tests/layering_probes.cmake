# The build itself refuses an include against the layers: each probe is one source file that
# includes one header, compiled with what one library exposes to its dependants (its include
# root and those of what it links, see zen_layer). A refused probe must fail for want of that
# very header; the controls, headers within the layers, must compile. Probes are built only by
# their tests, one at a time (they share the build tree).
# Each entry: LIBRARY|HEADER|refused or compiles.
set(zen_layering_probes
  "zen_db|shell/state.h|refused"
  "zen_db|views/view_loop.h|refused"
  "zen_db|place/diary_screen.h|refused"
  "zen_platform|db/table.h|refused"
  "zen_platform|astro/time.h|refused"
  "zen_astro|platform/files.h|refused"
  "zen_shell|db/table.h|refused"
  "zen_views|db/table.h|refused"
  "zen_views|place/diary_screen.h|refused"
  "zen_place|views/view_loop.h|refused"
  "zen_db|platform/files.h|compiles"
  "zen_views|shell/state.h|compiles"
  "zen_place|db/table.h|compiles")
foreach(probe ${zen_layering_probes})
  string(REPLACE "|" ";" probe "${probe}")
  list(GET probe 0 library)
  list(GET probe 1 header)
  list(GET probe 2 expect)
  string(MAKE_C_IDENTIFIER "${library}_${header}" probe_name)
  set(probe_source "${CMAKE_CURRENT_BINARY_DIR}/layering_probes/${probe_name}.cpp")
  file(CONFIGURE OUTPUT "${probe_source}"
       CONTENT "// What ${library} exposes, asked for ${header} (${expect}).\n#include \"${header}\"\n")
  add_library(zen_probe_${probe_name} OBJECT EXCLUDE_FROM_ALL "${probe_source}")
  target_link_libraries(zen_probe_${probe_name} PRIVATE ${library})
  add_test(NAME tree_layering_build_${probe_name}_${expect}
           COMMAND ${CMAKE_COMMAND} --build "${CMAKE_BINARY_DIR}" --target zen_probe_${probe_name})
  set_tests_properties(tree_layering_build_${probe_name}_${expect} PROPERTIES
                       RESOURCE_LOCK zen_build_tree TIMEOUT 120)
  if(expect STREQUAL "refused")
    string(REPLACE "." "\\." header_pattern "${header}")
    # GCC: "... fatal error: shell/state.h: No such file or directory"; Clang: "'shell/state.h' file not found".
    set_tests_properties(tree_layering_build_${probe_name}_${expect} PROPERTIES
                         PASS_REGULAR_EXPRESSION "${header_pattern}('|:) (No such file|file not found)")
  endif()
endforeach()
