# The benchmark's tools (bench/run.sh): the synthetic board generator, built
# on the test support library, and a timer of one run. In the top-level
# build directory, where bench/run.sh and scripts look for them.
add_executable(make_bench_board bench/make_bench_board.cc)
target_link_libraries(make_bench_board PRIVATE zorvane_testkit zorvane_warnings)
add_executable(bench_measure bench/measure.cc)
target_link_libraries(bench_measure PRIVATE zorvane_warnings)
