# zenitharo-db: command-line tool for the database engine's files (dump, and
# further sub-commands from app/zenitharo-db-*.cpp, each adding itself to the table).
# The diary's log exchange reads Location.cfg as the program does (zen_shell) and
# takes --zone as the other tools do (cli_args).
file(GLOB zenitharo_db_commands CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/zenitharo-db-*.cpp")
# The exchange and the diary's check come with zen_diary_log (diary_log.cmake).
list(REMOVE_ITEM zenitharo_db_commands "${CMAKE_CURRENT_LIST_DIR}/zenitharo-db-log.cpp"
     "${CMAKE_CURRENT_LIST_DIR}/zenitharo-db-diary.cpp")
add_executable(zenitharo-db "${CMAKE_CURRENT_LIST_DIR}/zenitharo-db.cpp" ${zenitharo_db_commands}
                            "${CMAKE_CURRENT_LIST_DIR}/cli_args.cpp")
target_link_libraries(zenitharo-db PRIVATE zen_diary_log zen_shell zen_db zen_platform)
