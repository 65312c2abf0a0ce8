#!/usr/bin/env bash
# The end-to-end tests (tests/*_e2e_test.cc) of the Linux test binary, run
# against the Windows build under Wine: tests/tools/wine_launcher.cc stands in
# for the Linux binary (ZORVANE_TEST_BINARY), so the same expected bytes check
# both builds. Tests that cannot apply on Windows are left out by name, each
# with its reason, from tests/wine_skipped.txt; the script says how many ran
# and how many were left out, and fails when a name there is no test.
#   wine_e2e.sh TESTS_BINARY LAUNCHER ZORVANE_EXE WORK_DIR
# WORK_DIR holds the private Wine prefix (made on the first run, then
# reused). A wineserver of that prefix is kept running for the whole run (each
# start of a program then takes under 0.1 s, not 0.8) and stopped at the end.
# ZORVANE_TEST_CONCURRENCY_ROUNDS (default 5) bounds the rounds of the
# concurrency tests. Skipped (exit 77) without Wine or without zorvane.exe.
set -uo pipefail
usage="usage: wine_e2e.sh TESTS_BINARY LAUNCHER ZORVANE_EXE WORK_DIR"
tests=${1:?$usage}
launcher=${2:?$usage}
exe=${3:?$usage}
work=${4:?$usage}
here=$(cd "$(dirname "$0")" && pwd)
table=$here/wine_skipped.txt

skip() { echo "SKIP: $*"; exit 77; }
die() { echo "FAIL: $*"; exit 1; }

. "$here/support/wine_loader.sh"
find_wine_loader
server=$(dirname "$loader")/wineserver
[[ -x $server ]] || server=$(command -v wineserver) || skip "no wineserver beside $loader"
[[ -f $exe ]] || skip "no Windows build: $exe is missing (cmake --preset windows && cmake --build --preset windows)"
[[ -x $tests && -x $launcher ]] || die "$tests or $launcher is missing"
[[ -f $table ]] || die "$table is missing"

mkdir -p "$work"
export WINEPREFIX
WINEPREFIX=$(cd "$work" && pwd)/wine-prefix
export WINEDEBUG=-all
export ZORVANE_WINE_LOADER=$loader
ZORVANE_WINE_EXE=$(realpath "$exe")
export ZORVANE_WINE_EXE
export ZORVANE_TEST_BINARY
ZORVANE_TEST_BINARY=$(realpath "$launcher")
export ZORVANE_TEST_CONCURRENCY_ROUNDS=${ZORVANE_TEST_CONCURRENCY_ROUNDS:-5}

# The prefix: made once (about 5 s), then its server kept up until the end.
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  "$loader" winepath -w / >/dev/null 2>&1 || die "cannot make the Wine prefix $WINEPREFIX"
fi
# A server already up for the prefix is left as it is. The first program
# started starts Wine's own services beside it, which stay up with the
# server: started here, they hold none of a test's pipes.
if "$server" -p 2>/dev/null; then
  trap '"$server" -k 2>/dev/null' EXIT
fi
"$loader" winepath -w / </dev/null >/dev/null 2>&1

# The end-to-end suites, from their sources: Suite.* and, for parameterised
# ones, Prefix/Suite.*.
mapfile -t suites < <(sed -nE 's/^TEST(_F|_P)?\(([A-Za-z0-9_]+),.*/\2/p' "$here"/*_e2e_test.cc | sort -u)
[[ ${#suites[@]} -gt 0 ]] || die "no test suites found in $here/*_e2e_test.cc"
positive=
for s in "${suites[@]}"; do positive+="$s.*:*/$s.*:"; done
positive=${positive%:}

# Every test of those suites, by its full name.
mapfile -t all < <("$tests" --gtest_filter="$positive" --gtest_list_tests |
  awk '/^[^ ]/ { suite = $1; next } /^  [^ ]/ { print suite $1 }')
declare -A exists=()
for t in "${all[@]}"; do exists[$t]=1; done

# The table: a test's full name, then why it cannot apply on Windows.
negative=
left_out=0
echo "== left out under Wine (tests/wine_skipped.txt):"
while IFS= read -r line; do
  [[ $line =~ ^[[:space:]]*(#|$) ]] && continue
  name=${line%%[[:space:]]*}
  reason=$(sed -E 's/^[^[:space:]]+[[:space:]]+//' <<<"$line")
  [[ -n ${exists[$name]:-} ]] || die "tests/wine_skipped.txt names $name, which is no end-to-end test"
  [[ $reason != "$name" && -n $reason ]] || die "tests/wine_skipped.txt gives no reason for $name"
  echo "   $name: $reason"
  negative+="$name:"
  left_out=$((left_out + 1))
done <"$table"
negative=${negative%:}

log=$work/wine_e2e.log
echo "== ${#all[@]} end-to-end tests, $left_out left out; running the rest against $ZORVANE_WINE_EXE"
start=$(date +%s)
"$tests" --gtest_filter="$positive${negative:+-$negative}" --gtest_color=no 2>&1 | tee "$log" |
  grep -E '^\[  (FAILED|SKIPPED) |^\[ (concurrency|damaged inputs) \]|Failure$|^\[ *PASSED'
status=${PIPESTATUS[0]}
ran=$(sed -nE 's/^\[==========\] ([0-9]+) tests? from .* ran\..*/\1/p' "$log")
self_skipped=$(sed -nE 's/^\[  SKIPPED \] ([0-9]+) tests?, listed below:/\1/p' "$log")
failed=$(sed -nE 's/^ *([0-9]+) FAILED TESTS?$/\1/p' "$log")
echo "== under Wine: ${ran:-0} tests ran (${failed:-0} failed, ${self_skipped:-0} skipped themselves)," \
  "$left_out left out by the table, in $(( $(date +%s) - start )) s; the whole log is $log"
[[ $status -eq 0 ]] || die "end-to-end tests failed under Wine (see $log)"
echo "PASS"
