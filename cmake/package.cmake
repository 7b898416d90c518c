# The Debian package, `cpack -G DEB` in the build directory: greet and
# greet-view in /usr/bin, their man pages in /usr/share/man and the examples
# in /usr/share/doc/greet/examples, whatever CMAKE_INSTALL_PREFIX the build has.
set(CPACK_PACKAGE_NAME greet)
set(CPACK_PACKAGE_VENDOR "greet developers")
set(CPACK_PACKAGE_CONTACT "greet developers <greet@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "new-callers bulletin for a BBS")
set(CPACK_PACKAGE_DESCRIPTION
    "greet reads a BBS's user database, picks the callers whose first call lies\n"
    "within the last N days, and writes a display file in code page 437 with the\n"
    "BBS's colour mark-up, for the BBS to show its callers. It runs unattended\n"
    "from cron or a systemd timer, and its exit status tells whether it did.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# The libraries the programs link, as dpkg-shlibdeps finds them (appended
# to the list below); without it (dpkg-dev not installed), what it finds for
# a g++ 12 build on Debian 12. greet-view loads libansilove only to draw a
# picture, so no tool sees it: it is named here.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libansilove1")
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS
         ", libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 5)")
endif()
include(CPack)
