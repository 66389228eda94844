# How the tree compiles quickly. The test command builds it four times
# (plain, AddressSanitizer, ThreadSanitizer, fuzz), on CI from an empty
# cache and perhaps on two cores, so a cold build is what everyone waits for.
# kiv_add_library and kiv_add_test apply these settings to every library and
# test executable; a new folder gets them without an edit here.
#
#   - Unity builds (KIV_UNITY, on): a library or test executable is compiled
#     from batches of KIV_UNITY_BATCH of its .cpp files, so the headers they
#     share (the layer's, the standard library's, Asio's, GoogleTest's) are
#     parsed, instantiated and emitted once per batch instead of once per
#     file. This halves the compile time of the sanitizer trees. The price:
#     the files of one library, or of one test folder, must not define the
#     same name twice in their anonymous namespaces or as static functions.
#     Give such helpers names of their own (or share one in a header);
#     KIV_UNITY=OFF builds file by file to find which file an error is in.
#     KIV_TEST_UNITY_BATCH, when set, is the batch of the test executables
#     alone (the libraries keep KIV_UNITY_BATCH): their files share
#     GoogleTest and the fixtures' headers, and larger batches cost more
#     memory per compiler than they do in the libraries.
#   - ccache in depend mode: on a miss it takes the headers from the
#     compiler's own dependency file instead of running the preprocessor a
#     second time.
#   - Test executables link as position-dependent programs: CTest starts each
#     test case as a process of its own, and a position-independent test
#     binary spends a good part of its start applying a million relocations
#     (sanitizer metadata), for every case.
#   - In the sanitizer trees the programs the tests start (RYKIVDesk,
#     kivdesk_settings, KivUpdate, kivstandin) link position-dependent too:
#     an AddressSanitizer RYKIVDesk carried half a million relocations over
#     13 MB of data, applied and faulted in at every start. The plain
#     tree's programs, which users run, stay position-independent.
#   - lld links, when the machine has it.
#   - Static libraries are thin archives: an index of the objects where
#     they lie in the build tree instead of a copy of them (46 MB in the
#     plain tree, 140 MB in the AddressSanitizer tree). The linker reads the
#     objects themselves; a library is not to be taken out of its build
#     tree. ar writes the symbol index as it makes the archive, so ranlib
#     is not run after it to read every object's symbols a second time.
#   - In the plain tree the tests' own code compiles at -O0, as in the
#     AddressSanitizer tree: it is built on every run and runs briefly, and -Og
#     costs a third more compile time (-O2 twice as much). The libraries
#     they test, the programs and the benchmarks keep -O2.
#   - GCC collects its garbage less often: it lets its heap grow to 512 MB
#     before the first collection (instead of at most 128 MB). A unity batch
#     peaks at 0.6 to 1.2 GB, and the collections were a tenth of its time;
#     the price is about a fifth more memory per compiler.
#   - A precompiled header shared by all test executables (KIV_TEST_PCH, off):
#     with GCC 12 and unity batches it costs more than it saves (loading the
#     100 MB header into every batch outweighs parsing GoogleTest there). It
#     is kept so that the trade can be measured again as the tests grow.

option(KIV_UNITY "Compile libraries and tests in unity batches" ON)
set(KIV_UNITY_BATCH 8 CACHE STRING "Source files per unity batch")
# Empty: the test executables take KIV_UNITY_BATCH too.
set(KIV_TEST_UNITY_BATCH "" CACHE STRING
  "Source files per unity batch of a test executable (empty: KIV_UNITY_BATCH)")
option(KIV_TEST_PCH "Share one precompiled header among the test executables" OFF)
set(KIV_LINKER "auto" CACHE STRING "Linker: auto (lld when present), lld, gold, bfd or default")

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(--param=ggc-min-expand=100 --param=ggc-min-heapsize=524288)
endif()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # Depend mode also holds for builds started outside the test script. The
  # sloppiness is what ccache needs to cache compilations that use a
  # precompiled header built seconds earlier in the same build.
  set(launcher env CCACHE_DEPEND=1
    "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
    ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()

# Thin archives, indexed as they are made, where the archiver makes them
# (GNU ar and llvm-ar do).
if(CMAKE_AR)
  execute_process(COMMAND ${CMAKE_AR} --help OUTPUT_VARIABLE kiv_ar_help ERROR_QUIET)
  if(kiv_ar_help MATCHES "thin")
    foreach(lang C CXX)
      set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
      set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
      set(CMAKE_${lang}_ARCHIVE_FINISH "")
    endforeach()
  endif()
endif()

if(KIV_LINKER STREQUAL "auto")
  find_program(KIV_LLD_PROGRAM NAMES ld.lld)
  if(KIV_LLD_PROGRAM)
    add_link_options(-fuse-ld=lld)
  endif()
elseif(NOT KIV_LINKER STREQUAL "default")
  add_link_options(-fuse-ld=${KIV_LINKER})
endif()

# kiv_speed_up_library(<target> [<batch size>])
function(kiv_speed_up_library target)
  set(batch ${KIV_UNITY_BATCH})
  if(ARGC GREATER 1 AND NOT "${ARGV1}" STREQUAL "")
    set(batch ${ARGV1})
  endif()
  if(KIV_UNITY)
    set_target_properties(${target} PROPERTIES
      UNITY_BUILD ON
      UNITY_BUILD_BATCH_SIZE ${batch})
  endif()
endfunction()

# kiv_optimise_when_sanitized(<target> [<level>]): a library whose loops run
# over millions of items (pixels, a market's days) in every test that touches
# it is compiled optimised (-O2, or the level given) in the sanitizer trees
# too, which build the rest at -O0 or -Og; the sanitizer still instruments and
# checks it. Elsewhere it keeps the tree's flags.
function(kiv_optimise_when_sanitized target)
  set(level -O2)
  if(ARGC GREATER 1)
    set(level ${ARGV1})
  endif()
  if(NOT KIV_SANITIZE STREQUAL "")
    target_compile_options(${target} PRIVATE ${level})
  endif()
endfunction()

# kiv_speed_up_program(<target>): a program the tests start.
function(kiv_speed_up_program target)
  if(NOT KIV_SANITIZE STREQUAL "")
    target_link_options(${target} PRIVATE -no-pie)
  endif()
endfunction()

# kiv_speed_up_test_main(<target>): the library every test links builds the
# shared precompiled header. GCC takes a precompiled header only where the
# flags that shape it match and where every macro it was built with is
# defined alike, so the target is compiled like the test executables
# (-fPIE, not -fPIC) and gives all of them -pthread, which cairo's and SDL's
# flags bring to some of them only (it defines _REENTRANT). Its own
# definitions must be set on its source file, not on the target.
function(kiv_speed_up_test_main target)
  kiv_speed_up_test_code(${target})
  if(NOT KIV_TEST_PCH)
    return()
  endif()
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_compile_options(${target} PRIVATE -fPIE)
  target_compile_options(${target} PUBLIC -pthread)
  target_precompile_headers(${target} PRIVATE
    <gtest/gtest.h> <gmock/gmock.h>
    <algorithm> <atomic> <chrono> <cstdint> <cstring> <filesystem> <fstream>
    <functional> <map> <memory> <mutex> <string> <thread> <vector>)
endfunction()

# kiv_speed_up_test_code(<target>): a target of test code only.
function(kiv_speed_up_test_code target)
  if(KIV_SANITIZE STREQUAL "" AND NOT KIV_FUZZ)
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# kiv_speed_up_test(<target> <test main target>)
function(kiv_speed_up_test target test_main)
  kiv_speed_up_library(${target} "${KIV_TEST_UNITY_BATCH}")
  kiv_speed_up_test_code(${target})
  target_link_options(${target} PRIVATE -no-pie)
  if(KIV_TEST_PCH)
    target_precompile_headers(${target} REUSE_FROM ${test_main})
  endif()
endfunction()
