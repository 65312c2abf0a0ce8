# What the Linux and the Windows test builds share: GoogleTest, the test
# support library (tests/testkit.cmake) and zorvane_tests, holding the unit
# tests beside the sources, the test support's own and the fault enumeration
# over the in-memory host. tests/sources.cmake and tests/windows.cmake add
# what each system runs besides.

# Cross compiled, GoogleTest is built here from Debian's sources
# (/usr/src/googletest), since find_package(GTest) would find only this
# machine's libraries.
if(CMAKE_CROSSCOMPILING)
  set(ZORVANE_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's sources, built with the project when cross compiling")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${ZORVANE_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
else()
  find_package(GTest REQUIRED)
endif()

# The test code's own compile options, after the build type's: the dev, asan
# and windows presets give -Og, which builds the test files and the test
# support in about half the time of -O2. The product (zorvane_core, zorvane)
# keeps the build type's optimisation; a plain build keeps it for the tests too.
set(ZORVANE_TEST_COMPILE_OPTIONS "" CACHE STRING "Compile options for the test files and the test support only (a list)")

include(tests/testkit.cmake)

list(APPEND ZORVANE_TEST_SOURCES
  tests/support/fake_host_test.cc
  tests/reliability_fault_test.cc
)

# GCC 12 at -O3 (Release) warns falsely inside libstdc++ in these tests:
# -Wrestrict in std::string's operator+ ("F" + std::to_string(i); GCC bug
# 105651) and -Warray-bounds / -Wstringop-overread in std::vector::insert of
# bytes (GCC bug 107852). Silenced for that compiler (MinGW's too) and these
# files only.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  set_source_files_properties(src/stats/area_scan_test.cc src/stats/history_index_test.cc
    src/stats/ranking_test.cc src/dos/link_trust_test.cc tests/diagnostics_e2e_test.cc tests/system_limits_e2e_test.cc
    tests/tools/html_board.cc
    PROPERTIES COMPILE_OPTIONS -Wno-restrict)
  set_source_files_properties(src/driver/config_test.cc PROPERTIES COMPILE_OPTIONS "-Wno-array-bounds;-Wno-stringop-overread")
  # And -Wmaybe-uninitialized inside <regex>'s std::function under the sanitizers.
  set_source_files_properties(tests/example_board_e2e_test.cc PROPERTIES COMPILE_OPTIONS -Wno-maybe-uninitialized)
  # With the precompiled header (below) GCC 12 at -O3 inlines differently in
  # these files and warns falsely in std::string's operator+ once more
  # (-Wstringop-overflow, -Warray-bounds): they are compiled without it.
  set_source_files_properties(src/stats/area_scan_test.cc src/stats/history_index_test.cc src/stats/ranking_test.cc
    src/dos/link_trust_test.cc src/driver/dosbox_conf_test.cc tests/diagnostics_e2e_test.cc
    tests/system_limits_e2e_test.cc
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endif()

add_executable(zorvane_tests ${ZORVANE_TEST_SOURCES})
target_link_libraries(zorvane_tests PRIVATE zorvane_testkit zorvane_warnings GTest::gtest GTest::gtest_main)
target_compile_definitions(zorvane_tests PRIVATE ZORVANE_BINARY="$<TARGET_FILE:zorvane>")
add_dependencies(zorvane_tests zorvane)
target_compile_options(zorvane_tests PRIVATE ${ZORVANE_TEST_COMPILE_OPTIONS})
# GoogleTest's header (and the heaviest standard headers the tests use)
# parsed once for all the test files, not once for each: a precompiled
# header. Most of a small test file's compile time went there.
target_precompile_headers(zorvane_tests PRIVATE <gtest/gtest.h> <string> <vector> <filesystem> <thread> <chrono>)
