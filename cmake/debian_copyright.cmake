# Writes the Debian package's copyright file from LICENSE, at build time, in
# the machine-readable format:
#   cmake -DINPUT=LICENSE -DOUTPUT=copyright -DPACKAGE=greet [-DSOURCE=URL]
#         -P debian_copyright.cmake
# LICENSE is the MIT licence, which Debian calls Expat: its copyright line
# gives the Copyright field, the paragraphs after it the licence text.
cmake_minimum_required(VERSION 3.24)

file(READ "${INPUT}" licence)
string(REPLACE "\r" "" licence "${licence}")
if(NOT licence MATCHES "(^|\n)Copyright \\([cC]\\) ([^\n]+)\n")
  message(FATAL_ERROR "${INPUT}: no line \"Copyright (c) YEAR HOLDER\"")
endif()
set(holder "${CMAKE_MATCH_2}")
string(FIND "${licence}" "${CMAKE_MATCH_0}" start)
string(LENGTH "${CMAKE_MATCH_0}" length)
math(EXPR start "${start} + ${length}")
string(SUBSTRING "${licence}" ${start} -1 terms)
string(STRIP "${terms}" terms)
if(NOT terms MATCHES "^Permission is hereby granted, free of charge")
  message(FATAL_ERROR "${INPUT}: the text after the copyright line is not the MIT licence")
endif()
# A continuation line starts with a blank; an empty line is written " .".
string(REGEX REPLACE "\n[ \t]*\n" "\n.\n" terms "${terms}")
string(REPLACE "\n" "\n " terms "${terms}")

set(text "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")
string(APPEND text "Upstream-Name: ${PACKAGE}\n")
if(SOURCE)
  string(APPEND text "Source: ${SOURCE}\n")
endif()
string(APPEND text "\nFiles: *\nCopyright: ${holder}\nLicense: Expat\n ${terms}\n")
file(WRITE "${OUTPUT}" "${text}")
