# The shipped data stays reproducible: each generator is rerun and its output
# compared byte for byte with the committed file. The city table comes from the
# pinned npm package city-timezones, which the generator keeps in its cache folder
# and fetches with npm when it is missing; the coastline from Debian's gmt.
find_program(ZEN_NPM npm)
zen_generated_files_test(NAME place_generated_city_table_is_current
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tools/gen_citydb.py @OUTDIR@/CITY.DBF
  FILES data/CITY.DBF
  REQUIRES "${ZEN_NPM}")
zen_generated_files_test(NAME place_generated_coastline_is_current
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tools/gen_coastline.py @OUTDIR@/coastline_table.cpp
  FILES place/coastline_table.cpp
  REQUIRES /usr/bin/gmt)
