list(APPEND ZORVANE_SOURCES
  src/platform/console.cc
  src/platform/dir_search.cc
  src/platform/dos_error.cc
  src/platform/dos_file.cc
  src/platform/fake_host.cc
  src/platform/fault_host.cc
  src/platform/path_resolver.cc
  src/platform/posix_host.cc
  src/platform/printer.cc
  src/platform/run_end.cc
  src/platform/sites.cc
  src/platform/text_file.cc
)
list(APPEND ZORVANE_TEST_SOURCES
  src/platform/path_resolver_test.cc
  src/platform/dos_file_test.cc
  src/platform/printer_test.cc
  src/platform/dir_search_test.cc
  src/platform/fake_host_test.cc
)
