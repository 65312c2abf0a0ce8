#!/usr/bin/env bash
# Installs what the tests need when it is missing (scripts/setup.sh), then
# builds and runs the whole test suite: the developer build and the
# sanitizer build (both with warnings as errors, from CMakePresets.json),
# then the plain Release build exactly as a user types it, tests included;
# then the Windows build (MinGW-w64): its unit tests and its zip, and the
# end-to-end tests and the example board's job against zorvane.exe under
# Wine; then each fuzz harness briefly. Fails when any build or test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
# Why each skipped test of the last ctest run in build dir $1 was skipped
# (ctest's summary shows "***Skipped" and no reason; GoogleTest logged it).
show_skip_reasons() {
  local log=$1/Testing/Temporary/LastTest.log
  [[ -f $log ]] || return 0
  awk '/^\[ RUN      \]/ {name = $4}
       / Skipped$/ {getline why; print "skipped: " name ": " why}' "$log"
}
for preset in dev asan; do
  echo "== preset $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
  show_skip_reasons "build-$preset"
done
echo "== plain Release build: cmake -S . -B build -DCMAKE_BUILD_TYPE=Release && cmake --build build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
# Warnings are not errors in this build, but it must have none: a compiler
# warning that shows only at -O3 would otherwise go unseen.
cmake --build build -j "$jobs" 2>&1 | tee build/build.log
if grep -q "warning:" build/build.log; then
  echo "the plain Release build has warnings (see above)"
  exit 1
fi
ctest --test-dir build --output-on-failure -j "$jobs"
show_skip_reasons build
echo "== Windows build: cmake --preset windows && cmake --build --preset windows"
if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  echo "skipped: no MinGW-w64 (scripts/setup.sh installs g++-mingw-w64-x86-64-posix as root)"
elif ! { [[ -x /usr/lib/wine/wine64 ]] || command -v wine64 >/dev/null; }; then
  echo "skipped: no wine64 to run it (scripts/setup.sh installs it as root)"
else
  cmake --preset windows >/dev/null
  cmake --build --preset windows -j "$jobs"
  # One private Wine prefix for every Windows run here, made once (about 5 s)
  # before the tests start; tests/wine_e2e.sh keeps its wineserver up.
  wine_work=$PWD/build-windows/wine
  mkdir -p "$wine_work"
  export WINEPREFIX=$wine_work/wine-prefix WINEDEBUG=-all
  wine=/usr/lib/wine/wine64
  [[ -x $wine ]] || wine=$(command -v wine64)
  [[ -f $WINEPREFIX/system.reg ]] || "$wine" winepath -w / >/dev/null 2>&1
  ctest --preset windows -j "$jobs"
  echo "== end-to-end tests against zorvane.exe under Wine"
  tests/wine_e2e.sh build-dev/zorvane_tests build-dev/zorvane_wine_launcher build-windows/zorvane.exe "$wine_work"
  echo "== the example board's job: the Linux and the Windows build give the same bytes"
  tests/wine_example_test.sh build-dev/zorvane build-windows/zorvane.exe "$wine_work"
fi
echo "== fuzz harnesses, briefly (fuzz/run.sh long runs them for long)"
fuzz/run.sh short
echo "== all tests passed"
