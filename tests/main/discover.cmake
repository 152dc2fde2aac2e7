# Runs when ctest starts (one include file per test program, written by qv_test_target): lists the program's
# tests and registers them with ctest.
#
# A test program starts slowly (the sanitizers' start-up, the window system's), and most tests take a fraction
# of that: by default each test suite runs in one process, as ctest test "<Suite>.*" with the filter of the
# same text, so "-R Suite" and "-L folder" select as they always did. QV_TEST_EACH=1 in the environment (test.sh
# sets it for a run narrowed by name) registers each test on its own instead, as "<Suite>.<Test>", so that any
# single test can be named and run alone. Suites listed in the program's isolated file always run a process per
# test: they hold what one process can have only once.
#
# Set by the include file: QV_EXE, QV_EMULATOR (empty or a command), QV_LABELS, QV_LIST (the listing's cache),
# QV_ISOLATED (suites that need a process per test).

if(NOT EXISTS "${QV_EXE}")
  # Not built (yet): ctest says "Could not find executable" for a placeholder, as it does for any missing program.
  add_test("${QV_EXE}_NOT_BUILT" "${QV_EXE}")
  return()
endif()
if(NOT EXISTS "${QV_LIST}" OR "${QV_EXE}" IS_NEWER_THAN "${QV_LIST}")
  execute_process(COMMAND "${QV_EXE}" --gtest_list_tests OUTPUT_VARIABLE listing RESULT_VARIABLE rc
                  TIMEOUT 60 ERROR_VARIABLE errors)
  if(NOT rc EQUAL 0)
    message(WARNING "${QV_EXE} --gtest_list_tests failed (${rc}): ${errors}")
    add_test("${QV_EXE}_NOT_LISTED" "${QV_EXE}" --gtest_list_tests)
    return()
  endif()
  file(WRITE "${QV_LIST}" "${listing}")
endif()
file(STRINGS "${QV_LIST}" lines)

set(each OFF)
if("$ENV{QV_TEST_EACH}" STREQUAL "1")
  set(each ON)
endif()

function(qv_register name filter)
  add_test("${name}" ${QV_EMULATOR} "${QV_EXE}" "--gtest_filter=${filter}")
  set_tests_properties("${name}" PROPERTIES LABELS "${QV_LABELS}")
endfunction()

set(suite "")
foreach(line IN LISTS lines)
  # "Suite." or "Prefix/Suite/0.  # TypeParam = ..." opens a suite; "  Test" or "  Test/1  # GetParam() = ..."
  # is one of its tests.
  if(line MATCHES "^([^ #][^ ]*)\\.")
    set(suite "${CMAKE_MATCH_1}")
    set(registered OFF)
  elseif(line MATCHES "^  ([^ ]+)" AND suite)
    set(test "${CMAKE_MATCH_1}")
    if(suite MATCHES "(^|/)DISABLED_" OR test MATCHES "^DISABLED_")
      continue()
    endif()
    list(FIND QV_ISOLATED "${suite}" isolated)
    if(each OR isolated GREATER -1)
      qv_register("${suite}.${test}" "${suite}.${test}")
    elseif(NOT registered)
      qv_register("${suite}.*" "${suite}.*")
      set(registered ON)
    endif()
  endif()
endforeach()
