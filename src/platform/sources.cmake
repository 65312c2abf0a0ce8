list(APPEND ZORVANE_SOURCES
  src/platform/console.cc
  src/platform/dir_search.cc
  src/platform/dos_file.cc
  src/platform/dosbox_conf.cc
  src/platform/host_error.cc
  src/platform/path_resolver.cc
  src/platform/posix_host.cc
  src/platform/printer.cc
  src/platform/text_file.cc
)
list(APPEND ZORVANE_TEST_SOURCES
  src/platform/dir_search_test.cc
  src/platform/dos_file_test.cc
  src/platform/dosbox_conf_test.cc
  src/platform/path_resolver_test.cc
  src/platform/printer_test.cc
)
