# Compresses one file as a Debian package ships it: gzip at its highest
# level, without the input's name and time (-n), so that the same input
# always gives the same bytes:
#   cmake -DGZIP=gzip -DINPUT=FILE -DOUTPUT=FILE.gz -P gzip_file.cmake
cmake_minimum_required(VERSION 3.24)
get_filename_component(output_dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${output_dir}")
# Written beside and renamed, so that a failed run leaves no cut file that
# make would take for done.
execute_process(COMMAND "${GZIP}" -9 -n -c
                INPUT_FILE "${INPUT}" OUTPUT_FILE "${OUTPUT}.part" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${OUTPUT}.part")
  message(FATAL_ERROR "gzip could not compress ${INPUT}: ${status}")
endif()
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
