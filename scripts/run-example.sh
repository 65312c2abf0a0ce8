#!/usr/bin/env bash
# Builds zorvane and runs it on the bundled example board (example/, made by
# tools/make_example_board.cc). Without arguments it runs in history mode with
# per-area and global reports to the screen (-s -d); arguments given replace
# those. The board is copied to a temporary directory first, because a
# history-mode run rewrites the areas' .DLS files: every run starts from the
# same committed board. ZORVANE_BUILD_DIR picks the build directory (build).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${ZORVANE_BUILD_DIR:-build}
# The build needs nlohmann/json's headers (Debian's nlohmann-json3-dev),
# which a fresh machine lacks: installed here when root can, else named.
if [ ! -f /usr/include/nlohmann/json.hpp ]; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    echo "installing nlohmann-json3-dev (the JSON output's headers) ..." >&2
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq nlohmann-json3-dev >/dev/null
  else
    echo "run-example: the build needs nlohmann-json3-dev: apt-get install nlohmann-json3-dev (as root)" >&2
    exit 1
  fi
fi
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target zorvane >/dev/null
case $build in /*) binary=$build/zorvane ;; *) binary=$root/$build/zorvane ;; esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R example/. "$work/"
# The history files carry the date of the run that wrote them; a checkout
# cannot keep it, so give them back the generator's date.
find "$work" -iname '*.dls' -exec touch -d '1995-06-01 12:00' {} +
cd "$work"
if [ $# -eq 0 ]; then set -- -s -d; fi
status=0
ZORVANE_DRIVE_C="$work/drive_c" "$binary" "$@" || status=$?
exit "$status"
