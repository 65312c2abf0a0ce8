# Test support: the in-memory host, the fault-injecting host, the board
# builders and the test kit. Only tests and the tools built on them link
# it; the product never does. For the Linux and the Windows test builds.
add_library(zorvane_testkit STATIC
  tests/support/board.cc
  tests/support/fake_host.cc
  tests/support/fault_board.cc
  tests/support/fault_host.cc
  tests/support/history_board.cc
  tests/support/testkit.cc
)
target_include_directories(zorvane_testkit PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_link_libraries(zorvane_testkit PUBLIC zorvane_core PRIVATE zorvane_warnings)
target_compile_options(zorvane_testkit PRIVATE ${ZORVANE_TEST_COMPILE_OPTIONS})
target_compile_definitions(zorvane_testkit PRIVATE ZORVANE_BINARY="$<TARGET_FILE:zorvane>")
