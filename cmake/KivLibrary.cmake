# kiv_add_library(<name> DIRS <folders...> LIBS <targets...>)
#
# A static library of every .cpp under the given folders of the source tree.
# Sources are globbed so that a new file needs no edit here. In the fuzz
# tree each library also gets its thread-safety check (below).
function(kiv_add_library name)
  cmake_parse_arguments(L "" "" "DIRS;LIBS" ${ARGN})
  set(sources "")
  foreach(dir ${L_DIRS})
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${L_LIBS})
    kiv_speed_up_library(${name})
    if(KIV_FUZZ)
      kiv_add_thread_check(${name} SOURCES ${sources} LIBS ${L_LIBS})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${L_LIBS})
  endif()
endfunction()

# kiv_add_thread_check(<library> [PROGRAM] SOURCES <files...> LIBS <targets...>): in
# the fuzz tree, the target <library>_thread_check, which reads the
# library's sources with clang for its diagnostics alone
# (cmake/syntax-only.sh: -fsyntax-only, no code and no instrumentation),
# with the flags the library's own compile has (its folders, definitions and
# options, through the same LIBS, which it compiles against but does not
# build), so with -Wthread-safety -Werror=thread-safety: every access to a
# guarded member is checked at about a seventh of the cost of compiling the
# library for a fuzz target. It is built only when asked for: kiv_tests asks
# for those of the libraries no fuzz target compiles
# (kiv_check_thread_safety_beyond_fuzz_targets), and kiv_thread_checks for
# every library's. Made in the library's own folder, it sees the same
# properties of its source files (a file kept out of the unity batches, a
# file's definitions). A program's sources and an object library's are
# checked the same way (<name> is then the program's or the object
# library's): PROGRAM reads each source on its own, as the program compiles.
function(kiv_add_thread_check name)
  cmake_parse_arguments(C "PROGRAM" "" "SOURCES;LIBS" ${ARGN})
  set(check ${name}_thread_check)
  add_library(${check} OBJECT EXCLUDE_FROM_ALL ${C_SOURCES})
  target_include_directories(${check} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${check} PRIVATE ${C_LIBS})
  set_target_properties(${check} PROPERTIES
    C_COMPILER_LAUNCHER "/bin/sh;${PROJECT_SOURCE_DIR}/cmake/syntax-only.sh"
    CXX_COMPILER_LAUNCHER "/bin/sh;${PROJECT_SOURCE_DIR}/cmake/syntax-only.sh")
  # The library's own unity batches: what compiles as the library reads so.
  if(NOT C_PROGRAM)
    kiv_speed_up_library(${check})
  endif()
  if(NOT TARGET kiv_thread_checks)
    add_custom_target(kiv_thread_checks)
  endif()
  add_dependencies(kiv_thread_checks ${check})
  set_property(GLOBAL APPEND PROPERTY KIV_THREAD_CHECKED_LIBRARIES ${name})
endfunction()

# kiv_check_thread_safety_beyond_fuzz_targets(): the fuzz tree's kiv_tests
# builds the thread-safety check of every library that no fuzz target links,
# directly or through another library: those the targets link are compiled
# with the same analysis already. Call it after every library and fuzz
# target is made.
function(kiv_check_thread_safety_beyond_fuzz_targets)
  get_property(todo GLOBAL PROPERTY KIV_FUZZ_TARGETS)
  set(linked "")
  while(todo)
    list(POP_FRONT todo item)
    if(NOT TARGET ${item} OR item IN_LIST linked)
      continue()
    endif()
    list(APPEND linked ${item})
    get_target_property(deps ${item} LINK_LIBRARIES)
    if(deps)
      list(APPEND todo ${deps})
    endif()
  endwhile()
  get_property(libraries GLOBAL PROPERTY KIV_THREAD_CHECKED_LIBRARIES)
  foreach(library ${libraries})
    if(NOT library IN_LIST linked)
      set_property(GLOBAL APPEND PROPERTY KIV_TEST_TARGETS ${library}_thread_check)
    endif()
  endforeach()
endfunction()
