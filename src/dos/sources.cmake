list(APPEND ZORVANE_SOURCES
  src/dos/board_lock.cc
  src/dos/console.cc
  src/dos/dir_search.cc
  src/dos/dos_file.cc
  src/dos/host_error.cc
  src/dos/link_trust.cc
  src/dos/path_resolver.cc
  src/dos/printer.cc
  src/dos/pending_file.cc
  src/dos/publisher.cc
  src/dos/text_file.cc
)
list(APPEND ZORVANE_TEST_SOURCES
  src/dos/board_lock_test.cc
  src/dos/dir_search_test.cc
  src/dos/dos_file_test.cc
  src/dos/link_trust_test.cc
  src/dos/path_resolver_test.cc
  src/dos/printer_test.cc
  src/dos/publisher_test.cc
)
