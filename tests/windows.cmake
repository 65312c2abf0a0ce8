# The Windows build's tests, beside those both builds share
# (tests/unit_tests.cmake): zorvane_tests.exe run under wine64 when cross
# compiled, and the spooler and Ctrl-C tests. The end-to-end tests
# (tests/*_e2e_test.cc) are not built here: the Linux test binary runs them
# against zorvane.exe (tests/wine_e2e.sh).

# Run as one test: discovering each test under Wine would start Wine once
# per test. A private Wine prefix, so that the tests never touch the user's.
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(STATUS "wine64 not found: zorvane_tests.exe is built but not run by ctest")
else()
  set(ZORVANE_WINEPREFIX /tmp/zorvane-wineprefix-${CMAKE_PROJECT_NAME}-windows CACHE PATH "Wine prefix for running the Windows tests")
  add_test(NAME windows_unit_tests COMMAND zorvane_tests)
  set_tests_properties(windows_unit_tests PROPERTIES
    ENVIRONMENT "WINEPREFIX=${ZORVANE_WINEPREFIX};WINEDEBUG=-all"
    TIMEOUT 900)
endif()

# -p through the Windows spooler (under Wine, into a private CUPS server on
# loopback; root only, skipped otherwise).
if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
  add_test(NAME windows_spooler
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/windows_spooler_test.sh $<TARGET_FILE:zorvane> ${CMAKE_CURRENT_SOURCE_DIR})
  set_tests_properties(windows_spooler PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)

  # Ctrl-C while a history run waits for a lock another run holds.
  add_executable(windows_lock_holder tests/tools/windows_lock_holder.cc)
  target_link_libraries(windows_lock_holder PRIVATE zorvane_core zorvane_warnings)
  add_test(NAME windows_break_key
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/windows_break_test.sh $<TARGET_FILE:zorvane>
      $<TARGET_FILE:windows_lock_holder> ${CMAKE_CURRENT_SOURCE_DIR})
  set_tests_properties(windows_break_key PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()
