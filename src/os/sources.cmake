list(APPEND ZORVANE_SOURCES
  src/os/host.cc
  src/os/host_paths.cc
  src/os/system_host.cc
  src/os/temporaries.cc
)
list(APPEND ZORVANE_TEST_SOURCES
  src/os/host_paths_test.cc
  src/os/system_host_test.cc
)
# The host: the real machine's calls and its path rules, one file of each
# per operating system.
if(WIN32)
  list(APPEND ZORVANE_SOURCES src/os/console_windows.cc src/os/host_paths_windows.cc src/os/windows_host.cc src/os/windows_links.cc)
  list(APPEND ZORVANE_SYSTEM_LIBRARIES winspool)
  list(APPEND ZORVANE_TEST_SOURCES src/os/windows_host_test.cc)
else()
  list(APPEND ZORVANE_SOURCES src/os/console_posix.cc src/os/host_paths_posix.cc src/os/posix_folders.cc src/os/posix_host.cc)
endif()
