# zen_diary_log: the diary's log exchange (OpenAstronomyLog 2.1 and CSV) and its work on the
# diary's tables (diary_log.h), with the diary's check; zenitharo-db log-export / log-import
# and the web page's log buttons both run through it. It reads Location.cfg as the program
# does (zen_shell).
add_library(zen_diary_log STATIC "${CMAKE_CURRENT_LIST_DIR}/diary_log.cpp"
                                 "${CMAKE_CURRENT_LIST_DIR}/zenitharo-db-log.cpp"
                                 "${CMAKE_CURRENT_LIST_DIR}/zenitharo-db-diary.cpp")
target_link_libraries(zen_diary_log PUBLIC zen_shell zen_db zen_platform)
target_include_directories(zen_diary_log PUBLIC "${app_root}")
