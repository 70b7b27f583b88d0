# Build helpers shared by every folder.
#
# Test names begin with the folder, dots for slashes ("engine.io.Archive.RoundTrip"), so that
# `ctest -R '^engine\.io'` runs one folder's tests.

# Adds every direct sub-folder of DIR that has a CMakeLists.txt, depth first through
# folders that have none (games/, table/).
function(collection_add_tree dir)
  if(NOT IS_DIRECTORY ${dir})
    return()
  endif()
  if(EXISTS ${dir}/CMakeLists.txt AND NOT dir STREQUAL CMAKE_SOURCE_DIR)
    add_subdirectory(${dir})
    return()
  endif()
  file(GLOB children LIST_DIRECTORIES true ${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND NOT child MATCHES "/(tests|bench|fuzz)$")
      collection_add_tree(${child})
    endif()
  endforeach()
endfunction()

# The dotted prefix of the current folder: platform/kernel -> platform.kernel
function(collection_prefix out)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/tests$" "" rel "${rel}")
  string(REPLACE "/" "." dotted "${rel}")
  set(${out} ${dotted} PARENT_SCOPE)
endfunction()

# collection_library(NAME src...): the folder's static library; the repository root is the
# include root, so code includes "platform/kernel/kernel.h".
function(collection_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
endfunction()

# The entry of every test program (a temporary folder of its own per test process) and the shell
# run its tests start programs with.
add_library(collection_test_main STATIC ${CMAKE_CURRENT_LIST_DIR}/test_main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/test_run.cpp)
target_include_directories(collection_test_main PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(collection_test_main PUBLIC GTest::gtest)
# Test sources are mostly parsing of the test framework's macros and run briefly: unoptimised with
# line tables they compile in less than half the time (the code under test keeps its flags), and the
# framework's header is parsed once here and reused by every test program.
set(COLLECTION_TEST_OPTIONS -O0 -g1 -Winvalid-pch)
target_compile_options(collection_test_main PRIVATE ${COLLECTION_TEST_OPTIONS})
target_precompile_headers(collection_test_main PRIVATE <gtest/gtest.h>)

# A test program's time limit: the sanitizer build runs the headless module tests two to three times
# slower, so it allows three times as long.
set(COLLECTION_TEST_TIMEOUT 120)
if(COLLECTION_SANITIZE)
  set(COLLECTION_TEST_TIMEOUT 360)
endif()

# collection_test(NAME [SERIAL] SOURCES src... LIBS lib...): a GoogleTest executable whose tests are
# registered with the folder prefix. SERIAL: tests that follow real time (a window, a sound device)
# run alone, so the load of the tests beside them cannot make them late.
function(collection_test name)
  cmake_parse_arguments(T "SERIAL" "" "SOURCES;LIBS" ${ARGN})
  set(serial FALSE)
  if(T_SERIAL)
    set(serial TRUE)
  endif()
  collection_prefix(prefix)
  add_executable(${name} ${T_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${T_LIBS} collection_test_main GTest::gtest)
  target_compile_options(${name} PRIVATE ${COLLECTION_TEST_OPTIONS})
  target_precompile_headers(${name} REUSE_FROM collection_test_main)
  gtest_discover_tests(${name} TEST_PREFIX "${prefix}." DISCOVERY_MODE PRE_TEST
                       WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                       PROPERTIES TIMEOUT ${COLLECTION_TEST_TIMEOUT} RUN_SERIAL ${serial})
endfunction()

# collection_benchmark(NAME SOURCES src... LIBS lib...): a Google Benchmark executable; it is
# built with everything but run by hand (scripts/bench), never by CTest.
function(collection_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  # A sanitizer build is for the tests: timings under it mean nothing, so it skips the benchmarks.
  if(COLLECTION_SANITIZE)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
endfunction()

# collection_fuzzer(NAME SOURCES src... LIBS lib... [SEEDS dir]): a libFuzzer target
# (LLVMFuzzerTestOneInput). Inputs that once failed are kept in regressions/NAME/ beside the
# CMakeLists.txt that calls this. In a clang build with COLLECTION_FUZZ every object is instrumented
# and the target is a real fuzzer, listed in fuzzers.txt ("name seeds regressions", "-" for no seeds)
# for scripts/fuzz; otherwise it is linked with a replay driver and CTest runs it over its seeds
# (PREFIX.fuzz.NAME) and its regression inputs (PREFIX.fuzz.NAME.regressions), so every build
# checks they still pass.
function(collection_fuzzer name)
  cmake_parse_arguments(F "" "SEEDS" "SOURCES;LIBS" ${ARGN})
  collection_prefix(prefix)
  set(regressions ${CMAKE_CURRENT_SOURCE_DIR}/regressions/${name})
  add_executable(${name} ${F_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  if(COLLECTION_FUZZ)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set(seeds -)
    if(F_SEEDS)
      set(seeds ${F_SEEDS})
    endif()
    file(APPEND ${CMAKE_BINARY_DIR}/fuzzers.txt "${name} ${seeds} ${regressions}\n")
  else()
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/fuzz_replay.cpp)
    if(F_SEEDS)
      add_test(NAME ${prefix}.fuzz.${name} COMMAND ${name} ${F_SEEDS})
    endif()
    if(EXISTS ${regressions})
      # A target folder added beside it later is picked up when the build next runs.
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/regressions)
      add_test(NAME ${prefix}.fuzz.${name}.regressions COMMAND ${name} ${regressions})
    endif()
  endif()
endfunction()

# collection_module(TARGET MODULE_PATH path): installs a deliverable executable into the demo disc
# tree at the module path a hand-over names (relative to PSP_GAME/USRDIR), e.g.
# collection_module(darts MODULE_PATH darts/src/darts.qmx.prx).
set(COLLECTION_DISC ${CMAKE_BINARY_DIR}/disc)
function(collection_module target)
  cmake_parse_arguments(M "" "MODULE_PATH" "" ${ARGN})
  set(dest ${COLLECTION_DISC}/PSP_GAME/USRDIR/${M_MODULE_PATH})
  set_property(GLOBAL APPEND PROPERTY COLLECTION_MODULE_PATHS ${M_MODULE_PATH})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${COLLECTION_DISC}/PSP_GAME/USRDIR
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${target}> ${dest}
    VERBATIM)
endfunction()
