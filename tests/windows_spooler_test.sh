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
wine=/usr/lib/wine/wine64
[[ -x $wine ]] || wine=$(command -v wine64) || skip "wine64 is missing: scripts/setup.sh installs it"

tmp=$(mktemp -d /tmp/zorvane-winspool.XXXXXX)
chmod 755 "$tmp"
cupsd_pid=
cleanup() {
  if [[ -n $cupsd_pid ]] && kill -0 "$cupsd_pid" 2>/dev/null; then
    kill "$cupsd_pid" 2>/dev/null
    for _ in $(seq 50); do kill -0 "$cupsd_pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$cupsd_pid" 2>/dev/null
    wait "$cupsd_pid" 2>/dev/null
  fi
  # The private Wine prefix's own server goes with it.
  WINEPREFIX=$tmp/wine timeout 20 "$(dirname "$wine")/wineserver" -k 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# --- a private cupsd with a capturing raw queue ------------------------------
show_log() { echo "--- cupsd error_log (last lines)"; tail -n 40 "$tmp/log/error_log" 2>/dev/null; }
mkdir -p "$tmp/etc/ppd" "$tmp/spool/tmp" "$tmp/cache" "$tmp/state" "$tmp/log" "$tmp/bin/backend"
for d in /usr/lib/cups/*; do
  [[ $(basename "$d") == backend ]] || ln -s "$d" "$tmp/bin/$(basename "$d")"
done
capture=$tmp/captured.bin
cat >"$tmp/bin/backend/capture" <<'BACKEND'
#!/bin/sh
# capture:/path - writes the job's bytes to /path unchanged.
if [ $# -eq 0 ]; then
  echo 'direct capture "Unknown" "Capture to a file"'
  exit 0
fi
out=${DEVICE_URI#capture:}
if [ $# -ge 6 ]; then cat "$6" >"$out.part"; else cat >"$out.part"; fi || exit 1
mv "$out.part" "$out"
BACKEND
chmod 700 "$tmp/bin/backend/capture"
port=
for p in $(shuf -i 20000-60000 -n 40); do
  if ! ss -ltnH "sport = :$p" 2>/dev/null | grep -q .; then port=$p; break; fi
done
[[ -n $port ]] || die "no free loopback port found"
cat >"$tmp/etc/cupsd.conf" <<CONF
Listen 127.0.0.1:$port
Browsing No
WebInterface No
LogLevel debug
MaxLogSize 0
DefaultAuthType None
PreserveJobHistory Yes
<Location />
  Order allow,deny
  Allow from 127.0.0.1
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat >"$tmp/etc/cups-files.conf" <<CONF
ServerRoot $tmp/etc
ServerBin $tmp/bin
RequestRoot $tmp/spool
TempDir $tmp/spool/tmp
CacheDir $tmp/cache
StateDir $tmp/state
ErrorLog $tmp/log/error_log
AccessLog $tmp/log/access_log
PageLog $tmp/log/page_log
FileDevice No
CONF
/usr/sbin/cupsd -f -c "$tmp/etc/cupsd.conf" -s "$tmp/etc/cups-files.conf" </dev/null >"$tmp/log/cupsd.out" 2>&1 &
cupsd_pid=$!
export CUPS_SERVER=127.0.0.1:$port
unset PRINTER LPDEST
ready=0
for _ in $(seq 100); do
  kill -0 "$cupsd_pid" 2>/dev/null || { cat "$tmp/log/cupsd.out"; show_log; die "cupsd exited at start"; }
  if timeout 5 lpstat -r 2>/dev/null | grep -q 'is running'; then ready=1; break; fi
  sleep 0.2
done
[[ $ready -eq 1 ]] || { show_log; die "cupsd did not answer on 127.0.0.1:$port within 20 s"; }
timeout 20 lpadmin -p "$queue" -E -v "capture:$capture" >"$tmp/lpadmin.log" 2>&1 ||
  { cat "$tmp/lpadmin.log"; show_log; die "lpadmin could not add the queue"; }
# The default destination: Wine's default printer.
timeout 20 lpadmin -d "$queue" >>"$tmp/lpadmin.log" 2>&1 || { cat "$tmp/lpadmin.log"; die "lpadmin -d"; }
echo "ok: private cupsd on 127.0.0.1:$port, raw queue $queue as the default destination"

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
done_ok=0
for _ in $(seq 150); do
  if [[ -f $capture ]] && [[ -z $(timeout 5 lpstat -o "$queue" 2>/dev/null) ]]; then done_ok=1; break; fi
  sleep 0.2
done
[[ $done_ok -eq 1 ]] || { timeout 5 lpstat -t; show_log; die "the job did not complete within 30 s"; }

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
if ! cmp -s "$tmp/expected.bin" "$capture"; then
  echo "--- expected"; od -c "$tmp/expected.bin" | head -n 60
  echo "--- captured"; od -c "$capture" | head -n 60
  die "the captured job differs from the expected bytes"
fi
echo "ok: one raw job through the spooler: the banner and report with codes, CR LF, form feed ($(stat -c %s "$capture") bytes)"
# The screen got the same lines without their codes.
head -c -3 "$tmp/expected.bin" | sed 's/\\..//g' >"$tmp/expected-screen.txt"
cmp -s "$tmp/expected-screen.txt" "$tmp/screen.out" || { cat -A "$tmp/screen.out"; die "the screen output is not the report without codes"; }
echo "ok: the screen shows the report without codes"
echo "Windows spooler checks passed"
