# The Debian package that the install tests look into, made once for all
# of them by ctest (the fixture greet_package): cpack -G DEB of BUILD into
# OUT, emptied first, with SOURCE_DATE_EPOCH left to the package's own rule.
#   cmake -DCPACK=... -DBUILD=... -DOUT=... -P cmake/test_package.cmake
file(REMOVE_RECURSE "${OUT}")
unset(ENV{SOURCE_DATE_EPOCH})
execute_process(COMMAND "${CPACK}" -G DEB --config "${BUILD}/CPackConfig.cmake" -B "${OUT}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack failed (${status})")
endif()
