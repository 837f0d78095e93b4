# The coastline table stays reproducible: its generator is rerun on Debian's gmt
# and its output compared byte for byte with the committed file.
zen_generated_files_test(NAME shell_generated_coastline_is_current
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tools/gen_coastline.py @OUTDIR@/coastline_table.cpp
  FILES shell/coastline_table.cpp
  REQUIRES /usr/bin/gmt)
