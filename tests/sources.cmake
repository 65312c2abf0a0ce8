# Shared test support, also used by the example-board and benchmark generators.
add_library(zorvane_testkit STATIC
  tests/support/board.cc
  tests/support/testkit.cc
)
target_include_directories(zorvane_testkit PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_link_libraries(zorvane_testkit PUBLIC zorvane_core)
target_compile_definitions(zorvane_testkit PRIVATE ZORVANE_BINARY="$<TARGET_FILE:zorvane>")

list(APPEND ZORVANE_TEST_SOURCES
  tests/banner_e2e_test.cc
  tests/damaged_inputs_e2e_test.cc
  tests/reliability_fault_test.cc
  tests/support/fault_board.cc
  tests/history_e2e_test.cc
  tests/config_e2e_test.cc
  tests/discovery_e2e_test.cc
  tests/example_board_e2e_test.cc
  tests/options_e2e_test.cc
)

# A tiny board for the shell-script tests of the installed package and the
# printing system (tests/package_test.sh, tests/cups_printer_test.sh).
add_executable(zorvane_tiny_board tests/tools/tiny_board.cc)
target_link_libraries(zorvane_tiny_board PRIVATE zorvane_testkit)

# The manual page: renders without warnings, and lists every location code.
set_source_files_properties(tests/manpage_sites_test.cc PROPERTIES
  COMPILE_DEFINITIONS ZORVANE_MAN_PAGE="${CMAKE_CURRENT_SOURCE_DIR}/man/zorvane.1")
list(APPEND ZORVANE_TEST_SOURCES tests/manpage_sites_test.cc)
add_test(NAME manpage_lint
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/manpage_lint.sh ${CMAKE_CURRENT_SOURCE_DIR}/man/zorvane.1)
set_tests_properties(manpage_lint PROPERTIES SKIP_RETURN_CODE 77)

# The example board test compares example/ with a fresh run of its generator.
set_source_files_properties(tests/example_board_e2e_test.cc PROPERTIES COMPILE_DEFINITIONS
  "ZORVANE_SOURCE_DIR=\"${CMAKE_CURRENT_SOURCE_DIR}\";ZORVANE_EXAMPLE_GENERATOR=\"$<TARGET_FILE:make_example_board>\"")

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
