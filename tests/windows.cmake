# The Windows build's tests: the unit tests beside the sources and those of
# the test support, as one zorvane_tests.exe, run under wine64 when cross
# compiled. GoogleTest is built here from Debian's sources (/usr/src/googletest),
# since find_package(GTest) would find only the Linux libraries. The
# end-to-end tests (tests/*_e2e_test.cc) are not built here: the Linux test
# binary runs them against zorvane.exe.
if(CMAKE_CROSSCOMPILING)
  set(ZORVANE_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's sources, built with the project when cross compiling")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${ZORVANE_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
else()
  find_package(GTest REQUIRED)
endif()

include(tests/testkit.cmake)

# The unit tests of the layers, the test support's own, and the fault
# enumeration over the in-memory host.
list(APPEND ZORVANE_TEST_SOURCES
  tests/support/fake_host_test.cc
  tests/reliability_fault_test.cc
)
# The same false warnings of GCC 12 inside libstdc++ as in the Linux build (tests/sources.cmake).
set_source_files_properties(src/stats/area_scan_test.cc src/stats/history_index_test.cc
  src/stats/ranking_test.cc PROPERTIES COMPILE_OPTIONS -Wno-restrict)
set_source_files_properties(src/driver/config_test.cc PROPERTIES COMPILE_OPTIONS "-Wno-array-bounds;-Wno-stringop-overread")

add_executable(zorvane_tests ${ZORVANE_TEST_SOURCES})
target_link_libraries(zorvane_tests PRIVATE zorvane_testkit zorvane_warnings GTest::gtest GTest::gtest_main)
target_compile_definitions(zorvane_tests PRIVATE ZORVANE_BINARY="$<TARGET_FILE:zorvane>")
add_dependencies(zorvane_tests zorvane)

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
