list(APPEND ZORVANE_SOURCES
  src/report/ansi_report.cc
  src/report/html_report.cc
  src/report/json_report.cc
  src/report/output.cc
  src/report/report_files.cc
  src/report/report_layout.cc
  src/report/text_report.cc
)
list(APPEND ZORVANE_TEST_SOURCES
  src/report/ansi_report_test.cc
  src/report/html_report_test.cc
  src/report/json_report_test.cc
  src/report/output_test.cc
  src/report/report_layout_test.cc
)
# The JSON document's values are written with nlohmann/json.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/nlohmann_json.cmake)
list(APPEND ZORVANE_SYSTEM_LIBRARIES zorvane_nlohmann_json)
