# cmake -DSITE=DIR -DTEMPLATE=FILE -P site_worker.cmake
# Writes DIR/zenitharo-sw.js from the template: the list of the site's files
# and a version that is the SHA-256 of all of them, so that any change of the
# build gives a new worker and with it a new cache.
file(GLOB_RECURSE files RELATIVE "${SITE}" "${SITE}/*")
list(REMOVE_ITEM files zenitharo-sw.js)
list(SORT files)
set(all "")
set(listed "'./'")
foreach(f ${files})
  file(SHA256 "${SITE}/${f}" h)
  string(APPEND all "${f} ${h}\n")
  string(APPEND listed ", '${f}'")
endforeach()
string(SHA256 SITE_VERSION "${all}")
string(SUBSTRING "${SITE_VERSION}" 0 16 SITE_VERSION)
set(SITE_FILES "${listed}")
configure_file("${TEMPLATE}" "${SITE}/zenitharo-sw.js" @ONLY)
