#!/usr/bin/env bash
# Prints through a real printing system: a private cupsd on loopback with a
# raw queue whose backend captures each job to a file, and `zorvane -p` with
# LPDEST naming that queue and no ZORVANE_PRINTER, so the bytes travel
# through the program's pipe to lp. The captured job must be exactly the
# banner and report lines with their colour codes, each ending CR LF, then a
# form feed and a line end.
#   cups_printer_test.sh ZORVANE_BINARY TINY_BOARD_TOOL
# Needs root (to run cupsd and its root-only capturing backend) and Debian's
# cups and cups-client (scripts/setup.sh installs them); skipped otherwise,
# with the reason.
set -uo pipefail
zorvane=${1:?usage: cups_printer_test.sh ZORVANE_BINARY TINY_BOARD_TOOL}
tiny_board=${2:?usage: cups_printer_test.sh ZORVANE_BINARY TINY_BOARD_TOOL}
queue=zorvane_capture
zorvane=$(realpath "$zorvane")
tiny_board=$(realpath "$tiny_board")

skip() { echo "SKIP: $*"; exit 77; }
die() { echo "FAIL: $*"; exit 1; }

[[ $(id -u) -eq 0 ]] || skip "not root: cannot run a private cupsd"
have_cups() {
  [[ -x /usr/sbin/cupsd ]] && command -v lp >/dev/null && command -v lpadmin >/dev/null &&
    command -v lpstat >/dev/null
}
have_cups || skip "cups or cups-client is missing (cupsd, lp, lpadmin, lpstat): scripts/setup.sh installs them"

tmp=$(mktemp -d /tmp/zorvane-cups.XXXXXX)
chmod 755 "$tmp"
. "$(dirname "$0")/support/private_cupsd.sh"
cleanup() {
  stop_private_cupsd
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

start_private_cupsd "$tmp" "$queue"

# --- the run -----------------------------------------------------------------
board=$tmp/board
mkdir -p "$board"
"$tiny_board" "$board" || die "tiny board"
today=$(date +%m-%d-%y)
(cd "$board" && timeout 60 env -i PATH="$PATH" HOME="$tmp" CUPS_SERVER="$CUPS_SERVER" LPDEST="$queue" \
  "$zorvane" -p >"$tmp/screen.out" 2>"$tmp/screen.err")
rc=$?
[[ $rc -eq 0 ]] || { cat "$tmp/screen.out" "$tmp/screen.err"; show_log; die "zorvane -p exited $rc"; }
echo "ok: zorvane -p exited 0"

wait_for_capture "$queue"
echo "ok: job completed: $(timeout 5 lpstat -W completed -o "$queue" 2>/dev/null | head -n 1)"

# --- what the printer received ----------------------------------------------
{
  printf '\r\n'
  printf '%s\r\n' '\RD\IV\WHzorvane - Zorvane, Ver. 1.00\NO'
  printf '\r\n'
  printf '\r\n'
  printf '%s\r\n' "            \\LCTop \\RD10\\LC Downloads for \\RDTINY BOARD\\NO\\LC (Global) as of \\RD$today\\NO"
  printf '\r\n'
  printf '%s\r\n' '\LCNo.\WH  Filename\LC     Size \WHD/Ls\LC  Date\WH      Description'
  printf '%s\r\n' '\BL---------------------------------------------------------------------------'
  printf '%s\r\n' '\WH  1 ALPHA.ZIP      0.3K  42  10-01-90  First tiny file'
  printf '%s\r\n' '\LC  2 BETA.ARC     125.0K   7  09-15-90  Second tiny file'
  printf '\f\r\n'
} >"$tmp/expected.bin"
# The screen gets the same lines without codes, and nothing from lp.
check_capture "$tmp/expected.bin" "$tmp/screen.out"

# A queue that does not exist: lp fails, and so does the run, with the
# printer error at the closing of the printer.
(cd "$board" && timeout 60 env -i PATH="$PATH" HOME="$tmp" CUPS_SERVER="$CUPS_SERVER" LPDEST=no_such_queue \
  "$zorvane" -p >"$tmp/bad.out" 2>&1)
rc=$?
[[ $rc -eq 160 ]] || { cat -A "$tmp/bad.out"; die "lp to a missing queue: exit $rc, expected 160"; }
grep -q $'^Runtime error 160 at 0101:0002\.\r$' "$tmp/bad.out" ||
  { cat -A "$tmp/bad.out"; die "lp to a missing queue: no fatal line for the printer"; }
echo "ok: lp to a missing queue ends the run with Runtime error 160 at 0101:0002."

# The same run into a ZORVANE_PRINTER file gives the same bytes.
(cd "$board" && timeout 60 env -i PATH="$PATH" ZORVANE_PRINTER="$tmp/direct.bin" "$zorvane" -p >/dev/null 2>&1) ||
  die "zorvane -p with ZORVANE_PRINTER failed"
cmp -s "$tmp/direct.bin" "$capture" || die "lp and ZORVANE_PRINTER received different bytes"
echo "ok: lp and ZORVANE_PRINTER receive the same bytes"
echo "printing-system checks passed"
