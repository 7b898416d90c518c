# greet-view draws pictures with libansilove when it is there; greet never
# needs it, and without it greet-view answers --png with an error. The
# library (with its image library and that one's many formats, several
# megabytes and some 50 shared objects) is loaded only for a picture, by
# its soname, so the other forms start small and fast; the Debian package
# recommends it (GREET_VIEW_PICTURE_PACKAGE), and greet-view names that
# package when it is missing.
# Included once the library `view` is defined; sets ANSILOVE_SONAME and
# GREET_VIEW_PICTURE_PACKAGE (empty without pictures), which the package
# and the install tests read.
option(GREET_VIEW_PNG "Draw greet-view's pictures with libansilove if it is found" ON)
if(GREET_VIEW_PNG)
  find_path(ANSILOVE_INCLUDE_DIR ansilove.h)
  find_library(ANSILOVE_LIBRARY ansilove)
endif()
set(GREET_VIEW_PICTURE_PACKAGE "")
if(GREET_VIEW_PNG AND ANSILOVE_INCLUDE_DIR AND ANSILOVE_LIBRARY)
  get_filename_component(ANSILOVE_SONAME ${ANSILOVE_LIBRARY} NAME)
  if(CMAKE_READELF)
    execute_process(COMMAND ${CMAKE_READELF} -d ${ANSILOVE_LIBRARY} OUTPUT_VARIABLE dynamic ERROR_QUIET)
    if(dynamic MATCHES "soname: \\[([^]]+)\\]")
      set(ANSILOVE_SONAME ${CMAKE_MATCH_1})
    endif()
  endif()
  target_include_directories(view PRIVATE ${ANSILOVE_INCLUDE_DIR})
  target_link_libraries(view PRIVATE ${CMAKE_DL_LIBS})
  # Debian names the package of libNAME.so.N libNAMEN, with a "-" before N
  # when NAME ends in a digit.
  set(GREET_VIEW_PICTURE_PACKAGE ${ANSILOVE_SONAME})
  if(ANSILOVE_SONAME MATCHES "^lib(.*)\\.so\\.([0-9]+)$")
    set(GREET_VIEW_PICTURE_PACKAGE lib${CMAKE_MATCH_1}${CMAKE_MATCH_2})
    if(CMAKE_MATCH_1 MATCHES "[0-9]$")
      string(REGEX REPLACE "^lib(.*)\\.so\\.([0-9]+)$" "lib\\1-\\2"
             GREET_VIEW_PICTURE_PACKAGE ${ANSILOVE_SONAME})
    endif()
  endif()
  target_compile_definitions(view PRIVATE GREET_VIEW_ANSILOVE="${ANSILOVE_SONAME}"
                             GREET_VIEW_ANSILOVE_PACKAGE="${GREET_VIEW_PICTURE_PACKAGE}")
  message(STATUS "greet-view: pictures (--png) with ${ANSILOVE_SONAME}, found at "
                 "${ANSILOVE_LIBRARY}, loaded only to draw one (package ${GREET_VIEW_PICTURE_PACKAGE})")
elseif(NOT GREET_VIEW_PNG)
  message(STATUS "greet-view: no pictures, switched off (GREET_VIEW_PNG=OFF): --png is refused")
else()
  message(STATUS "greet-view: no pictures, libansilove not found (libansilove-dev): --png is refused")
endif()
