list(APPEND ZORVANE_SOURCES
  src/driver/config.cc
  src/driver/dosbox_conf.cc
  src/driver/options.cc
  src/driver/run.cc
  src/driver/sinks.cc
)
list(APPEND ZORVANE_TEST_SOURCES
  src/driver/config_test.cc
  src/driver/dosbox_conf_test.cc
  src/driver/options_test.cc
  src/driver/run_test.cc
)
