# Run by CTest (through the include file kiv_discover_test_suites writes)
# before the tests of one executable run, when the executable is newer than
# the list made last time. It asks the executable for its cases and adds one
# CTest test per GoogleTest suite, "<executable>/<suite>", which runs the
# suite's cases in one process.
#
# The market keeps Beijing time whatever the machine's zone, and the tests
# run in Beijing's zone, where a time read through the machine's zone looks
# right. A suite whose name ends in "AnyZone" runs twice more, with the
# machine's zone set to UTC and to New York's (which keeps daylight saving):
# "<executable>/<suite>/UTC" and "<executable>/<suite>/NewYork".
#
# Set by the include file:
#   KIV_TEST_EXECUTABLE  the test executable
#   KIV_TEST_NAME        the executable's target name (the tests' prefix)
#   KIV_TEST_WORKDIR     where the cases run
#   KIV_TEST_LABELS      the tests' labels
#   KIV_TEST_TIMEOUT     each suite's time-out, in seconds
#   KIV_TEST_CTEST_FILE  the CTest file written here
#   KIV_TEST_CASES_FILE  every case's full name, one a line (the test script
#                        checks that they are printable)

execute_process(
  COMMAND "${KIV_TEST_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${KIV_TEST_WORKDIR}"
  TIMEOUT 120
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE listing_errors
  RESULT_VARIABLE listed)
if(NOT listed EQUAL 0)
  message(FATAL_ERROR "${KIV_TEST_EXECUTABLE} --gtest_list_tests failed (${listed}):\n"
    "${listing}${listing_errors}")
endif()

# A parameterised case is listed with its value as a comment ("  # GetParam()
# = ..."), which may hold any byte; names themselves are identifiers joined
# by '.' and '/'. The comments go before the listing is split into lines.
string(REGEX REPLACE "[ ]+#[^\n]*" "" listing "${listing}")
string(REPLACE ";" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(suites "")
set(cases "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ]+)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
  elseif(line MATCHES "^  ([^ ]+)$" AND NOT suite STREQUAL "")
    string(APPEND cases "${suite}.${CMAKE_MATCH_1}\n")
  endif()
endforeach()

set(content "")
foreach(suite IN LISTS suites)
  set(test "${KIV_TEST_NAME}/${suite}")
  string(APPEND content
    "add_test([==[${test}]==] [==[${KIV_TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties([==[${test}]==] PROPERTIES"
    " WORKING_DIRECTORY [==[${KIV_TEST_WORKDIR}]==]"
    " LABELS [==[${KIV_TEST_LABELS}]==]"
    " TIMEOUT ${KIV_TEST_TIMEOUT})\n")
  if(suite MATCHES "AnyZone$")
    foreach(zone "UTC=UTC" "NewYork=America/New_York")
      string(REGEX REPLACE "=.*" "" zone_name "${zone}")
      string(REGEX REPLACE "^[^=]*=" "" zone_tz "${zone}")
      string(APPEND content
        "add_test([==[${test}/${zone_name}]==] [==[${KIV_TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
        "set_tests_properties([==[${test}/${zone_name}]==] PROPERTIES"
        " WORKING_DIRECTORY [==[${KIV_TEST_WORKDIR}]==]"
        " ENVIRONMENT [==[KIV_TEST_TZ=${zone_tz}]==]"
        " LABELS [==[${KIV_TEST_LABELS}]==]"
        " TIMEOUT ${KIV_TEST_TIMEOUT})\n")
    endforeach()
  endif()
endforeach()
file(WRITE "${KIV_TEST_CASES_FILE}" "${cases}")
file(WRITE "${KIV_TEST_CTEST_FILE}" "${content}")
