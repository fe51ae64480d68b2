cmake_minimum_required(VERSION 3.25)
# Checks that the sources of one folder include only the layers they may use.
#   cmake -DNAME=<library> -DDIR=<folder> -DALLOWED=<a,b,...> -DLAYERS=<a,b,...>
#         -DSTAMP=<file> -P check_layers.cmake
# An include "x/..." where x is one of LAYERS and not one of ALLOWED fails.
string(REPLACE "," ";" allowed "${ALLOWED}")
string(REPLACE "," ";" layers "${LAYERS}")
file(GLOB_RECURSE files "${DIR}/*.cpp" "${DIR}/*.h")
set(errors "")
foreach(f ${files})
  file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/.*$" "\\1" layer "${line}")
    if(layer IN_LIST layers AND NOT layer IN_LIST allowed)
      string(STRIP "${line}" line)
      string(APPEND errors "\n  ${f}: ${line}")
    endif()
  endforeach()
endforeach()
if(errors)
  message(FATAL_ERROR "${NAME} may include only ${ALLOWED}; declare what it uses in "
                      "CMakeLists.txt or move the code to a lower layer:${errors}")
endif()
file(TOUCH "${STAMP}")
