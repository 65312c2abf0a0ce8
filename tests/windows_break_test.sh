#!/usr/bin/env bash
# The break key on Windows: zorvane.exe under wine64, in a history run with a
# report file (-s -d -f=REPORT.TXT), waits for the board's lock that another
# run holds (windows_lock_holder, on CONFIG.BBS as the Windows host locks the
# board); the report file's temporary is there by then.
# Ctrl-C (SIGINT, which Wine turns into the console's CTRL_C_EVENT) must end
# the run with exit code 255, remove the temporary, and leave every history
# file and the board as they were.
#   windows_break_test.sh ZORVANE_EXE LOCK_HOLDER_EXE SOURCE_DIR
# Skipped without wine64.
set -uo pipefail
exe=${1:?usage: windows_break_test.sh ZORVANE_EXE LOCK_HOLDER_EXE SOURCE_DIR}
holder=${2:?usage: windows_break_test.sh ZORVANE_EXE LOCK_HOLDER_EXE SOURCE_DIR}
src=${3:?usage: windows_break_test.sh ZORVANE_EXE LOCK_HOLDER_EXE SOURCE_DIR}
exe=$(realpath "$exe")
holder=$(realpath "$holder")

skip() { echo "SKIP: $*"; exit 77; }
die() { echo "FAIL: $*"; exit 1; }

. "$(dirname "$0")/support/wine_loader.sh"
find_wine_loader
wine=$loader

tmp=$(mktemp -d /tmp/zorvane-winbreak.XXXXXX)
holder_pid=
run_pid=
cleanup() {
  for p in $run_pid $holder_pid; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  WINEPREFIX=$tmp/wine timeout 20 "$(dirname "$wine")/wineserver" -k 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
export WINEPREFIX=$tmp/wine WINEDEBUG=-all

board=$tmp/board
cp -R "$src/example/." "$board/"
cp -R "$board" "$tmp/before"
cd "$board" || die "no board"

# Another run holds the board: the run below waits for it (up to 60 s).
"$wine" "$holder" "$board/CONFIG.BBS" 120 >"$tmp/holder.out" 2>&1 &
holder_pid=$!
for _ in $(seq 300); do grep -q locked "$tmp/holder.out" && break; sleep 0.1; done
grep -q locked "$tmp/holder.out" || { cat "$tmp/holder.out"; die "the lock holder did not take the lock"; }

ZORVANE_LOCK_WAIT=60 ZORVANE_DRIVE_C="$board/drive_c" "$wine" "$exe" -s -d -f=REPORT.TXT \
  >"$tmp/run.out" 2>"$tmp/run.err" &
run_pid=$!
waiting=0
for _ in $(seq 300); do
  if grep -q ') is locked by another process; waiting up to 60 s' "$tmp/run.err"; then waiting=1; break; fi
  sleep 0.1
done
[[ $waiting -eq 1 ]] || { cat "$tmp/run.err"; die "the run did not come to wait for the lock"; }
temporaries=$(find "$board" -name '*.~zorvane.*')
[[ -n $temporaries ]] || die "no temporary of the report file while the run waits"
echo "ok: the run waits for the lock, with its temporary ${temporaries#"$board"/}"

kill -INT "$run_pid"
wait "$run_pid"
rc=$?
run_pid=
[[ $rc -eq 255 ]] || { cat "$tmp/run.err"; die "Ctrl-C: exit $rc, expected 255"; }
echo "ok: Ctrl-C ends the run with exit code 255"
left=$(find "$board" -name '*.~zorvane.*')
[[ -z $left ]] || die "temporaries left behind: $left"
[[ ! -e REPORT.TXT ]] || die "a report file was written"
diff -r "$tmp/before" "$board" >"$tmp/diff.txt" || { cat "$tmp/diff.txt"; die "the board changed"; }
echo "ok: the temporary is removed, the history files and the board are as they were"
echo "Windows break key checks passed"
