# The shipped data stays reproducible: each generator is rerun and its output
# compared byte for byte with the committed file. The city table comes from the
# pinned npm package city-timezones, whose tarball is committed in tools/data/.
zen_generated_files_test(NAME place_generated_city_table_is_current
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tools/gen_citydb.py @OUTDIR@/CITY.DBF
  FILES data/CITY.DBF)
