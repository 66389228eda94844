# kiv_add_test(<name> SOURCES <files...> LIBS <targets...> [CONCURRENCY])
#
# One GoogleTest executable, which CTest runs in shards, as many as its cost
# asks for (see KivTestShards.cmake). CONCURRENCY marks a test that exercises
# threads: it is labelled "concurrency" and is the only kind built in the
# ThreadSanitizer tree. Every test target joins the custom target kiv_tests,
# so sanitizer trees build tests and what they link, nothing else.
set_property(GLOBAL PROPERTY KIV_TEST_TARGETS "")
include(${CMAKE_CURRENT_LIST_DIR}/KivTestShards.cmake)

# The environment of the tests (time zone, configuration and scratch folders)
# is set by their shared main, so it holds however a test binary is started.
function(kiv_add_test_main)
  if(TARGET kiv_test_main)
    return()
  endif()
  add_library(kiv_test_main STATIC ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/XScreenCapture.cpp)
  # A definition of the one file, not of the target (see kiv_speed_up_test_main).
  set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp PROPERTIES
    COMPILE_DEFINITIONS KIV_TEST_BUILD_DIR="${CMAKE_BINARY_DIR}")
  target_link_libraries(kiv_test_main PUBLIC GTest::gtest GTest::gmock Threads::Threads kiv_platform)
  target_include_directories(kiv_test_main PRIVATE ${PROJECT_SOURCE_DIR})
  # The screen tests read the X screen through Xlib where it is there (and
  # through ImageMagick's import where not); Xlib's macros stay in that file.
  find_package(X11)
  # Shared memory (MIT-SHM, in libXext) spares each shot its copy through the
  # socket.
  if(X11_FOUND)
    set(capture_definitions KIV_TEST_XLIB)
    target_link_libraries(kiv_test_main PUBLIC X11::X11)
    if(X11_Xext_FOUND AND X11_XShm_INCLUDE_PATH)
      list(APPEND capture_definitions KIV_TEST_XSHM)
      target_link_libraries(kiv_test_main PUBLIC X11::Xext)
    endif()
    set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/support/XScreenCapture.cpp PROPERTIES
      COMPILE_DEFINITIONS "${capture_definitions}" SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
  # A screen test polls whole screenshots (a million pixels each) until what
  # it waits for shows: they are converted optimised in every tree, as the
  # test code around them is not (still instrumented under a sanitizer).
  set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/support/XScreenCapture.cpp PROPERTIES
    COMPILE_OPTIONS -O2)
  kiv_speed_up_test_main(kiv_test_main)
endfunction()

# kiv_discover_test_suites(<target> <labels> <shards> <cost per shard>)
#
# The plain tree's tests of the executable: its shards, "<target>/shard<N>",
# and the runs of its AnyZone suites in other zones (KivListTestSuites.cmake).
# The cases are listed when CTest starts, from the executable as built, so a
# new case needs no new configure. A test process pays for its start (a
# hundred shared libraries mapped, fonts, skins, the stand-in's models)
# whatever it runs, and starting processes is what a busy machine makes
# dearest: one process a suite cost the plain tree's tests three fifths
# more CPU time than a few shards an executable. One case runs by hand
# through the executable's --gtest_filter.
set(KIV_LIST_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/KivListTestSuites.cmake)
function(kiv_discover_test_suites target labels shards shard_cost)
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  set(tests_file "${base}_suites.cmake")
  set(exe "$<TARGET_FILE:${target}>")
  string(CONCAT content
    "if(EXISTS [==[${exe}]==])\n"
    "  if(NOT EXISTS [==[${tests_file}]==] OR\n"
    "     NOT [==[${tests_file}]==] IS_NEWER_THAN [==[${exe}]==] OR\n"
    "     NOT [==[${tests_file}]==] IS_NEWER_THAN [==[${KIV_LIST_TEST_SUITES_SCRIPT}]==] OR\n"
    "     NOT [==[${tests_file}]==] IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")\n"
    "    set(KIV_TEST_EXECUTABLE [==[${exe}]==])\n"
    "    set(KIV_TEST_NAME [==[${target}]==])\n"
    "    set(KIV_TEST_WORKDIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])\n"
    "    set(KIV_TEST_LABELS [==[${labels}]==])\n"
    "    set(KIV_TEST_TIMEOUT 1800)\n"
    "    set(KIV_TEST_SHARDS ${shards})\n"
    "    set(KIV_TEST_SHARD_COST ${shard_cost})\n"
    "    set(KIV_TEST_CTEST_FILE [==[${tests_file}]==])\n"
    "    set(KIV_TEST_CASES_FILE [==[${base}_cases.txt]==])\n"
    "    include([==[${KIV_LIST_TEST_SUITES_SCRIPT}]==])\n"
    "  endif()\n"
    "  include([==[${tests_file}]==])\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()

function(kiv_add_test name)
  cmake_parse_arguments(T "CONCURRENCY" "" "SOURCES;LIBS" ${ARGN})
  if(KIV_SANITIZE STREQUAL "thread" AND NOT T_CONCURRENCY)
    return()
  endif()
  kiv_add_test_main()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} kiv_test_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  kiv_speed_up_test(${name} kiv_test_main)
  set(labels unit)
  if(T_CONCURRENCY)
    set(labels concurrency)
  endif()
  # Each executable runs in a few shards rather than case by case or suite
  # by suite: a process pays for its start (shared libraries, fonts, skins,
  # the stand-in's market models; under a sanitizer shadow memory and the
  # leak check at exit), which costs several times the work of most cases.
  # How many shards follows from the executable's measured cost
  # (KivTestShards.cmake), so that no shard of a costly executable sets the
  # length of the whole run and no cheap one pays for starts it does not
  # need; the costliest start first. A failing case is still named in its
  # shard's output.
  kiv_test_shards(${name} shards shard_cost)
  if(KIV_SANITIZE)
    kiv_test_alone(${name} alone_suites alone_costs)
    set(others "")
    foreach(suite cost IN ZIP_LISTS alone_suites alone_costs)
      add_test(NAME ${name}/${suite} COMMAND ${name} --gtest_filter=${suite}.*)
      # A suite renamed in its source and not in the table would leave its
      # alone test running no case (GoogleTest passes an empty filter): it
      # fails instead, and says so.
      set_tests_properties(${name}/${suite} PROPERTIES LABELS "${labels}" COST ${cost} TIMEOUT 1800
                                                       FAIL_REGULAR_EXPRESSION "Running 0 tests from")
      string(APPEND others ":${suite}.*")
    endforeach()
    if(others)
      string(SUBSTRING "${others}" 1 -1 others)
      set(others --gtest_filter=-${others})
    endif()
    math(EXPR last "${shards} - 1")
    foreach(shard RANGE 0 ${last})
      add_test(NAME ${name}/shard${shard} COMMAND ${name} ${others})
      set_tests_properties(${name}/shard${shard} PROPERTIES
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard}"
        LABELS "${labels}"
        COST ${shard_cost}
        TIMEOUT 1800)
    endforeach()
  else()
    kiv_discover_test_suites(${name} "${labels}" ${shards} ${shard_cost})
  endif()
  set_property(GLOBAL APPEND PROPERTY KIV_TEST_TARGETS ${name})
endfunction()

# kiv_add_fuzzer(<name> SOURCES <files...> LIBS <targets...>)
#
# A target that compiles sources of the rooms besides its own (see
# tests/fuzz/CMakeLists.txt) compiles those in unity batches, as their
# library would; its own file stays out of them, so that nothing it declares
# reaches the rooms' files.
function(kiv_add_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  kiv_speed_up_library(${name})
  set_source_files_properties(${F_SOURCES} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY KIV_TEST_TARGETS ${name})
  set_property(GLOBAL APPEND PROPERTY KIV_FUZZ_TARGETS ${name})
endfunction()

function(kiv_finish_test_targets)
  get_property(targets GLOBAL PROPERTY KIV_TEST_TARGETS)
  add_custom_target(kiv_tests)
  if(targets)
    add_dependencies(kiv_tests ${targets})
  endif()
  get_property(fuzzers GLOBAL PROPERTY KIV_FUZZ_TARGETS)
  string(REPLACE ";" "\n" fuzz_list "${fuzzers}")
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz-targets.txt "${fuzz_list}\n")
endfunction()

# kiv_add_test_folder(<prefix> [DIRS <subfolders...>] LIBS <targets...> [PLAIN_TREE_ONLY])
#
# The tests of one source folder: every *Test.cpp of the folder is one
# executable <prefix>_tests. The *ConcurrencyTest.cpp files of every folder
# form one executable, concurrency_tests, in the ThreadSanitizer tree, which
# builds and runs them alone; the other trees compile them into
# <prefix>_tests, where they join its unity batches. An executable for each
# folder's one to three files cost each tree a batch that parses the
# folder's headers again, and a link (a cold AddressSanitizer build spent
# 151 of its 688 CPU seconds of test compiling and linking on 21 such
# executables, a cold ThreadSanitizer build a third of its time), and a
# shard of its own.
# DIRS names subfolders whose tests join the same executables: a room's
# tests mirror its subrooms in folders without paying for an executable
# (its link and its start) per subroom. A folder beside this one
# (`../backend`) joins them the same way, where two rooms are one library.
# PLAIN_TREE_ONLY keeps <prefix>_tests out of the sanitizer trees: for a
# test tool whose code those trees already run under every integration test
# that uses it, and whose own tests would cost them most.
function(kiv_add_test_folder prefix)
  cmake_parse_arguments(T "PLAIN_TREE_ONLY" "" "DIRS;LIBS" ${ARGN})
  set(all "")
  set(concurrent "")
  set(support "")
  set(dirs ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(sub ${T_DIRS})
    cmake_path(ABSOLUTE_PATH sub BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE dir)
    list(APPEND dirs ${dir})
  endforeach()
  foreach(dir ${dirs})
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*Test.cpp)
    list(APPEND all ${found})
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*ConcurrencyTest.cpp)
    list(APPEND concurrent ${found})
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*Support.cpp)
    list(APPEND support ${found})
  endforeach()
  set(plain ${all})
  if(concurrent)
    list(REMOVE_ITEM plain ${concurrent})
  endif()
  if(KIV_SANITIZE STREQUAL "thread")
    if(concurrent)
      kiv_add_concurrency_tests(SOURCES ${concurrent} ${support} LIBS ${T_LIBS})
    endif()
    return()
  endif()
  if(plain AND NOT (T_PLAIN_TREE_ONLY AND KIV_SANITIZE))
    kiv_add_test(${prefix}_tests SOURCES ${all} ${support} LIBS ${T_LIBS})
  elseif(concurrent)
    # A folder kept out of a sanitizer tree still runs its concurrency tests
    # there.
    kiv_add_test(${prefix}_concurrency_tests SOURCES ${concurrent} ${support} LIBS ${T_LIBS} CONCURRENCY)
  endif()
endfunction()

# kiv_add_concurrency_tests(SOURCES <files...> LIBS <targets...>): a folder's
# concurrency tests join concurrency_tests, made by the first folder that
# has any. Their files share its unity batches, so the names in their
# anonymous namespaces must differ across folders too. A folder's own
# definitions for its tests (a program's path, a fixture folder) are set on
# concurrency_tests as well, where its CMakeLists.txt sets them on
# <prefix>_tests.
function(kiv_add_concurrency_tests)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT TARGET concurrency_tests)
    kiv_add_test(concurrency_tests SOURCES ${T_SOURCES} LIBS ${T_LIBS} CONCURRENCY)
    return()
  endif()
  get_target_property(present concurrency_tests SOURCES)
  list(REMOVE_ITEM T_SOURCES ${present})
  target_sources(concurrency_tests PRIVATE ${T_SOURCES})
  target_link_libraries(concurrency_tests PRIVATE ${T_LIBS})
endfunction()
