#!/usr/bin/env bash
# A board shared with a real DOSBox 0.74, headless: one configuration file
# mounts the board's drives for DOSBox (-conf) and for zorvane
# (ZORVANE_DOSBOX_CONF). C: is a folder given relative to the configuration
# (DOSBox is started in its folder), D: a folder under ~ with a blank in its
# name. First DOSBox builds some of the board: a new area's folder, its line
# in a new FILE9.DEF and its .DIR (a copy of another area's). Then zorvane,
# in history mode with a bulletin per report, must find and report that area
# through the names DOSBox made. Then DOSBox again lists the bulletin folder
# and the new area's folder and copies every file zorvane wrote: each must be
# listed under its DOS name, and each copy must be the bytes zorvane wrote.
#   dosbox_test.sh ZORVANE_BINARY TINY_BOARD_TOOL
# Needs Debian's dosbox (scripts/setup.sh installs it); skipped otherwise,
# with the reason. Each DOSBox run is killed by its pid after 60 s.
set -uo pipefail
zorvane=${1:?usage: dosbox_test.sh ZORVANE_BINARY TINY_BOARD_TOOL}
tiny_board=${2:?usage: dosbox_test.sh ZORVANE_BINARY TINY_BOARD_TOOL}
zorvane=$(realpath "$zorvane")
tiny_board=$(realpath "$tiny_board")
limit=60  # seconds a DOSBox run may take

skip() { echo "SKIP: $*"; exit 77; }
die() { echo "FAIL: $*"; exit 1; }

command -v dosbox >/dev/null || skip "dosbox is missing: scripts/setup.sh installs it (as root)"

tmp=$(mktemp -d /tmp/zorvane-dosbox.XXXXXX)
before=$tmp.before  # the board as it was before zorvane's run
dosbox_pid=
cleanup() {
  if [[ -n $dosbox_pid ]] && kill -0 "$dosbox_pid" 2>/dev/null; then
    kill -9 "$dosbox_pid" 2>/dev/null
    wait "$dosbox_pid" 2>/dev/null
  fi
  rm -rf "$tmp" "$before"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# --- the board and its configuration -----------------------------------------
home=$tmp/home
drive_c=$tmp/drive_c
drive_d="$home/drive d"
mkdir -p "$drive_c/SL" "$drive_d"
"$tiny_board" "$drive_c/SL" || die "tiny board"

# DOSBox's output and sound turned off; MIDI too, so it opens no ALSA device.
cat >"$tmp/board.conf" <<'CONF'
# The board's DOSBox configuration, read by DOSBox and by zorvane.
[sdl]
fullscreen=false
[mixer]
nosound=true
[midi]
mpu401=none
mididevice=none
[autoexec]
mount c drive_c
mount d "~/drive d" -label GAMES
CONF

# run_dosbox NAME LINES...: DOSBox with the board's configuration and a
# second one of its own whose [autoexec] holds LINES, then exit; its screen
# goes to NAME.log. -exit alone does not end DOSBox 0.74-3 when no program
# is named on its command line, so an exit line ends the commands.
run_dosbox() {
  local name=$1
  shift
  { echo "[autoexec]"; printf '%s\r\n' "$@" exit; } >"$tmp/$name.conf"
  (cd "$tmp" && exec env -i PATH="$PATH" HOME="$home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    dosbox -conf board.conf -conf "$name.conf" -exit) </dev/null >"$tmp/$name.log" 2>&1 &
  dosbox_pid=$!
  local waited=0
  while kill -0 "$dosbox_pid" 2>/dev/null && ((waited < limit * 10)); do
    sleep 0.1
    ((waited++))
  done
  if kill -0 "$dosbox_pid" 2>/dev/null; then
    kill -9 "$dosbox_pid" 2>/dev/null
    wait "$dosbox_pid" 2>/dev/null
    dosbox_pid=
    tail -n 20 "$tmp/$name.log"
    die "DOSBox ($name) did not finish within $limit s and was killed"
  fi
  wait "$dosbox_pid"
  local rc=$?
  dosbox_pid=
  [[ $rc -eq 0 ]] || { tail -n 20 "$tmp/$name.log"; die "DOSBox ($name) exited $rc"; }
  echo "ok: DOSBox ($name) finished in $((waited / 10)).$((waited % 10)) s"
}

# --- DOS builds an area ----------------------------------------------------------
run_dosbox build \
  'md D:\GAMES' \
  'echo GAMES;Games made in DOSBox;D:\GAMES\>C:\SL\FILE9.DEF' \
  'copy /b C:\SL\UPLOADS.DIR D:\GAMES\GAMES.DIR'
[[ -f $drive_c/SL/FILE9.DEF && -f $drive_d/GAMES/GAMES.DIR ]] ||
  { ls -lR "$tmp"; die "DOSBox did not make FILE9.DEF and D:\\GAMES\\GAMES.DIR"; }
printf 'GAMES;Games made in DOSBox;D:\\GAMES\\\r\n' | cmp -s - "$drive_c/SL/FILE9.DEF" ||
  { od -c "$drive_c/SL/FILE9.DEF"; die "FILE9.DEF is not the line DOSBox was given"; }
echo "ok: DOSBox made D:\\GAMES, FILE9.DEF and GAMES.DIR"

# --- zorvane on the board, drives from the configuration -------------------------
cp -a "$tmp" "$before" || die "cannot copy the board"
(cd "$drive_c/SL" && timeout 60 env -i PATH="$PATH" HOME="$home" ZORVANE_DOSBOX_CONF="$tmp/board.conf" \
  "$zorvane" -s -e=BBS -cf -i=C:/SL >"$tmp/screen.out" 2>"$tmp/screen.err")
rc=$?
[[ $rc -eq 0 ]] || { cat "$tmp/screen.out" "$tmp/screen.err"; die "zorvane exited $rc"; }
[[ ! -s $tmp/screen.err ]] || { cat "$tmp/screen.err"; die "zorvane wrote diagnostics"; }
echo "ok: zorvane -s -e=BBS -cf -i=C:/SL exited 0, no diagnostics"
# What zorvane wrote: every file that is new or changed since before the run.
written=$(cd "$tmp" && find . -path ./screen.out -prune -o -path ./screen.err -prune -o -type f -print |
  while IFS= read -r f; do cmp -s "$f" "$before/$f" || echo "${f#./}"; done | LC_ALL=C sort)

# The area's report as a bulletin with its codes: the description and the
# title centred on 80 columns (codes not counted), "as of" today on an
# area's first history run, and the file's closing \NO line.
today=$(date +%m-%d-%y)
{
  printf '\r\n\r\n'
  printf '%s\r\n' '                              \YEGames made in DOSBox\NO'
  printf '\r\n'
  printf '%s\r\n' "             \\LCTop \\RD10\\LC Downloads for \\RDTINY BOARD\\NO\\LC (GAMES) as of \\RD$today\\NO"
  printf '\r\n'
  printf '%s\r\n' '\LCNo.\WH  Filename\LC     Size \WHD/Ls\LC  Date\WH      Description'
  printf '%s\r\n' '\BL---------------------------------------------------------------------------'
  printf '%s\r\n' '\WH  1 ALPHA.ZIP      0.3K  42  10-01-90  First tiny file'
  printf '%s\r\n' '\LC  2 BETA.ARC     125.0K   7  09-15-90  Second tiny file'
  printf '\r\n'
  printf '%s\r\n' '\BL==============================================================================='
  printf '\r\n'
  printf '%s\r\n' '\NO'
} >"$tmp/expected-games.bbs"
cmp -s "$tmp/expected-games.bbs" "$drive_c/SL/GAMES.BBS" ||
  { diff <(cat -A "$tmp/expected-games.bbs") <(cat -A "$drive_c/SL/GAMES.BBS"); die "GAMES.BBS is not the area's report"; }
echo "ok: GAMES.BBS reports the area DOSBox made"

# Each file zorvane writes: host path (under the temporary folder) | the
# listing that must show it | its DOS name there | the name DOSBox copies it to.
table=$(cat <<'TABLE'
drive_c/SL/GAMES.BBS|SL.LST|GAMES.BBS|C:\CHECK\GAMES.BUL
drive_c/SL/Global.BBS|SL.LST|GLOBAL.BBS|C:\CHECK\GLOBAL.BUL
drive_c/SL/UPLOADS.BBS|SL.LST|UPLOADS.BBS|C:\CHECK\UPLOADS.BUL
drive_c/SL/UPLOADS.DLS|SL.LST|UPLOADS.DLS|C:\CHECK\UPLOADS.HIS
home/drive d/GAMES/GAMES.DLS|GAMES.LST|GAMES.DLS|C:\CHECK\GAMES.HIS
TABLE
)
expected=$(cut -d'|' -f1 <<<"$table" | LC_ALL=C sort)
[[ $written == "$expected" ]] ||
  { diff <(echo "$expected") <(echo "$written"); die "zorvane wrote other files than its bulletins and histories"; }
echo "ok: zorvane wrote $(wc -l <<<"$written") files: three bulletins and two history files"

# --- DOSBox reads what zorvane wrote ---------------------------------------------
lines=('md C:\CHECK' 'dir C:\SL > C:\CHECK\SL.LST' 'dir D:\GAMES > C:\CHECK\GAMES.LST')
while IFS='|' read -r host listing dos copy; do
  folder='C:\SL'
  [[ $listing == GAMES.LST ]] && folder='D:\GAMES'
  lines+=("copy /b $folder\\$dos $copy")
done <<<"$table"
run_dosbox check "${lines[@]}"

while IFS='|' read -r host listing dos copy; do
  # A listing line: name, extension, size (with thousands separators), date, time.
  size=$(awk -v n="${dos%.*}" -v e="${dos#*.}" '$1 == n && $2 == e { gsub(",", "", $3); print $3 }' \
    "$drive_c/CHECK/$listing" | tr -d '\r')
  [[ -n $size ]] || { cat "$drive_c/CHECK/$listing"; die "$dos is not in DOSBox's listing $listing"; }
  [[ $size -eq $(stat -c %s "$tmp/$host") ]] ||
    die "$dos is listed with $size bytes, zorvane wrote $(stat -c %s "$tmp/$host")"
  copied=$drive_c/CHECK/${copy#C:\\CHECK\\}
  [[ -f $copied ]] || { ls -l "$drive_c/CHECK"; die "DOSBox made no copy $copy of $dos"; }
  cmp -s "$tmp/$host" "$copied" || die "DOSBox's copy $copy differs from $host as zorvane wrote it"
  echo "ok: $dos is listed ($size bytes), and its copy $copy is byte for byte what zorvane wrote"
done <<<"$table"

if [[ -n $dosbox_pid ]] && kill -0 "$dosbox_pid" 2>/dev/null; then die "a DOSBox is still running"; fi
echo "DOSBox checks passed"
