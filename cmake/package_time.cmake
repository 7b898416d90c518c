# Read by cpack before it packs (CPACK_PROJECT_CONFIG_FILE): the time that
# every file of the package carries, so that two packages of one commit are
# the same bytes. SOURCE_DATE_EPOCH as the builder set it; else the time of
# the last commit; else, outside a git checkout, the day of the newest
# version in CHANGELOG.md. The CPACK_GREET_* values come from package.cmake.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(epoch "")
  if(CPACK_GREET_GIT AND EXISTS "${CPACK_GREET_SOURCE_DIR}/.git")
    execute_process(COMMAND "${CPACK_GREET_GIT}" -C "${CPACK_GREET_SOURCE_DIR}" log -1 --format=%ct
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT epoch MATCHES "^[0-9]+$")
    set(epoch "${CPACK_GREET_CHANGELOG_EPOCH}")
  endif()
  if(epoch MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
  endif()
endif()
