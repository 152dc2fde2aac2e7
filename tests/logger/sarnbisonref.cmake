# Bison's own parser of the logger grammar (qv_sarn_bisonref), the reference that the logger parser's driver is
# checked and measured against; the tests and the benchmarks both include this file.
if(NOT TARGET qv_sarn_bisonref)
  find_package(BISON 3.8 REQUIRED)
  find_program(QV_PYTHON /usr/bin/python3 NO_DEFAULT_PATH REQUIRED)
  set(qv_sarn_bisonref_dir ${PROJECT_BINARY_DIR}/generated/tests/logger)
  set(qv_sarn_bisonref_src ${PROJECT_SOURCE_DIR}/tests/logger)
  file(MAKE_DIRECTORY ${qv_sarn_bisonref_dir})
  add_custom_command(
    OUTPUT ${qv_sarn_bisonref_dir}/sarnbisonref.c
    COMMAND ${QV_PYTHON} ${qv_sarn_bisonref_src}/sarn_bisonref.py ${PROJECT_SOURCE_DIR}/logger/sarngrammar.y
            ${qv_sarn_bisonref_dir}/sarnbisonref.y
    COMMAND ${BISON_EXECUTABLE} -Wall -Werror=conflicts-sr -Werror=conflicts-rr -o ${qv_sarn_bisonref_dir}/sarnbisonref.c
            ${qv_sarn_bisonref_dir}/sarnbisonref.y
    DEPENDS ${PROJECT_SOURCE_DIR}/logger/sarngrammar.y ${qv_sarn_bisonref_src}/sarn_bisonref.py
    COMMENT "Generating bison's parser of the logger grammar")
  add_library(qv_sarn_bisonref STATIC ${qv_sarn_bisonref_dir}/sarnbisonref.c)
  target_include_directories(qv_sarn_bisonref PUBLIC ${qv_sarn_bisonref_src} ${qv_sarn_bisonref_dir})
  set_target_properties(qv_sarn_bisonref PROPERTIES UNITY_BUILD OFF)
endif()
