# The Linux build's tests, beside those both builds share
# (tests/unit_tests.cmake): the end-to-end tests, which run the real binary
# and join the unit tests in zorvane_tests, the script tests, and the tools
# built on the test support.
target_sources(zorvane_tests PRIVATE
  tests/area_names_e2e_test.cc
  tests/banner_e2e_test.cc
  tests/bulletins_e2e_test.cc
  tests/config_e2e_test.cc
  tests/damaged_inputs_e2e_test.cc
  tests/diagnostics_e2e_test.cc
  tests/discovery_e2e_test.cc
  tests/example_board_e2e_test.cc
  tests/first_week_e2e_test.cc
  tests/folder_links_e2e_test.cc
  tests/history_concurrency_e2e_test.cc
  tests/history_e2e_test.cc
  tests/manpage_sites_test.cc
  tests/options_e2e_test.cc
  tests/system_limits_e2e_test.cc
  tests/untrusted_board_e2e_test.cc
)
# Each test case a test of its own for ctest, so that they run in parallel.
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

# The ANSI report files (--ansi=) read back by a real terminal, tmux
# (skipped without tmux).
add_test(NAME ansi_terminal
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/ansi_terminal_test.sh $<TARGET_FILE:zorvane> $<TARGET_FILE:zorvane_tiny_board>)
set_tests_properties(ansi_terminal PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)

# The JSON document (--json=) of the example board and of a board of hostile
# texts against the shipped schema, and mutated documents refused by it
# (skipped without Debian's python3-jsonschema).
add_test(NAME json_schema
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/json_report_test.py $<TARGET_FILE:zorvane> ${CMAKE_CURRENT_SOURCE_DIR})
set_tests_properties(json_schema PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)

# Runs the Windows build under Wine in place of the Linux binary
# (ZORVANE_TEST_BINARY), for the end-to-end tests (tests/wine_e2e.sh).
add_executable(zorvane_wine_launcher tests/tools/wine_launcher.cc)
target_link_libraries(zorvane_wine_launcher PRIVATE zorvane_warnings)

# The web page (--html=) in a real browser: its DOM against the text report
# of the same run, its charts, the board's markup kept as text, and nothing
# wider than a phone (skipped without chromium-headless-shell or chromium).
add_executable(zorvane_html_board tests/tools/html_board.cc)
target_link_libraries(zorvane_html_board PRIVATE zorvane_testkit zorvane_warnings)
add_test(NAME html_browser
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/html_browser_test.py $<TARGET_FILE:zorvane> $<TARGET_FILE:zorvane_html_board>)
set_tests_properties(html_browser PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
