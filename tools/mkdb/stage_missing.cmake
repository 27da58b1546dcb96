# cmake -DSRC=shipped -DDST=program -P stage_missing.cmake
# Copies each shipped file into the program folder when it is not there yet.
file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*)
foreach(f IN LISTS files)
  if(f MATCHES "\\.part$")
    continue()
  endif()
  set(target ${DST}/${f})
  if(NOT EXISTS ${target})
    get_filename_component(dir ${target} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(COPY_FILE ${SRC}/${f} ${target})
    # The databases hold the staff password hashes: owner-only, as the
    # settings file.
    file(CHMOD ${target} PERMISSIONS OWNER_READ OWNER_WRITE)
  endif()
endforeach()
