# Included at install time (cmake --install, make install, cpack) by the first
# and the last install rule: every directory that the install makes gets mode
# 0755, whatever the umask of whoever installs. CMake makes a directory with
# mkdir, which takes the umask away from the mode asked for, so a umask of
# 002 would leave 0775 and 077 leave 0700: a package with directories that
# its group may write, or a man page that no one but root can read. The
# directories that were there before the install are left as they are.

# Notes which directories on the way to each destination (relative ones
# under CMAKE_INSTALL_PREFIX, all of them under DESTDIR) do not exist yet,
# in greet_new_directories of the install script.
function(greet_note_new_directories)
  set(new)
  foreach(destination ${ARGN})
    if(NOT IS_ABSOLUTE "${destination}")
      set(destination "${CMAKE_INSTALL_PREFIX}/${destination}")
    endif()
    string(REPLACE "/" ";" names "${destination}")
    set(path "$ENV{DESTDIR}")
    foreach(name ${names})
      if(name STREQUAL "" OR name STREQUAL ".")
        continue()
      endif()
      set(path "${path}/${name}")
      if(NOT EXISTS "${path}" AND NOT IS_SYMLINK "${path}")
        list(APPEND new "${path}")
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES new)
  set(greet_new_directories "${new}" PARENT_SCOPE)
endfunction()

# Gives each of the paths that is a directory, and not a link, mode 0755.
function(greet_open_directories)
  foreach(dir ${ARGN})
    if(IS_DIRECTORY "${dir}" AND NOT IS_SYMLINK "${dir}")
      file(CHMOD "${dir}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
           GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
  endforeach()
endfunction()

# Gives the directories noted, now made, mode 0755.
function(greet_set_new_directory_modes)
  greet_open_directories(${greet_new_directories})
endfunction()
