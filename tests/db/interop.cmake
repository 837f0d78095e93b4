# Interop round trips with Debian's python3-dbfread and python3-dbf: the engine
# writes files that those libraries read, and reads (through zenitharo-db dump)
# files that python3-dbf writes.
add_executable(db_interop_writer "${CMAKE_CURRENT_LIST_DIR}/interop_writer.cpp")
target_link_libraries(db_interop_writer PRIVATE zen_db)
if(TARGET zenitharo-db)
  add_test(NAME db_interop_python
           COMMAND /usr/bin/python3 "${CMAKE_CURRENT_LIST_DIR}/interop_test.py"
                   --writer $<TARGET_FILE:db_interop_writer> --dump $<TARGET_FILE:zenitharo-db>
                   --data "${CMAKE_SOURCE_DIR}/data")
  add_test(NAME db_dump_tool
           COMMAND /usr/bin/python3 "${CMAKE_CURRENT_LIST_DIR}/dump_test.py"
                   --writer $<TARGET_FILE:db_interop_writer> --dump $<TARGET_FILE:zenitharo-db>)
endif()

# The shipped diary table is exactly what its generator writes today (not in the database
# engine's build alone: the generator is the host's Python, and so is its output).
if(NOT ZENITHARO_DB_ONLY)
  zen_generated_files_test(NAME db_generated_mybook_is_current
    COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tools/gen_diarydb.py @OUTDIR@/MYBOOK.DBF
    FILES data/MYBOOK.DBF)
endif()
