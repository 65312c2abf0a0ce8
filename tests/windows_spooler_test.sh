#!/usr/bin/env bash
# Prints from zorvane.exe through the Windows spooler: under wine64, whose
# spooler hands its printers' jobs to CUPS, with a private cupsd on loopback
# (as tests/cups_printer_test.sh sets one up) whose raw queue is the default
# printer and captures each job to a file. `zorvane.exe -p -3` on the example
# board, with no ZORVANE_PRINTER, must reach that queue as one raw job: the
# banner and the report lines with their colour codes, CR LF line ends, then
# a form feed and a line end.
#   windows_spooler_test.sh ZORVANE_EXE SOURCE_DIR
# Needs root (cupsd and its root-only capturing backend), cups, cups-client
# and wine64; skipped otherwise, with the reason.
set -uo pipefail
exe=${1:?usage: windows_spooler_test.sh ZORVANE_EXE SOURCE_DIR}
src=${2:?usage: windows_spooler_test.sh ZORVANE_EXE SOURCE_DIR}
queue=zorvane_capture
exe=$(realpath "$exe")

skip() { echo "SKIP: $*"; exit 77; }
die() { echo "FAIL: $*"; exit 1; }

[[ $(id -u) -eq 0 ]] || skip "not root: cannot run a private cupsd"
[[ -x /usr/sbin/cupsd ]] && command -v lpadmin >/dev/null && command -v lpstat >/dev/null ||
  skip "cups or cups-client is missing: scripts/setup.sh installs them"
. "$(dirname "$0")/support/wine_loader.sh"
find_wine_loader
wine=$loader

tmp=$(mktemp -d /tmp/zorvane-winspool.XXXXXX)
chmod 755 "$tmp"
. "$(dirname "$0")/support/private_cupsd.sh"
cleanup() {
  stop_private_cupsd
  # The private Wine prefix's own server goes with it.
  WINEPREFIX=$tmp/wine timeout 20 "$(dirname "$wine")/wineserver" -k 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# --- a private cupsd whose capturing raw queue is the default printer -------
start_private_cupsd "$tmp" "$queue"
# The default destination: Wine's default printer.
timeout 20 lpadmin -d "$queue" >>"$tmp/lpadmin.log" 2>&1 || { cat "$tmp/lpadmin.log"; die "lpadmin -d"; }

# --- the run -----------------------------------------------------------------
board=$tmp/board
cp -R "$src/example/." "$board/"
today=$(date +%m-%d-%y)
# A fresh prefix: Wine takes its printers from CUPS as the prefix is made.
(cd "$board" && timeout 180 env WINEPREFIX="$tmp/wine" WINEDEBUG=-all ZORVANE_DRIVE_C="$board/drive_c" \
  "$wine" "$exe" -p -3 >"$tmp/screen.out" 2>"$tmp/screen.err")
rc=$?
grep -v '^wine: ' "$tmp/screen.err" >"$tmp/diagnostics.txt"
[[ $rc -eq 0 ]] || { cat "$tmp/diagnostics.txt"; show_log; die "zorvane.exe -p exited $rc"; }
[[ ! -s $tmp/diagnostics.txt ]] || { cat "$tmp/diagnostics.txt"; die "diagnostics from a clean run"; }
echo "ok: zorvane.exe -p exited 0"
wait_for_capture "$queue"

{
  printf '\r\n'
  printf '%s\r\n' '\RD\IV\WHzorvane - Zorvane, Ver. 1.00\NO'
  printf '\r\n'
  printf '\r\n'
  printf '%s\r\n' "           \\LCTop \\RD3\\LC Downloads for \\RDTHE CELLAR BBS\\NO\\LC (Global) as of \\RD$today\\NO"
  printf '\r\n'
  printf '%s\r\n' '\LCNo.\WH  Filename\LC     Size \WHD/Ls\LC  Date\WH      Description'
  printf '%s\r\n' '\BL---------------------------------------------------------------------------'
  printf '%s\r\n' '\WH  1 ZIPPER25.EXE 201.0K 530  02-08-93  Fast archiver, self-extracting'
  printf '%s\r\n' '\LC  2 TETRIX12.ZIP 188.0K 412  04-17-93  Falling blocks puzzle, VGA, high scores'
  printf '%s\r\n' '\WH  3 VSCAN112.ZIP 412.0K 367  03-01-95  Virus scanner, signatures Mar 95'
  printf '\f\r\n'
} >"$tmp/expected.bin"
# One raw job through the spooler.
check_capture "$tmp/expected.bin" "$tmp/screen.out"
echo "Windows spooler checks passed"
