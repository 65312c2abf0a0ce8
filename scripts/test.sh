#!/usr/bin/env bash
# Installs what the tests need when it is missing (scripts/setup.sh), then
# builds and runs the whole test suite: the developer build and the
# sanitizer build (both with warnings as errors, from CMakePresets.json),
# then the plain Release build exactly as a user types it, tests included;
# then each fuzz harness briefly. Fails when any build or test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
for preset in dev asan; do
  echo "== preset $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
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
echo "== fuzz harnesses, briefly (fuzz/run.sh long runs them for long)"
fuzz/run.sh short
echo "== all tests passed"
