# Functions that give every component the same shape: a shared library with an
# explicit list of exports, GoogleTest executables under ctest, fuzz targets
# whose corpus runs as a regression test, and benchmarks.

# dvr_shared_library(<target> OUTPUT_NAME <name> SOURCES ... [LIBS ...] [EXPORTS <file>])
# EXPORTS names a checked-in list of the dynamic symbols the library defines; a
# test compares it with the built library, so an export can neither vanish nor
# appear by accident.
function(dvr_shared_library target)
  cmake_parse_arguments(ARG "" "OUTPUT_NAME;EXPORTS" "SOURCES;LIBS" ${ARGN})
  add_library(${target} SHARED ${ARG_SOURCES})
  if(ARG_OUTPUT_NAME)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${ARG_OUTPUT_NAME})
  endif()
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/include)
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  # Code pulled in from static libraries never becomes part of our ABI.
  # -Bsymbolic: a library's calls to its own exports bind inside it, so two
  # libraries exporting the same name (SetAudioVolume, SetVolumeCtrl) never
  # call each other's.
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic)
  target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL)
  # Every symbol is resolved when the library is linked, except under clang's
  # sanitizers: their runtime is static and comes with the executable.
  if(NOT (DVR_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"))
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  if(ARG_EXPORTS)
    # The list also drives the linker: a version script keeps everything else
    # local, including the standard library's template instantiations, which
    # carry default visibility whatever -fvisibility says.
    set(exports_file ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_EXPORTS})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${exports_file})
    file(STRINGS ${exports_file} export_lines)
    set(version_script "{\n  global:\n")
    foreach(line ${export_lines})
      string(STRIP "${line}" line)
      if(line AND NOT line MATCHES "^#")
        string(APPEND version_script "    ${line};\n")
      endif()
    endforeach()
    # Symbols the sanitizers' instrumentation defines stay visible to their runtime.
    string(APPEND version_script "    __asan*; ___asan*; __odr_asan*; __sanitizer*; __ubsan*; __tsan*;\n")
    string(APPEND version_script "  local: *;\n};\n")
    set(version_file ${CMAKE_CURRENT_BINARY_DIR}/${target}.version)
    file(CONFIGURE OUTPUT ${version_file} CONTENT "${version_script}")
    target_link_options(${target} PRIVATE -Wl,--version-script=${version_file})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${version_file})
  endif()
  if(ARG_EXPORTS AND DVR_TESTS)
    add_test(NAME ${target}_exports
             COMMAND ${CMAKE_SOURCE_DIR}/cmake/check_exports.sh $<TARGET_FILE:${target}>
                     ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_EXPORTS})
  endif()
endfunction()

# dvr_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [OWN_PROGRAM])
# A GoogleTest test, run by ctest as the test <name> in a process of its own.
# In a thread-sanitizer build only tests labelled "concurrency" are registered.
#
# Tests of one folder that link the same LIBS share one program (named after
# the folder: live/tests -> live_tests), compiled as unity batches, because
# compiling the test framework's headers and templates once per test file was
# most of the build. ctest still starts each test on its own, with
# --dvr_test_source arguments that keep the cases of its own SOURCES (see
# test_main.cpp), so every test keeps its process and its cases.
#
# <name> stays a target for the caller's target_compile_definitions,
# target_include_directories, target_link_libraries and add_dependencies: an
# object library of the test's own sources that is only built on request
# (handy to compile one test file alone). When the folder is done, what the
# caller added to it moves to the shared program: compile settings onto the
# test's own source files (which keeps them out of the unity batches),
# dependencies and libraries onto the program.
#
# OWN_PROGRAM gives the test a program of its own, named <name>, for tests that
# change the whole process: replacing the global operator new, say.
# DVR_SHARED_TEST_PROGRAMS=OFF gives every test its own program.
function(dvr_test name)
  cmake_parse_arguments(ARG "OWN_PROGRAM" "" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT DVR_TESTS)
    return()
  endif()
  if(DVR_TSAN AND NOT "concurrency" IN_LIST ARG_LABELS)
    return()
  endif()
  if(ARG_OWN_PROGRAM OR NOT DVR_SHARED_TEST_PROGRAMS)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} dvr_test_main)
    _dvr_test_compile_settings(${name})
    add_test(NAME ${name} COMMAND ${name})
    set_property(GLOBAL APPEND PROPERTY DVR_TEST_PROGRAM_TARGETS ${name})
  else()
    _dvr_shared_test_program(program "${ARG_LIBS}")
    add_library(${name} OBJECT EXCLUDE_FROM_ALL ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} dvr_test_main)
    # What the directory gave every target; whatever else the target holds
    # when the folder is done, its caller added.
    foreach(property COMPILE_DEFINITIONS COMPILE_OPTIONS INCLUDE_DIRECTORIES LINK_LIBRARIES)
      get_target_property(initial ${name} ${property})
      set_property(TARGET ${name} PROPERTY DVR_INITIAL_${property} "${initial}")
    endforeach()
    set(sources "")
    set(source_args "")
    foreach(source ${ARG_SOURCES})
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
      list(APPEND sources ${source})
      if(source MATCHES "\\.(c|cc|cpp|cxx)$")
        list(APPEND source_args --dvr_test_source=${source})
        # A replaced global allocator would serve every test of the program.
        set(replaces_new "")
        if(EXISTS ${source})
          file(STRINGS ${source} replaces_new REGEX "^[ \t]*void[ \t]*\\*[ \t]*operator[ \t]+new")
        endif()
        if(replaces_new)
          message(FATAL_ERROR "${name}: ${source} replaces the global operator new, which would apply to "
                              "every test of the shared program; give the test OWN_PROGRAM")
        endif()
      endif()
    endforeach()
    set_property(TARGET ${name} PROPERTY DVR_TEST_SOURCES "${sources}")
    set_property(DIRECTORY APPEND PROPERTY DVR_TESTS_OF_${program} ${name})
    set_property(GLOBAL APPEND PROPERTY DVR_TEST_PROGRAM_TARGETS ${program})
    add_test(NAME ${name} COMMAND $<TARGET_FILE:${program}> ${source_args})
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()

# Compile settings of every test program: the project's include roots.
function(_dvr_test_compile_settings target)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/include ${CMAKE_SOURCE_DIR})
endfunction()

# Sets <out_var> to the shared test program of this folder for tests linking
# <libs>, and plans its creation for when the folder is done.
function(_dvr_shared_test_program out_var libs)
  get_property(programs DIRECTORY PROPERTY DVR_TEST_PROGRAMS)
  set(index 0)
  foreach(program ${programs})
    get_property(program_libs DIRECTORY PROPERTY DVR_LIBS_OF_${program})
    if("${program_libs}" STREQUAL "${libs}")
      set(${out_var} ${program} PARENT_SCOPE)
      return()
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(MAKE_C_IDENTIFIER "${folder}" program)
  if(index GREATER 0)
    math(EXPR number "${index} + 1")
    string(APPEND program _${number})
  endif()
  set_property(DIRECTORY APPEND PROPERTY DVR_TEST_PROGRAMS ${program})
  set_property(DIRECTORY PROPERTY DVR_LIBS_OF_${program} "${libs}")
  if(index EQUAL 0)
    cmake_language(DEFER CALL _dvr_add_shared_test_programs)
  endif()
  set(${out_var} ${program} PARENT_SCOPE)
endfunction()

# Runs when a folder is done: builds each of its shared test programs from
# the sources of its tests, and moves onto it what callers added to them.
function(_dvr_add_shared_test_programs)
  get_property(programs DIRECTORY PROPERTY DVR_TEST_PROGRAMS)
  foreach(program ${programs})
    get_property(libs DIRECTORY PROPERTY DVR_LIBS_OF_${program})
    get_property(tests DIRECTORY PROPERTY DVR_TESTS_OF_${program})
    set(all_sources "")
    foreach(test ${tests})
      get_target_property(sources ${test} DVR_TEST_SOURCES)
      list(APPEND all_sources ${sources})
    endforeach()
    add_executable(${program} ${all_sources})
    target_link_libraries(${program} PRIVATE ${libs} dvr_test_main)
    _dvr_test_compile_settings(${program})
    set_target_properties(${program} PROPERTIES
      UNITY_BUILD ${DVR_UNITY_TESTS}
      UNITY_BUILD_BATCH_SIZE ${DVR_UNITY_BATCH_SIZE})
    foreach(test ${tests})
      get_target_property(sources ${test} DVR_TEST_SOURCES)
      foreach(property COMPILE_DEFINITIONS COMPILE_OPTIONS INCLUDE_DIRECTORIES)
        _dvr_added_values(added ${test} ${property})
        if(added)
          set_property(SOURCE ${sources} APPEND PROPERTY ${property} ${added})
        endif()
      endforeach()
      _dvr_added_values(added ${test} LINK_LIBRARIES)
      if(added)
        target_link_libraries(${program} PRIVATE ${added})
      endif()
      get_target_property(dependencies ${test} MANUALLY_ADDED_DEPENDENCIES)
      if(dependencies)
        add_dependencies(${program} ${dependencies})
      endif()
    endforeach()
  endforeach()
endfunction()

# Sets <out_var> to the values of <property> that were added to <test> after
# dvr_test created it.
function(_dvr_added_values out_var test property)
  get_target_property(now ${test} ${property})
  get_target_property(initial ${test} DVR_INITIAL_${property})
  if(NOT now)
    set(now "")
  endif()
  if(initial)
    list(REMOVE_ITEM now ${initial})
  endif()
  set(${out_var} "${now}" PARENT_SCOPE)
endfunction()

# Test modules (shared libraries that tests load, in place of the modules a
# host would give a library) are built into a folder of their own, apart from
# the deliverables in lib/.
set(DVR_TEST_MODULE_DIR ${CMAKE_BINARY_DIR}/testmodules)

# dvr_test_module(<target> SOURCES ... [OUTPUT_NAME <name>] [LIBS ...] [SUBDIR <folder>])
# A loadable module in DVR_TEST_MODULE_DIR (or its SUBDIR), only in builds with tests.
function(dvr_test_module target)
  cmake_parse_arguments(ARG "" "OUTPUT_NAME;SUBDIR" "SOURCES;LIBS" ${ARGN})
  if(NOT DVR_TESTS)
    return()
  endif()
  add_library(${target} MODULE ${ARG_SOURCES})
  set(folder ${DVR_TEST_MODULE_DIR})
  if(ARG_SUBDIR)
    set(folder ${folder}/${ARG_SUBDIR})
  endif()
  set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${folder})
  if(ARG_OUTPUT_NAME)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${ARG_OUTPUT_NAME})
  endif()
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/include ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
endfunction()

# dvr_fuzz_target(<name> SOURCES ... [LIBS ...])
# The target's corpus lives in fuzz/corpus/<name>/. Every build runs the corpus
# through the entry point as a regression test (with a small driver of our
# own); a clang build with DVR_FUZZ=ON also makes the real libFuzzer binary
# <name>_fuzzer.
function(dvr_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  set(corpus ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
  if(DVR_TESTS AND NOT DVR_TSAN)
    # The driver is compiled once for all targets.
    if(NOT TARGET dvr_fuzz_regress_main)
      add_library(dvr_fuzz_regress_main STATIC ${CMAKE_SOURCE_DIR}/fuzz/regress_main.cpp)
    endif()
    add_executable(${name}_regress ${ARG_SOURCES})
    target_link_libraries(${name}_regress PRIVATE ${ARG_LIBS} dvr_fuzz_regress_main)
    target_include_directories(${name}_regress PRIVATE ${CMAKE_SOURCE_DIR}/include ${CMAKE_SOURCE_DIR})
    add_test(NAME fuzz_${name}_corpus COMMAND ${name}_regress ${corpus})
    set_tests_properties(fuzz_${name}_corpus PROPERTIES LABELS fuzz TIMEOUT 600)
  endif()
  if(DVR_FUZZ)
    add_executable(${name}_fuzzer ${ARG_SOURCES})
    target_compile_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
    target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name}_fuzzer PRIVATE ${ARG_LIBS})
    target_include_directories(${name}_fuzzer PRIVATE ${CMAKE_SOURCE_DIR}/include ${CMAKE_SOURCE_DIR})
  endif()
endfunction()

# dvr_benchmark(<name> SOURCES ... [LIBS ...])
function(dvr_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT DVR_BENCH OR DVR_SANITIZE)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/include ${CMAKE_SOURCE_DIR})
  set_property(GLOBAL APPEND PROPERTY DVR_BENCHMARKS ${name})
endfunction()

# dvr_finish_targets()
# Called once, after every component, so that what it sets reaches every
# target, whoever defined it.
#
# Libraries and programs outside tests/ compile as unity batches when
# DVR_UNITY_CODE is on (the default): each of their files spends most of its
# compile time on the same standard and third-party headers and on the same
# inline and template code, which a batch parses and generates once. A file
# that must not share a batch (it defines names another file of its target
# defines too) sets SKIP_UNITY_BUILD_INCLUSION. The support libraries of the
# tests compile in batches too when DVR_UNITY_TESTS is on; a file of a static
# support library that needs what not every program linking the library
# brings stays out of the batches, so that a program that does not use it
# does not pull it in.
#
# Code in a tests/ folder (test programs, their support libraries, test
# modules) compiles with DVR_TEST_CODE_FLAGS, -O0 by default: it is checks and
# set-up, whose speed hardly shows in a test run, and optimising it was most
# of the build's time (-O0 compiles a test file three to four times faster
# than -O2, and debugs better). The libraries under test keep the build's own
# flags.
#
# Code in bench/ compiles with DVR_BENCH_CODE_FLAGS added (empty by default:
# a benchmark measures optimised code). scripts/test builds the benchmarks
# only to show that they still build, and compiles them at -O0 for that;
# scripts/bench builds its own optimised ones.
#
# Precompiled headers (DVR_PCH):
# - TESTS (the default): test code that links GoogleTest shares one
#   precompiled header of GoogleTest, GoogleMock and the standard library,
#   one for the test programs and one for the test libraries (position
#   independent code cannot share with executables). Parsing those headers
#   was a third of compiling a test file, even in unity batches.
# - ALL: also every library or program outside tests/ that compiles enough
#   C++ files one at a time gets a precompiled header of the standard library
#   headers the code uses most; parsing them was about half of compiling a
#   library file. Building the header costs gcc about as much as parsing them
#   for ten files, clang about three, hence the threshold. scripts/test uses
#   ALL in the sanitizer builds only: the headers are forced into every file,
#   so a library file that forgets one still compiles, and gcc's inlining
#   through them can differ enough to raise a warning the plain build does
#   not. The plain build stays the one that shows both.
set(DVR_PCH_STD_HEADERS
  <algorithm> <array> <atomic> <chrono> <condition_variable> <cstdint> <cstdio> <cstring>
  <deque> <filesystem> <functional> <limits> <map> <memory> <mutex> <optional> <set> <span>
  <string> <string_view> <thread> <utility> <vector>)
set(DVR_PCH_TEST_HEADERS <gmock/gmock.h> <gtest/gtest.h>)

function(dvr_finish_targets)
  # dvr_test_programs: the programs of the GoogleTest tests and what they need
  # to run, and nothing else (a thread-sanitizer build registers only the
  # concurrency tests, and scripts/test builds only these there).
  get_property(programs GLOBAL PROPERTY DVR_TEST_PROGRAM_TARGETS)
  list(REMOVE_DUPLICATES programs)
  add_custom_target(dvr_test_programs)
  if(programs)
    add_dependencies(dvr_test_programs ${programs})
  endif()
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(pch_min_files 3)
  else()
    set(pch_min_files 10)
  endif()
  set(test_pch_of_EXECUTABLE "")  # the test target whose header the others reuse
  set(test_pch_of_LIBRARY "")
  _dvr_targets_below(${CMAKE_SOURCE_DIR} targets)
  # A precompiled header serves only compilations that define what it was
  # compiled with: the header each kind of test target shares comes from a
  # target that defines nothing of its own.
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(folder ${target} SOURCE_DIR)
    get_target_property(excluded ${target} EXCLUDE_FROM_ALL)
    get_target_property(definitions ${target} COMPILE_DEFINITIONS)
    get_target_property(libs ${target} LINK_LIBRARIES)
    if(excluded OR definitions OR NOT libs MATCHES "GTest::|dvr_test_main"
       OR NOT (folder MATCHES "/tests(/|$)" OR target STREQUAL "dvr_test_main"))
      continue()
    endif()
    set(kind LIBRARY)
    if(type STREQUAL "EXECUTABLE")
      set(kind EXECUTABLE)
    elseif(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    if(NOT test_pch_of_${kind})
      set(test_pch_of_${kind} ${target})
    endif()
  endforeach()
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(folder ${target} SOURCE_DIR)
    set(test_code OFF)
    if(folder MATCHES "/tests(/|$)" OR target STREQUAL "dvr_test_main")
      set(test_code ON)
      target_compile_options(${target} PRIVATE ${DVR_TEST_CODE_FLAGS})
    endif()
    if(folder MATCHES "/bench(/|$)" AND DVR_BENCH_CODE_FLAGS)
      target_compile_options(${target} PRIVATE ${DVR_BENCH_CODE_FLAGS})
    endif()

    # Its C and C++ files (what a unity batch takes) and its C++ files (what
    # a precompiled header serves).
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.(c|cc|cpp|cxx)$")
    list(LENGTH sources count)
    list(FILTER sources EXCLUDE REGEX "\\.c$")
    list(LENGTH sources cxx_count)
    if(DVR_UNITY_CODE AND NOT test_code AND count GREATER 1)
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${DVR_UNITY_CODE_BATCH_SIZE})
    elseif(DVR_UNITY_TESTS AND test_code AND count GREATER 1 AND type MATCHES "LIBRARY$")
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${DVR_UNITY_BATCH_SIZE})
    endif()

    get_target_property(excluded ${target} EXCLUDE_FROM_ALL)
    if(DVR_PCH STREQUAL "OFF" OR excluded)
      continue()
    endif()
    get_target_property(libs ${target} LINK_LIBRARIES)
    if(test_code AND libs MATCHES "GTest::|dvr_test_main")
      set(kind LIBRARY)
      if(type STREQUAL "EXECUTABLE")
        set(kind EXECUTABLE)
      endif()
      if(target STREQUAL test_pch_of_${kind} OR NOT test_pch_of_${kind})
        _dvr_precompile(${target} ${DVR_PCH_TEST_HEADERS} ${DVR_PCH_STD_HEADERS})
      else()
        target_precompile_headers(${target} REUSE_FROM ${test_pch_of_${kind}})
      endif()
    elseif(DVR_PCH STREQUAL "ALL")
      get_target_property(unity ${target} UNITY_BUILD)
      if(NOT unity AND cxx_count GREATER_EQUAL pch_min_files)
        _dvr_precompile(${target} ${DVR_PCH_STD_HEADERS})
      endif()
    endif()
  endforeach()
endfunction()

# Gives <target> a precompiled header of the given headers, for its C++ files.
function(_dvr_precompile target)
  set(headers ${ARGN})
  list(TRANSFORM headers PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
  list(TRANSFORM headers APPEND ">")
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# Sets <out_var> to every target defined in <dir> and the folders below it.
function(_dvr_targets_below dir out_var)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    _dvr_targets_below(${subdir} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out_var} ${targets} PARENT_SCOPE)
endfunction()
