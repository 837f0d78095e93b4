# zenitharo: the program. Links the shell, the database engine, the sky views and
# the place and diary screens, and the window host of the build: the page's canvas
# for the web edition (ZENITHARO_WEB), the SDL2 window (ZENITHARO_SDL), or none
# (headless runs only). Each choice is one source file that names the host.
if(ZENITHARO_WEB)
  set(zenitharo_window_host web)
elseif(ZENITHARO_SDL)
  set(zenitharo_window_host sdl)
else()
  set(zenitharo_window_host none)
endif()
add_executable(zenitharo "${CMAKE_CURRENT_LIST_DIR}/zenitharo.cpp"
                         "${CMAKE_CURRENT_LIST_DIR}/window_host_${zenitharo_window_host}.cpp")
target_link_libraries(zenitharo PRIVATE zen_shell zen_db zen_views zen_place zen_platform)
if(zenitharo_window_host STREQUAL "web")
  # The page's file buttons: the folder as a zip file, the diary's log (web_files.cpp).
  target_sources(zenitharo PRIVATE "${CMAKE_CURRENT_LIST_DIR}/web_files.cpp")
  target_link_libraries(zenitharo PRIVATE zen_platform_web zen_folder_archive zen_diary_log)
elseif(zenitharo_window_host STREQUAL "sdl")
  target_link_libraries(zenitharo PRIVATE zen_platform_sdl)
endif()
