# Install rules (cmake --install, make install, cpack): the programs into the
# binary directory, each man page compressed into its section's directory,
# and the scheduling examples under the documentation directory. The lists
# GREET_INSTALLED_PROGRAMS, GREET_MAN_PAGES and GREET_EXAMPLE_DIRS come from
# the top-level CMakeLists.txt.

install(TARGETS ${GREET_INSTALLED_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# man/NAME.SECTION becomes MANDIR/manSECTION/NAME.SECTION.gz.
set(compressed_man_pages)
foreach(page ${GREET_MAN_PAGES})
  get_filename_component(page_name ${page} NAME)
  string(REGEX REPLACE "^.*\\.([1-9])[^.]*$" "\\1" section ${page_name})
  set(compressed ${CMAKE_BINARY_DIR}/man/${page_name}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/${page} -DOUTPUT=${compressed}
            -P ${CMAKE_SOURCE_DIR}/cmake/gzip_file.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/${page} ${CMAKE_SOURCE_DIR}/cmake/gzip_file.cmake
    COMMENT "Compressing ${page}")
  list(APPEND compressed_man_pages ${compressed})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${compressed_man_pages})

# examples/DIR/FILE becomes DOCDIR/examples/DIR/FILE, naming greet where this
# install puts it (the prefix is known only when the install runs).
foreach(example_dir ${GREET_EXAMPLE_DIRS})
  get_filename_component(example_dir_name ${example_dir} NAME)
  file(GLOB example_files ${CMAKE_SOURCE_DIR}/${example_dir}/*)
  foreach(example ${example_files})
    install(CODE "
      set(example_source \"${example}\")
      set(example_stage \"${CMAKE_BINARY_DIR}/examples/${example_dir_name}\")
      set(example_destination \"${CMAKE_INSTALL_DOCDIR}/examples/${example_dir_name}\")
      set(example_bindir \"${CMAKE_INSTALL_BINDIR}\")
      include(\"${CMAKE_SOURCE_DIR}/cmake/install_example.cmake\")")
  endforeach()
endforeach()
