# Install rules (cmake --install, make install, cpack): the programs, stripped,
# into the binary directory, each man page compressed into its section's
# directory, and the scheduling examples under the documentation directory
# (cmake/package.cmake adds the copyright file, the changelog and the
# README). The lists GREET_INSTALLED_PROGRAMS, GREET_MAN_PAGES and
# GREET_EXAMPLE_DIRS come from the top-level CMakeLists.txt. Every mode is
# the install's own: programs 0755, files 0644, and the directories it makes
# 0755 (cmake/install_directories.cmake), whatever the umask.

# The first rule: which directories on the way to the destinations are
# still to be made (the last rule, in CMakeLists.txt, gives them 0755).
set(install_destinations ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_DOCDIR})
# man/NAME.SECTION goes to MANDIR/manSECTION.
foreach(page ${GREET_MAN_PAGES})
  get_filename_component(page_name ${page} NAME)
  string(REGEX REPLACE "^.*\\.([1-9])[^.]*$" "\\1" man_section_${page_name} ${page_name})
  list(APPEND install_destinations ${CMAKE_INSTALL_MANDIR}/man${man_section_${page_name}})
endforeach()
foreach(example_dir ${GREET_EXAMPLE_DIRS})
  get_filename_component(example_dir_name ${example_dir} NAME)
  list(APPEND install_destinations ${CMAKE_INSTALL_DOCDIR}/examples/${example_dir_name})
endforeach()
list(TRANSFORM install_destinations PREPEND "\"")
list(TRANSFORM install_destinations APPEND "\"")
list(JOIN install_destinations " " install_destinations)
install(CODE "
  include(\"${CMAKE_SOURCE_DIR}/cmake/install_directories.cmake\")
  greet_note_new_directories(${install_destinations})")

install(TARGETS ${GREET_INSTALLED_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Installed as Debian's dh_strip leaves a program: without its symbols, its
# debugging data and the .comment and .note sections (.comment holds the
# compiler's version once per object); the build tree keeps them all for
# the debugger.
if(CMAKE_STRIP)
  foreach(program ${GREET_INSTALLED_PROGRAMS})
    install(CODE "
      set(installed \"${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${program}>\")
      if(NOT IS_ABSOLUTE \"\${installed}\")
        set(installed \"\${CMAKE_INSTALL_PREFIX}/\${installed}\")
      endif()
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${installed}\" COMMAND_ERROR_IS_FATAL ANY)")
  endforeach()
endif()

# A file compressed at build time as Debian ships it (cmake/gzip_file.cmake);
# package.cmake uses it too.
find_program(GZIP_PROGRAM gzip REQUIRED)
function(greet_gzip input output what)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DGZIP=${GZIP_PROGRAM} -DINPUT=${input}
            -DOUTPUT=${output} -P ${CMAKE_SOURCE_DIR}/cmake/gzip_file.cmake
    DEPENDS ${input} ${CMAKE_SOURCE_DIR}/cmake/gzip_file.cmake
    COMMENT "Compressing ${what}" VERBATIM)
endfunction()

# man/NAME.SECTION becomes MANDIR/manSECTION/NAME.SECTION.gz.
set(compressed_man_pages)
foreach(page ${GREET_MAN_PAGES})
  get_filename_component(page_name ${page} NAME)
  set(section ${man_section_${page_name}})
  set(compressed ${CMAKE_BINARY_DIR}/man/${page_name}.gz)
  greet_gzip(${CMAKE_SOURCE_DIR}/${page} ${compressed} ${page})
  list(APPEND compressed_man_pages ${compressed})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${compressed_man_pages})

# The demo's settings as the files to start a run directory from, and what
# each of their lines means (they take no comments), in DOCDIR/examples.
install(FILES ${CMAKE_SOURCE_DIR}/examples/demo/GREET.CFG ${CMAKE_SOURCE_DIR}/examples/demo/COLORS.CFG
              ${CMAKE_SOURCE_DIR}/examples/SETTINGS
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# examples/DIR/FILE becomes DOCDIR/examples/DIR/FILE, naming greet where this
# install puts it (the prefix is known only when the install runs).
foreach(example_dir ${GREET_EXAMPLE_DIRS})
  get_filename_component(example_dir_name ${example_dir} NAME)
  file(GLOB example_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${example_dir}/*)
  foreach(example ${example_files})
    install(CODE "
      set(example_source \"${example}\")
      set(example_stage \"${CMAKE_BINARY_DIR}/examples/${example_dir_name}\")
      set(example_destination \"${CMAKE_INSTALL_DOCDIR}/examples/${example_dir_name}\")
      set(example_bindir \"${CMAKE_INSTALL_BINDIR}\")
      include(\"${CMAKE_SOURCE_DIR}/cmake/install_example.cmake\")")
  endforeach()
endforeach()
