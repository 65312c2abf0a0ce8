#!/usr/bin/env bash
# Builds zorvane and runs it on the bundled example board (history mode,
# per-area and global reports to the screen). Extra arguments are passed on.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target zorvane >/dev/null
./build/zorvane "$@"
