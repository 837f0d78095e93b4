# zenitharo-ephem: command-line ephemeris, every field of the all-bodies computation for one
# instant or a range of instants, as the data tables' texts, CSV or JSON.
add_executable(zenitharo-ephem "${CMAKE_CURRENT_LIST_DIR}/zenitharo-ephem.cpp"
                               "${CMAKE_CURRENT_LIST_DIR}/cli_args.cpp")
target_link_libraries(zenitharo-ephem PRIVATE zen_almanac zen_astro zen_zones zen_platform)
