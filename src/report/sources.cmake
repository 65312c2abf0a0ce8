list(APPEND ZORVANE_SOURCES
  src/report/ansi_report.cc
  src/report/output.cc
  src/report/report_layout.cc
  src/report/text_report.cc
)
list(APPEND ZORVANE_TEST_SOURCES
  src/report/ansi_report_test.cc
  src/report/output_test.cc
  src/report/report_layout_test.cc
)
