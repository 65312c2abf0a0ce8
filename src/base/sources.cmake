list(APPEND ZORVANE_SOURCES
  src/base/config_record.cc
  src/base/cp437.cc
  src/base/dates.cc
  src/base/dos_error.cc
  src/base/run_end.cc
  src/base/sites.cc
  src/base/text_helpers.cc
)
list(APPEND ZORVANE_TEST_SOURCES
  src/base/counters_test.cc
  src/base/cp437_test.cc
  src/base/text_helpers_test.cc
)
