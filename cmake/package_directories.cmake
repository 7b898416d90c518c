# Read by cpack once the install has staged the package's files and before
# it packs them (CPACK_PRE_BUILD_SCRIPTS): every directory of the staged
# tree gets mode 0755. The install gives the directories it makes that mode
# (cmake/install_directories.cmake), but cpack makes the first ones itself
# (./usr), with the builder's umask; the files' modes are the install's.
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(path ${staged})
  if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
    file(CHMOD "${path}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
         GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
