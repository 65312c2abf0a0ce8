#!/usr/bin/env bash
# The example board's nightly job, run by the Linux build and by the Windows
# build under Wine, each on its own copy of example/: -s -d -e=BBS -cf twice
# in a row. After each run, standard output, standard error and the exit code
# must be the same bytes, and so must the two copies, file by file (the
# bulletins, the rewritten .DLS history files, every name in its case).
#   wine_example_test.sh LINUX_ZORVANE ZORVANE_EXE WORK_DIR
# WORK_DIR holds the private Wine prefix (tests/wine_e2e.sh makes the same
# one). Skipped (exit 77) without Wine or without zorvane.exe.
set -uo pipefail
usage="usage: wine_example_test.sh LINUX_ZORVANE ZORVANE_EXE WORK_DIR"
linux=${1:?$usage}
exe=${2:?$usage}
work=${3:?$usage}
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "SKIP: $*"; exit 77; }
die() { echo "FAIL: $*"; exit 1; }

. "$here/support/wine_loader.sh"
find_wine_loader
[[ -f $exe ]] || skip "no Windows build: $exe is missing"
linux=$(realpath "$linux")
exe=$(realpath "$exe")
mkdir -p "$work"
export WINEPREFIX
WINEPREFIX=$(cd "$work" && pwd)/wine-prefix
export WINEDEBUG=-all
# A fresh prefix is made first: Wine says so on standard error.
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  "$loader" winepath -w / >/dev/null 2>&1 || die "cannot make the Wine prefix $WINEPREFIX"
fi

tmp=$(mktemp -d /tmp/zorvane-wine-example.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
for build in linux windows; do
  cp -R "$here/../example/." "$tmp/$build/"
  # As scripts/run-example.sh does: the history files get the generator's
  # date, which the per-area titles show ("from 06-01-95 to ...").
  find "$tmp/$build" -iname '*.dls' -exec touch -d '1995-06-01 12:00' {} +
done
# Drive C: as each build names the copy's folder (Wine's Z: is the host's /).
win_c="Z:$(tr / '\\' <<<"$tmp/windows/drive_c")"

for round in 1 2; do
  (cd "$tmp/linux" && ZORVANE_DRIVE_C="$tmp/linux/drive_c" "$linux" -s -d -e=BBS -cf \
    >"$tmp/linux.out" 2>"$tmp/linux.err")
  linux_rc=$?
  (cd "$tmp/windows" && ZORVANE_DRIVE_C="$win_c" "$loader" "$exe" -s -d -e=BBS -cf \
    >"$tmp/windows.out" 2>"$tmp/windows.err")
  windows_rc=$?
  [[ $linux_rc -eq 0 ]] || die "run $round: the Linux build exited $linux_rc: $(cat "$tmp/linux.err")"
  [[ $windows_rc -eq 0 ]] || die "run $round: the Windows build exited $windows_rc: $(cat "$tmp/windows.err")"
  cmp "$tmp/linux.out" "$tmp/windows.out" ||
    die "run $round: standard output differs: $(diff <(cat -A "$tmp/linux.out") <(cat -A "$tmp/windows.out") | head -20)"
  cmp "$tmp/linux.err" "$tmp/windows.err" ||
    die "run $round: standard error differs: $(diff "$tmp/linux.err" "$tmp/windows.err" | head -20)"
  linux_tree=$(cd "$tmp/linux" && find . | LC_ALL=C sort)
  windows_tree=$(cd "$tmp/windows" && find . | LC_ALL=C sort)
  [[ $linux_tree == "$windows_tree" ]] ||
    die "run $round: the boards' files differ by name: $(diff <(echo "$linux_tree") <(echo "$windows_tree"))"
  diff -r "$tmp/linux" "$tmp/windows" >/dev/null || die "run $round: $(diff -rq "$tmp/linux" "$tmp/windows")"
  reports=$(cd "$tmp/linux" && ls ./*.BBS | grep -vc CONFIG)
  dls=$(cd "$tmp/linux" && find . -iname '*.dls' | wc -l)
  [[ $reports -eq 7 && $dls -eq 6 ]] || die "run $round: $reports bulletins and $dls history files, not 7 and 6"
  echo "run $round: the same $(wc -c <"$tmp/linux.out") bytes on standard output, the same $reports bulletins and $dls history files"
done
echo "PASS"
