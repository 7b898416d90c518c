# Options of the optimised builds (Release, RelWithDebInfo), from which the
# package and `make install` come: the hardening Debian builds its packages
# with, and the source and build directories mapped away, so that two builds
# of one commit in different places give the same bytes. The sanitizer and
# fuzz builds bring their own instrumentation and are never shipped: they
# stay as they are.
if(GREET_SANITIZE OR GREET_FUZZ)
  return()
endif()
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# A compiler that sets its own fortify level is held to this one, so that
# every build of the package checks the same calls.
set(greet_hardening -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 -fstack-protector-strong)
# Not every compiler or target has these (-fcf-protection is x86 only).
foreach(flag -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "GREET_CXX_HAS${flag}" known)
  check_cxx_compiler_flag(${flag} ${known})
  if(${known})
    list(APPEND greet_hardening ${flag})
  endif()
endforeach()

# The build directory after the source directory: the last map that matches
# a path is the one the compiler takes, and the build directory may lie
# inside the source.
set(greet_path_maps
  -ffile-prefix-map=${CMAKE_SOURCE_DIR}=.
  -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)

set(greet_optimised "$<CONFIG:Release,RelWithDebInfo>")
add_compile_options("$<${greet_optimised}:${greet_hardening};${greet_path_maps}>")
add_link_options("$<${greet_optimised}:LINKER:-z,relro,-z,now>")
