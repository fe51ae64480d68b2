cmake_minimum_required(VERSION 3.25)
# Writes the schema texts (data/*.sql) as byte arrays that the program
# compiles in, so that it creates and updates its databases without the
# source tree.
#   cmake -DOUT=<file> -DDIR=<data folder> -P embed_schemas.cmake
file(GLOB sqls "${DIR}/*.sql")
list(SORT sqls)
set(body "// Generated from ${DIR}/*.sql: do not edit.\n")
set(table "")
set(i 0)
foreach(sql ${sqls})
  get_filename_component(name "${sql}" NAME_WE)
  file(READ "${sql}" hex HEX)
  string(LENGTH "${hex}" len)
  math(EXPR size "${len} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND body "const unsigned char kSchema${i}[] = {${bytes}0x00};\n")
  string(APPEND table "    {\"${name}\", kSchema${i}, ${size}},\n")
  math(EXPR i "${i} + 1")
endforeach()
string(APPEND body "const EmbeddedSchema kEmbeddedSchemas[] = {\n${table}};\n")
file(WRITE "${OUT}.new" "${body}")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
