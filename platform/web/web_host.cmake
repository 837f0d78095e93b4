# zen_platform_web: the browser host (web_host.cpp), for the emscripten build.
# The program it links into becomes a WebAssembly module with the page's
# glue: synchronous waits through ASYNCIFY, the working folder on IDBFS
# (web_prejs.js), the shipped data preloaded where the launcher looks for it.
add_library(zen_platform_web STATIC "${CMAKE_CURRENT_SOURCE_DIR}/web/web_host.cpp")
target_link_libraries(zen_platform_web PUBLIC zen_platform_web_core zen_platform)
target_link_options(zen_platform_web INTERFACE
  "-sASYNCIFY=1"
  "-sASYNCIFY_STACK_SIZE=1048576"
  "-sALLOW_MEMORY_GROWTH=1"
  "-sEXIT_RUNTIME=1"
  "-sENVIRONMENT=web"
  "-sFORCE_FILESYSTEM=1"
  "-lidbfs.js"
  "--pre-js=${CMAKE_CURRENT_SOURCE_DIR}/web/web_prejs.js"
  "--preload-file=${ZENITHARO_SOURCE_DATA_DIR}@${ZENITHARO_INSTALL_DATA_DIR}")
set_property(TARGET zen_platform_web APPEND PROPERTY INTERFACE_LINK_DEPENDS
  "${CMAKE_CURRENT_SOURCE_DIR}/web/web_prejs.js")
