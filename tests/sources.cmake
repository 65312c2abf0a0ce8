# The test support library (tests/testkit.cmake), the unit and end-to-end
# tests, and the tools built on the test support.
include(tests/testkit.cmake)

list(APPEND ZORVANE_TEST_SOURCES
  tests/support/fake_host_test.cc
  tests/area_names_e2e_test.cc
  tests/banner_e2e_test.cc
  tests/bulletins_e2e_test.cc
  tests/config_e2e_test.cc
  tests/damaged_inputs_e2e_test.cc
  tests/diagnostics_e2e_test.cc
  tests/discovery_e2e_test.cc
  tests/example_board_e2e_test.cc
  tests/history_concurrency_e2e_test.cc
  tests/history_e2e_test.cc
  tests/manpage_sites_test.cc
  tests/options_e2e_test.cc
  tests/reliability_fault_test.cc
  tests/system_limits_e2e_test.cc
)

# GCC 12 at -O3 (Release) warns falsely inside libstdc++ in these tests:
# -Wrestrict in std::string's operator+ ("F" + std::to_string(i); GCC bug
# 105651) and -Warray-bounds / -Wstringop-overread in std::vector::insert of
# bytes (GCC bug 107852). Silenced for that compiler and these files only.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  set_source_files_properties(src/stats/area_scan_test.cc src/stats/history_index_test.cc
    src/stats/ranking_test.cc tests/diagnostics_e2e_test.cc PROPERTIES COMPILE_OPTIONS -Wno-restrict)
  set_source_files_properties(src/driver/config_test.cc PROPERTIES COMPILE_OPTIONS "-Wno-array-bounds;-Wno-stringop-overread")
endif()

add_executable(zorvane_tests ${ZORVANE_TEST_SOURCES})
target_link_libraries(zorvane_tests PRIVATE zorvane_testkit zorvane_warnings GTest::gtest GTest::gtest_main)
target_compile_definitions(zorvane_tests PRIVATE ZORVANE_BINARY="$<TARGET_FILE:zorvane>")
add_dependencies(zorvane_tests zorvane)
include(GoogleTest)
gtest_discover_tests(zorvane_tests DISCOVERY_TIMEOUT 60)

# The manual page: lists every location code, and renders without warnings.
set_source_files_properties(tests/manpage_sites_test.cc PROPERTIES
  COMPILE_DEFINITIONS ZORVANE_MAN_PAGE="${CMAKE_CURRENT_SOURCE_DIR}/man/zorvane.1")
add_test(NAME manpage_lint
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/manpage_lint.sh ${CMAKE_CURRENT_SOURCE_DIR}/man/zorvane.1)
set_tests_properties(manpage_lint PROPERTIES SKIP_RETURN_CODE 77)

# Include directions between the layers of src/.
add_test(NAME include_layers COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/check_layers.sh ${CMAKE_CURRENT_SOURCE_DIR})

# The example board in example/ is made by this generator and compared with
# a fresh run of it.
add_executable(make_example_board tools/make_example_board.cc)
target_link_libraries(make_example_board PRIVATE zorvane_testkit zorvane_warnings)
add_dependencies(zorvane_tests make_example_board)
set_source_files_properties(tests/diagnostics_e2e_test.cc PROPERTIES COMPILE_DEFINITIONS
  "ZORVANE_SOURCE_DIR=\"${CMAKE_CURRENT_SOURCE_DIR}\"")
set_source_files_properties(tests/example_board_e2e_test.cc PROPERTIES COMPILE_DEFINITIONS
  "ZORVANE_SOURCE_DIR=\"${CMAKE_CURRENT_SOURCE_DIR}\";ZORVANE_EXAMPLE_GENERATOR=\"$<TARGET_FILE:make_example_board>\"")

# A tiny board for the shell-script tests of the installed package, the
# printing system and DOSBox.
add_executable(zorvane_tiny_board tests/tools/tiny_board.cc)
target_link_libraries(zorvane_tiny_board PRIVATE zorvane_testkit zorvane_warnings)

# The Debian package: built from this build tree, checked, unpacked and run.
# Only in the plain build: a sanitized binary is not what gets packaged.
if(NOT ZORVANE_SANITIZE)
  add_test(NAME package_deb
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/package_test.sh ${CMAKE_BINARY_DIR} $<TARGET_FILE:zorvane_tiny_board>)
  set_tests_properties(package_deb PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()

# -p through a real CUPS server on loopback (root only; skipped otherwise).
add_test(NAME cups_printer
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/cups_printer_test.sh $<TARGET_FILE:zorvane> $<TARGET_FILE:zorvane_tiny_board>)
set_tests_properties(cups_printer PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 1200)

# A board shared with a real, headless DOSBox through one configuration
# file (skipped without dosbox).
add_test(NAME dosbox_board
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/dosbox_test.sh $<TARGET_FILE:zorvane> $<TARGET_FILE:zorvane_tiny_board>)
set_tests_properties(dosbox_board PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)

# Benchmark tools (bench/run.sh): the synthetic board generator and a timer.
add_executable(make_bench_board bench/make_bench_board.cc)
target_link_libraries(make_bench_board PRIVATE zorvane_testkit zorvane_warnings)
add_executable(bench_measure bench/measure.cc)
target_link_libraries(bench_measure PRIVATE zorvane_warnings)

# Runs the Windows build under Wine in place of the Linux binary
# (ZORVANE_TEST_BINARY), for the end-to-end tests (tests/wine_e2e.sh).
add_executable(zorvane_wine_launcher tests/tools/wine_launcher.cc)
target_link_libraries(zorvane_wine_launcher PRIVATE zorvane_warnings)
