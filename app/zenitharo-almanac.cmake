# zenitharo-almanac: the events at a place over a time range (rise, transit, set, twilight,
# the Moon's phases, Jupiter's moons, phenomena). Installed with the other programs by the
# install rule of the top CMakeLists.txt (after its refusal of a build with the crash-test
# switches); its manual page and bash completion come with desktop/desktop.cmake.
add_executable(zenitharo-almanac "${CMAKE_CURRENT_LIST_DIR}/zenitharo-almanac.cpp"
                                 "${CMAKE_CURRENT_LIST_DIR}/cli_args.cpp")
target_link_libraries(zenitharo-almanac PRIVATE zen_almanac zen_views zen_shell zen_platform)
