# offline.cmake - run by the build (cmake -P) once the site's files are there: writes sw.js
# from sw.js.in with the names of the files it keeps and a name for its cache made from their
# content. SITE_DIR, TEMPLATE, FILES (separated by ;).
set(digests "")
set(names "")
foreach(name IN LISTS FILES)
  file(SHA256 "${SITE_DIR}/${name}" digest)
  string(APPEND digests "${name} ${digest}\n")
  if(names)
    string(APPEND names ", ")
  endif()
  string(APPEND names "'${name}'")
endforeach()
string(SHA256 TILTBLOX_SITE_HASH "${digests}")
string(SUBSTRING "${TILTBLOX_SITE_HASH}" 0 16 TILTBLOX_SITE_HASH)
set(TILTBLOX_SITE_FILES "${names}")
configure_file("${TEMPLATE}" "${SITE_DIR}/sw.js" @ONLY)
