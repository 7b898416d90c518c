# Read by cpack once it has made the package (CPACK_POST_BUILD_SCRIPTS),
# before it copies it to where it was asked for: each member of the .deb's
# ar archive (debian-binary, control.tar.gz, data.tar.gz) gets mode 0644 in
# its header, as dpkg-deb writes them. cpack takes the modes from the files
# it wrote for them, which the builder's umask chose: 0664 under a umask of
# 002, so that two builds of one commit differed from the first member on.
# The header is text of fixed width (name 16, time 12, owner 6, group 6,
# mode 8, size 10, "`\n"), so the mode is written over in place, with dd.
find_program(GREET_DD dd REQUIRED)
foreach(deb ${CPACK_PACKAGE_FILES})
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE "${deb}" size)
  file(READ "${deb}" magic LIMIT 8)
  if(NOT magic STREQUAL "!<arch>\n")
    message(FATAL_ERROR "${deb}: not an ar archive")
  endif()
  set(mode_file "${deb}.mode")
  file(WRITE "${mode_file}" "100644  ")
  set(at 8)
  while(at LESS size)
    file(READ "${deb}" header OFFSET ${at} LIMIT 60)
    string(SUBSTRING "${header}" 48 10 member_size)
    string(SUBSTRING "${header}" 58 2 end)
    string(STRIP "${member_size}" member_size)
    if(NOT end STREQUAL "`\n" OR NOT member_size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${deb}: no member header at byte ${at}")
    endif()
    math(EXPR mode_at "${at} + 40")
    execute_process(COMMAND "${GREET_DD}" "of=${deb}" bs=1 seek=${mode_at} count=8
                            conv=notrunc status=none
                    INPUT_FILE "${mode_file}" COMMAND_ERROR_IS_FATAL ANY)
    # Members start at even offsets.
    math(EXPR at "${at} + 60 + ${member_size} + ${member_size} % 2")
  endwhile()
  file(REMOVE "${mode_file}")
endforeach()
