# Writes a C++ header that names every value type by the table's internal-name column, so that code says
# vt_cUbat where it would say 197. Group headings have no name and get no constant.
# Called as: cmake -DINPUT=<valuetypes.table> -DOUTPUT=<header> -P valuetypeids.cmake
file(STRINGS "${INPUT}" rows ENCODING UTF-8 REGEX "^\\| *[0-9]+ *\\|")
set(body "")
foreach(row IN LISTS rows)
  if(NOT row MATCHES "^\\| *([0-9]+) *\\|[^|]*\\| *\"([^\"]*)\" *\\|")
    message(FATAL_ERROR "valuetypeids: cannot read the row: ${row}")
  endif()
  set(id ${CMAKE_MATCH_1})
  set(name ${CMAKE_MATCH_2})
  string(LENGTH "${name}" length)
  if(length EQUAL 0)
    continue()
  endif()
  if(NOT name MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "valuetypeids: the name \"${name}\" of value type ${id} is no identifier")
  endif()
  string(APPEND body "  vt_${name} = ${id},\n")
endforeach()
get_filename_component(table "${INPUT}" NAME)
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${table} at build time; edit that file instead.\n"
  "#pragma once\n"
  "\n"
  "// The value types by their internal names (vt_ and the name); group headings have none.\n"
  "enum eValueTypeId : int {\n"
  "${body}"
  "};\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
