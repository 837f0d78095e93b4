# zenitharo-db check and index on real files: build, check, damage, repair.
# (Included after interop.cmake, which makes db_interop_writer.)
if(TARGET zenitharo-db AND TARGET db_interop_writer)
  add_test(NAME db_index_tool
           COMMAND /usr/bin/python3 "${CMAKE_CURRENT_LIST_DIR}/index_tool_test.py"
                   --writer $<TARGET_FILE:db_interop_writer> --tool $<TARGET_FILE:zenitharo-db>)
endif()
