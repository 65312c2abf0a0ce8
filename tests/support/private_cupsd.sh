# A private cupsd on loopback with a raw queue whose backend captures each
# job to a file, for the printing tests; sourced by them (bash).
#   start_private_cupsd TMP QUEUE   runs cupsd under TMP (which must exist,
#       mode 755) and adds the raw queue QUEUE; sets cupsd_pid, capture (the
#       file each job lands in), port and CUPS_SERVER (exported)
#   stop_private_cupsd              stops it (for the caller's cleanup)
#   wait_for_capture QUEUE          waits up to 30 s for the job to complete
#   check_capture EXPECTED SCREEN   the job captured must be the bytes of
#       file EXPECTED (a report with codes, then a form feed and a line end),
#       and file SCREEN the same report without codes
#   show_log                        the last lines of cupsd's error log
# The caller defines die MESSAGE.
cupsd_pid=
cupsd_tmp=

show_log() { echo "--- cupsd error_log (last lines)"; tail -n 40 "$cupsd_tmp/log/error_log" 2>/dev/null; }

stop_private_cupsd() {
  if [[ -n $cupsd_pid ]] && kill -0 "$cupsd_pid" 2>/dev/null; then
    kill "$cupsd_pid" 2>/dev/null
    for _ in $(seq 50); do kill -0 "$cupsd_pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$cupsd_pid" 2>/dev/null
    wait "$cupsd_pid" 2>/dev/null
  fi
}

start_private_cupsd() {
  local tmp=$1 queue=$2 p
  cupsd_tmp=$tmp
  mkdir -p "$tmp/etc/ppd" "$tmp/spool/tmp" "$tmp/cache" "$tmp/state" "$tmp/log" "$tmp/bin/backend"
  # The server programs: the system's, plus the capturing backend.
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
  # Mode 700: cupsd runs a backend that only root may execute as root.
  chmod 700 "$tmp/bin/backend/capture"

  # A free port on loopback.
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

  timeout 20 /usr/sbin/cupsd -t -c "$tmp/etc/cupsd.conf" -s "$tmp/etc/cups-files.conf" >"$tmp/cupsd-t.log" 2>&1 ||
    { cat "$tmp/cupsd-t.log"; die "cupsd rejects the test configuration"; }
  /usr/sbin/cupsd -f -c "$tmp/etc/cupsd.conf" -s "$tmp/etc/cups-files.conf" </dev/null >"$tmp/log/cupsd.out" 2>&1 &
  cupsd_pid=$!

  export CUPS_SERVER=127.0.0.1:$port
  unset PRINTER LPDEST
  local ready=0
  for _ in $(seq 100); do
    kill -0 "$cupsd_pid" 2>/dev/null || { cat "$tmp/log/cupsd.out"; show_log; die "cupsd exited at start"; }
    if timeout 5 lpstat -r 2>/dev/null | grep -q 'is running'; then ready=1; break; fi
    sleep 0.2
  done
  [[ $ready -eq 1 ]] || { show_log; die "cupsd did not answer on 127.0.0.1:$port within 20 s"; }
  echo "ok: private cupsd on 127.0.0.1:$port (pid $cupsd_pid)"

  # A raw queue (no driver), so no filter touches the bytes.
  timeout 20 lpadmin -p "$queue" -E -v "capture:$capture" >"$tmp/lpadmin.log" 2>&1 ||
    { cat "$tmp/lpadmin.log"; show_log; die "lpadmin could not add the queue"; }
  timeout 10 lpstat -p "$queue" | grep -q enabled || { show_log; die "queue $queue is not enabled"; }
  echo "ok: raw queue $queue captures to a file"
}

wait_for_capture() {
  local queue=$1
  for _ in $(seq 150); do
    if [[ -f $capture ]] && [[ -z $(timeout 5 lpstat -o "$queue" 2>/dev/null) ]]; then return 0; fi
    sleep 0.2
  done
  timeout 5 lpstat -t
  show_log
  die "the job did not complete within 30 s"
}

check_capture() {
  local expected=$1 screen=$2
  if ! cmp -s "$expected" "$capture"; then
    echo "--- expected"; od -c "$expected" | head -n 60
    echo "--- captured"; od -c "$capture" | head -n 60
    die "the captured job differs from the expected bytes"
  fi
  echo "ok: the captured job is the banner and report with codes, CR LF line ends, form feed and line end ($(stat -c %s "$capture") bytes)"
  # The screen got the same lines without their codes.
  head -c -3 "$expected" | sed 's/\\..//g' >"$expected.screen"
  if ! cmp -s "$expected.screen" "$screen"; then
    echo "--- screen"; cat -A "$screen"
    die "the screen output is not the report without codes"
  fi
  echo "ok: the screen shows the report without codes"
}
