# kasse_moc_new_files(target sources): with Ninja, AUTOMOC reruns only when a
# file it already scanned changes, so a header added to a globbed library
# would never be moc'ed.  When the file list differs from the last
# configuration, the autogen stamp is removed and moc runs again.
function(kasse_moc_new_files target)
  string(SHA1 hash "${ARGN}")
  set(var KASSE_SOURCES_HASH_${target})
  if(NOT "${hash}" STREQUAL "$CACHE{${var}}")
    file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
    set(${var} "${hash}" CACHE INTERNAL "")
  endif()
endfunction()
