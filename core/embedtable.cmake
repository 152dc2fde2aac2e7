# Writes a C++ source that holds a data file's bytes, so that the program needs no path to the file at run
# time. Called as: cmake -DINPUT=<file> -DOUTPUT=<source> -DSYMBOL=<function name> -P embedtable.cmake
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
get_filename_component(name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${name} at build time; edit that file instead.\n"
  "#include <string_view>\n"
  "namespace { const unsigned char k${SYMBOL}Bytes[] = {${bytes}0x00}; }\n"
  "std::string_view ${SYMBOL}() {\n"
  "  return {reinterpret_cast<const char*>(k${SYMBOL}Bytes), sizeof k${SYMBOL}Bytes - 1};\n"
  "}\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
