# zenitharo: the program. Links the shell and, when they are built, the window
# host and the sky views.
if(TARGET zen_shell AND TARGET zen_platform)
  add_executable(zenitharo "${CMAKE_CURRENT_LIST_DIR}/zenitharo.cpp")
  target_link_libraries(zenitharo PRIVATE zen_shell zen_platform)
  if(TARGET zen_platform_sdl)
    target_link_libraries(zenitharo PRIVATE zen_platform_sdl)
    target_compile_definitions(zenitharo PRIVATE ZENITHARO_HAVE_SDL=1)
  endif()
  if(TARGET zen_views)
    target_link_libraries(zenitharo PRIVATE zen_views)
    target_compile_definitions(zenitharo PRIVATE ZENITHARO_HAVE_VIEWS=1)
  endif()
endif()
