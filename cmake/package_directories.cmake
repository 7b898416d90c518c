# Read by cpack once the install has staged the package's files and before
# it packs them (CPACK_PRE_BUILD_SCRIPTS): every directory of the staged
# tree gets mode 0755. The install gives the directories it makes that mode
# (cmake/install_directories.cmake), but cpack makes the first ones itself
# (./usr), with the builder's umask; the files' modes are the install's.
include("${CMAKE_CURRENT_LIST_DIR}/install_directories.cmake")
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
greet_open_directories(${staged})
