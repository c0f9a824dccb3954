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

# dvr_test(<name> SOURCES ... [LIBS ...] [LABELS ...])
# One GoogleTest executable, run as one ctest test. In a thread-sanitizer build
# only tests labelled "concurrency" are registered.
function(dvr_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT DVR_TESTS)
    return()
  endif()
  if(DVR_TSAN AND NOT "concurrency" IN_LIST ARG_LABELS)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/include ${CMAKE_SOURCE_DIR})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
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
