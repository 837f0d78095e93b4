# zenitharo-db: command-line tool for the database engine's files (dump, and
# further sub-commands from app/zenitharo-db-*.cpp, each adding itself to the table).
file(GLOB zenitharo_db_commands CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/zenitharo-db-*.cpp")
add_executable(zenitharo-db "${CMAKE_CURRENT_LIST_DIR}/zenitharo-db.cpp" ${zenitharo_db_commands})
target_link_libraries(zenitharo-db PRIVATE zen_db zen_platform)
