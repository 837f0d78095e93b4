# zenitharo-almanac: the events at a place over a time range (rise, transit, set, twilight,
# the Moon's phases). Built in the build tree only: not installed until its remaining event
# kinds are done.
add_executable(zenitharo-almanac "${CMAKE_CURRENT_LIST_DIR}/zenitharo-almanac.cpp"
                                 "${CMAKE_CURRENT_LIST_DIR}/cli_args.cpp")
target_link_libraries(zenitharo-almanac PRIVATE zen_almanac zen_views zen_shell zen_platform)
