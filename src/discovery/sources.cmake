list(APPEND ZORVANE_SOURCES
  src/discovery/definitions.cc
  src/discovery/direct/direct.cc
  src/discovery/system_paths.cc
)
list(APPEND ZORVANE_TEST_SOURCES
  src/discovery/direct/direct_test.cc
  src/discovery/system_paths_test.cc
)
