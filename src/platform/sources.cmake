list(APPEND ZORVANE_SOURCES
  src/platform/console.cc
  src/platform/dir_search.cc
  src/platform/dos_file.cc
  src/platform/dosbox_conf.cc
  src/platform/host.cc
  src/platform/host_error.cc
  src/platform/path_resolver.cc
  src/platform/printer.cc
  src/platform/text_file.cc
)
# The host: the real machine's calls, one file pair per operating system.
if(WIN32)
  list(APPEND ZORVANE_SOURCES src/platform/console_windows.cc src/platform/windows_host.cc)
  list(APPEND ZORVANE_SYSTEM_LIBRARIES winspool)
else()
  list(APPEND ZORVANE_SOURCES src/platform/console_posix.cc src/platform/posix_host.cc)
endif()
list(APPEND ZORVANE_TEST_SOURCES
  src/platform/dir_search_test.cc
  src/platform/dos_file_test.cc
  src/platform/dosbox_conf_test.cc
  src/platform/path_resolver_test.cc
  src/platform/printer_test.cc
)
if(WIN32)
  list(APPEND ZORVANE_TEST_SOURCES src/platform/windows_host_test.cc)
endif()
