# Compresses one file with gzip at its highest level, with CMake alone:
#   cmake -DINPUT=FILE -DOUTPUT=FILE.gz -P gzip_file.cmake
get_filename_component(output_dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${output_dir}")
file(ARCHIVE_CREATE OUTPUT "${OUTPUT}" PATHS "${INPUT}" FORMAT raw COMPRESSION GZip
     COMPRESSION_LEVEL 9)
