# Run by CTest (through the include file kiv_discover_test_suites writes)
# before the tests of one executable run, when the executable is newer than
# the list made last time. It asks the executable for its cases and adds the
# executable's shards, "<executable>/shard<N>" (GoogleTest deals the cases
# out to them in turn).
#
# The market keeps Beijing time whatever the machine's zone, and the tests
# run in Beijing's zone, where a time read through the machine's zone looks
# right. The suites whose names end in "AnyZone" run twice more, each time
# all of them in one process, with the machine's zone set to UTC and to New
# York's (which keeps daylight saving): "<executable>/AnyZone/UTC" and
# "<executable>/AnyZone/NewYork".
#
# Set by the include file:
#   KIV_TEST_EXECUTABLE  the test executable
#   KIV_TEST_NAME        the executable's target name (the tests' prefix)
#   KIV_TEST_WORKDIR     where the cases run
#   KIV_TEST_LABELS      the tests' labels
#   KIV_TEST_TIMEOUT     each test's time-out, in seconds
#   KIV_TEST_SHARDS      how many shards
#   KIV_TEST_SHARD_COST  each shard's COST (its measured CPU seconds)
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
math(EXPR last "${KIV_TEST_SHARDS} - 1")
foreach(shard RANGE 0 ${last})
  set(test "${KIV_TEST_NAME}/shard${shard}")
  string(APPEND content
    "add_test([==[${test}]==] [==[${KIV_TEST_EXECUTABLE}]==])\n"
    "set_tests_properties([==[${test}]==] PROPERTIES"
    " WORKING_DIRECTORY [==[${KIV_TEST_WORKDIR}]==]"
    " ENVIRONMENT [==[GTEST_TOTAL_SHARDS=${KIV_TEST_SHARDS};GTEST_SHARD_INDEX=${shard}]==]"
    " LABELS [==[${KIV_TEST_LABELS}]==]"
    " COST ${KIV_TEST_SHARD_COST}"
    " TIMEOUT ${KIV_TEST_TIMEOUT})\n")
endforeach()

set(zone_filter "")
foreach(suite IN LISTS suites)
  if(suite MATCHES "AnyZone$")
    if(NOT zone_filter STREQUAL "")
      string(APPEND zone_filter ":")
    endif()
    string(APPEND zone_filter "${suite}.*")
  endif()
endforeach()
if(NOT zone_filter STREQUAL "")
  foreach(zone "UTC=UTC" "NewYork=America/New_York")
    string(REGEX REPLACE "=.*" "" zone_name "${zone}")
    string(REGEX REPLACE "^[^=]*=" "" zone_tz "${zone}")
    set(test "${KIV_TEST_NAME}/AnyZone/${zone_name}")
    string(APPEND content
      "add_test([==[${test}]==] [==[${KIV_TEST_EXECUTABLE}]==] [==[--gtest_filter=${zone_filter}]==])\n"
      "set_tests_properties([==[${test}]==] PROPERTIES"
      " WORKING_DIRECTORY [==[${KIV_TEST_WORKDIR}]==]"
      " ENVIRONMENT [==[KIV_TEST_TZ=${zone_tz}]==]"
      " LABELS [==[${KIV_TEST_LABELS}]==]"
      " TIMEOUT ${KIV_TEST_TIMEOUT})\n")
  endforeach()
endif()
file(WRITE "${KIV_TEST_CASES_FILE}" "${cases}")
file(WRITE "${KIV_TEST_CTEST_FILE}" "${content}")
