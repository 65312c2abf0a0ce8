# Shared test support, also used by the example-board and benchmark generators.
add_library(zorvane_testkit STATIC
  tests/support/board.cc
  tests/support/testkit.cc
)
target_include_directories(zorvane_testkit PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_link_libraries(zorvane_testkit PUBLIC zorvane_core)
target_compile_definitions(zorvane_testkit PRIVATE ZORVANE_BINARY="$<TARGET_FILE:zorvane>")

list(APPEND ZORVANE_TEST_SOURCES
  tests/banner_e2e_test.cc
)
