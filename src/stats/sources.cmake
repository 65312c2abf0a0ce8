list(APPEND ZORVANE_SOURCES
  src/stats/area_scan.cc
  src/stats/dir_file.cc
  src/stats/history.cc
  src/stats/history_index.cc
  src/stats/history_lookup.cc
  src/stats/ranking.cc
)
list(APPEND ZORVANE_TEST_SOURCES
  src/stats/area_scan_test.cc
  src/stats/dir_file_test.cc
  src/stats/history_index_test.cc
  src/stats/history_test.cc
  src/stats/ranking_test.cc
)
