# Installs one scheduling example (run at install time from cmake/install.cmake).
# The committed examples name /usr/local/bin/greet, where the default prefix
# puts it; the installed copy names greet in this install's binary directory
# (/usr/bin/greet in the Debian package).
foreach(dir example_destination example_bindir)
  if(NOT IS_ABSOLUTE "${${dir}}")
    set(${dir} "${CMAKE_INSTALL_PREFIX}/${${dir}}")
  endif()
endforeach()
get_filename_component(example_name "${example_source}" NAME)
file(READ "${example_source}" example_text)
string(REPLACE "/usr/local/bin/greet" "${example_bindir}/greet" example_text "${example_text}")
# Staged apart for each destination, so that installs into different places
# at the same time (cpack and a test, say) never take each other's copy.
string(MD5 destination_key "$ENV{DESTDIR}${example_destination}")
set(staged "${example_stage}/${destination_key}/${example_name}")
file(WRITE "${staged}" "${example_text}")
file(INSTALL DESTINATION "${example_destination}" TYPE FILE FILES "${staged}"
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
