# The Debian package, `cpack -G DEB` in the build directory: greet and
# greet-view in /usr/bin, their man pages in /usr/share/man, and in
# /usr/share/doc/greet the examples, the copyright file, the changelog and
# the README, whatever CMAKE_INSTALL_PREFIX the build has. The copyright
# file, the changelog and the README are installed by `make install` as
# well. Two packages built from one commit are the same bytes, whatever the
# builder's umask: every file carries SOURCE_DATE_EPOCH as its time
# (cmake/package_time.cmake), the gzip files no time at all, and every mode
# is set by the build: the files' by the install (cmake/install.cmake), the
# directories' by cmake/package_directories.cmake, the archive's members' by
# cmake/deb_members.cmake.

# Who maintains a package is whoever builds it: the default names them as
# Debian's own tools do, from DEBFULLNAME and DEBEMAIL (or a DEBEMAIL of
# "Name <address>"). Without them it says that nobody was named, at an
# address of the domain kept for examples, which takes no mail (lintian
# refuses one that is no domain at all, such as .invalid).
set(maintainer "no maintainer set <nobody@example.org>")
if("$ENV{DEBEMAIL}" MATCHES "<")
  set(maintainer "$ENV{DEBEMAIL}")
elseif(NOT "$ENV{DEBEMAIL}" STREQUAL "" AND NOT "$ENV{DEBFULLNAME}" STREQUAL "")
  set(maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
endif()
set(GREET_PACKAGE_MAINTAINER "${maintainer}" CACHE STRING
    "The Debian package's Maintainer and the changelog's signature: \"Name <address>\"")
set(GREET_PACKAGE_HOMEPAGE "" CACHE STRING
    "The Debian package's Homepage (none when empty)")
if(NOT GREET_PACKAGE_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$")
  message(FATAL_ERROR "GREET_PACKAGE_MAINTAINER is \"${GREET_PACKAGE_MAINTAINER}\", "
                      "not \"Name <address>\"")
endif()
if(GREET_PACKAGE_HOMEPAGE STREQUAL "")
  set(homepage "no Homepage")
else()
  set(homepage "Homepage ${GREET_PACKAGE_HOMEPAGE}")
endif()
message(STATUS "Debian package: Maintainer ${GREET_PACKAGE_MAINTAINER}, ${homepage} "
               "(GREET_PACKAGE_MAINTAINER and GREET_PACKAGE_HOMEPAGE set them)")

# The copyright file from LICENSE, the changelog from CHANGELOG.md and the
# README compressed as Debian ships a document, made at build time. The Maintainer reaches the changelog through a file that is
# rewritten only when it changes, so that make makes the changelog again.
set(doc_dir ${CMAKE_BINARY_DIR}/doc)
function(write_when_changed path text)
  if(EXISTS ${path})
    file(READ ${path} old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE ${path} "${text}")
endfunction()
write_when_changed(${doc_dir}/maintainer.txt "${GREET_PACKAGE_MAINTAINER}\n")
write_when_changed(${doc_dir}/homepage.txt "${GREET_PACKAGE_HOMEPAGE}\n")
add_custom_command(OUTPUT ${doc_dir}/copyright
  COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/LICENSE -DOUTPUT=${doc_dir}/copyright
          -DPACKAGE=${PROJECT_NAME} -DSOURCE=${GREET_PACKAGE_HOMEPAGE}
          -P ${CMAKE_SOURCE_DIR}/cmake/debian_copyright.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/cmake/debian_copyright.cmake
          ${doc_dir}/homepage.txt
  COMMENT "Writing the copyright file from LICENSE" VERBATIM)
add_custom_command(OUTPUT ${doc_dir}/changelog
  COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/CHANGELOG.md -DOUTPUT=${doc_dir}/changelog
          -DPACKAGE=${PROJECT_NAME} -DMAINTAINER=${GREET_PACKAGE_MAINTAINER}
          -P ${CMAKE_SOURCE_DIR}/cmake/debian_changelog.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/CHANGELOG.md ${CMAKE_SOURCE_DIR}/cmake/debian_changelog.cmake
          ${doc_dir}/maintainer.txt
  COMMENT "Writing the Debian changelog from CHANGELOG.md" VERBATIM)
greet_gzip(${doc_dir}/changelog ${doc_dir}/changelog.gz "the changelog")
greet_gzip(${CMAKE_SOURCE_DIR}/README.md ${doc_dir}/README.md.gz "the README")
add_custom_target(package_docs ALL
  DEPENDS ${doc_dir}/copyright ${doc_dir}/changelog.gz ${doc_dir}/README.md.gz)
install(FILES ${doc_dir}/copyright ${doc_dir}/changelog.gz ${doc_dir}/README.md.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The newest version of CHANGELOG.md and its day, read again whenever the
# file changes: without git, the package's files carry that day.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/CHANGELOG.md)
file(STRINGS ${CMAKE_SOURCE_DIR}/CHANGELOG.md newest_entry
     REGEX "^## \\[[0-9][^]]*\\] - [0-9]+-[0-9]+-[0-9]+" LIMIT_COUNT 1)
set(GREET_CHANGELOG_VERSION "")
set(changelog_epoch "")
if(newest_entry MATCHES "^## \\[([^]]+)\\] - ([0-9]+)-([0-9]+)-([0-9]+)")
  set(GREET_CHANGELOG_VERSION ${CMAKE_MATCH_1})
  set(y ${CMAKE_MATCH_2})
  set(m ${CMAKE_MATCH_3})
  set(d ${CMAKE_MATCH_4})
  # Days since 1970-01-01 of a Gregorian date (the civil-from-days
  # algorithm run backwards), at midnight UTC; leading zeros would make
  # math() read octal.
  string(REGEX REPLACE "^0" "" m ${m})
  string(REGEX REPLACE "^0" "" d ${d})
  if(m LESS_EQUAL 2)
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR era "${y} / 400")
  math(EXPR yoe "${y} - ${era} * 400")
  math(EXPR mp "(${m} + 9) % 12")
  math(EXPR doy "(153 * ${mp} + 2) / 5 + ${d} - 1")
  math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
  math(EXPR changelog_epoch "(${era} * 146097 + ${doe} - 719468) * 86400")
endif()
if(NOT GREET_CHANGELOG_VERSION STREQUAL PROJECT_VERSION)
  message(WARNING "CHANGELOG.md's newest version is \"${GREET_CHANGELOG_VERSION}\", "
                  "project()'s ${PROJECT_VERSION}: give the new version its entry")
endif()

set(CPACK_PACKAGE_NAME greet)
set(CPACK_PACKAGE_VENDOR "the greet developers")
set(CPACK_PACKAGE_CONTACT "${GREET_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "new-callers bulletin for a BBS")
set(CPACK_PACKAGE_DESCRIPTION
    "greet reads a BBS's user database, picks the callers whose first call lies\n"
    "within the last N days, and writes a display file in code page 437 with the\n"
    "BBS's colour mark-up, for the BBS to show its callers. It runs unattended\n"
    "from cron or a systemd timer, and its exit status tells whether it did.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GREET_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${GREET_PACKAGE_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The install strips the programs itself, further than cpack would.
set(CPACK_STRIP_FILES OFF)
# The libraries the programs link, as dpkg-shlibdeps finds them; without it
# (dpkg-dev not installed), what it finds for a g++ 12 build on Debian 12.
# greet-view loads libansilove only to draw a picture, and says which
# package to install when it is missing: it is recommended, not needed.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "")
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 5)")
endif()
if(GREET_VIEW_PICTURE_PACKAGE)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "${GREET_VIEW_PICTURE_PACKAGE}")
endif()
# Read by cpack itself, when it packs: the time of the files; before it
# packs the staged tree, the modes of its directories; once the package is
# made, the modes of its archive's members.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/package_time.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/package_directories.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/deb_members.cmake)
set(CPACK_GREET_SOURCE_DIR ${CMAKE_SOURCE_DIR})
find_program(GIT_PROGRAM git)
set(CPACK_GREET_GIT ${GIT_PROGRAM})
set(CPACK_GREET_CHANGELOG_EPOCH ${changelog_epoch})
include(CPack)
