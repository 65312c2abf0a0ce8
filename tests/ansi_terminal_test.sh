#!/usr/bin/env bash
# The ANSI report files (--ansi=) read back by a real terminal, tmux: a tiny
# board whose area description holds CP437 characters and an ESC sequence
# of its own is reported with -d --ansi=ANS. Global.ANS is shown as it is
# (cat), UPLOADS.ANS through iconv from CP437; each pane must show exactly
# the report's text (the file without its SGR sequences), each part of it in
# the colour of its code (the title's words cyan and bold, the count and the
# board's name red, ...), the CP437 characters as their UTF-8 ones, the
# description's own sequence as text, and after the file the terminal's
# plain colours again.
#   ansi_terminal_test.sh ZORVANE_BINARY TINY_BOARD_TOOL
# Needs tmux (scripts/setup.sh installs it); skipped otherwise, with the reason.
set -uo pipefail
zorvane=${1:?usage: ansi_terminal_test.sh ZORVANE_BINARY TINY_BOARD_TOOL}
tiny_board=${2:?usage: ansi_terminal_test.sh ZORVANE_BINARY TINY_BOARD_TOOL}
zorvane=$(realpath "$zorvane")
tiny_board=$(realpath "$tiny_board")

skip() { echo "SKIP: $*"; exit 77; }
fail=0
check() {  # WHAT GOT WANT
  if [[ $2 == "$3" ]]; then
    echo "ok: $1"
  else
    echo "FAIL: $1: got '$2', want '$3'"
    fail=1
  fi
}

command -v tmux >/dev/null || skip "tmux is missing: scripts/setup.sh installs it (as root)"
command -v iconv >/dev/null || skip "iconv is missing"

tmp=$(mktemp -d /tmp/zorvane-ansi.XXXXXX)
sock=$tmp/tmux.sock  # a server of this test's own, which the cleanup ends
cleanup() {
  tmux -S "$sock" kill-server 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
export LC_ALL=C.UTF-8 TERM=xterm-256color

# --- the board and its report files ------------------------------------------
board=$tmp/board
mkdir -p "$board"
"$tiny_board" "$board" || { echo "FAIL: tiny board"; exit 1; }
# UPLOADS described as "Café ╔═╗ ░▒▓ " in CP437, then ESC [5m and "X".
printf 'UPLOADS;Caf\x82 \xc9\xcd\xbb \xb0\xb1\xb2 \x1b[5mX;\r\n' >"$board/FILE1.DEF"
(cd "$board" && "$zorvane" -d --ansi=ans >"$tmp/screen" 2>"$tmp/err") || {
  echo "FAIL: zorvane exited $?: $(cat "$tmp/err")"
  exit 1
}
for f in UPLOADS.ANS Global.ANS; do
  [[ -f $board/$f ]] || { echo "FAIL: no $f"; exit 1; }
done

# --- the terminal ----------------------------------------------------------------
# Shows COMMAND's output in a new 100 x 50 pane (then "after", the marker
# of the terminal's state once the file is through) and puts the pane's
# text in $tmp/NAME.text and its text with its colours in $tmp/NAME.sgr.
show() {  # NAME COMMAND
  tmux -S "$sock" -u -f /dev/null new-session -d -s "$1" -x 100 -y 50 "cd '$board' && $2; printf after; sleep 5"
  local i
  for ((i = 0; i < 50; i++)); do
    tmux -S "$sock" capture-pane -p -t "$1" >"$tmp/$1.text" 2>/dev/null
    grep -q '^after' "$tmp/$1.text" && break
    sleep 0.1
  done
  tmux -S "$sock" capture-pane -p -e -t "$1" >"$tmp/$1.sgr"
}
# The text a pane must show: the file's lines without their SGR sequences
# and CR, then the marker.
expected_text() {  # FILE_CONTENT_COMMAND
  { "$@" | sed -e 's/\x1b\[[0-9;]*m//g' -e 's/\r$//'; printf 'after\n'; }
}
# The colour, boldness and reverse video of the first character of the
# first occurrence of TEXT in a pane's capture with colours, as
# "fg=N bold=B rev=R" (N: 30-37, or "default").
attributes_at() {  # NAME TEXT
  LC_ALL=C awk -v want="$2" '
    function apply(params,   parts, n, k, v) {
      if (params == "") params = "0"
      n = split(params, parts, ";")
      for (k = 1; k <= n; k++) {
        v = parts[k] + 0
        if (v == 0) { fg = "default"; bold = 0; rev = 0 }
        else if (v == 1) bold = 1
        else if (v == 22) bold = 0
        else if (v == 7) rev = 1
        else if (v == 27) rev = 0
        else if (v >= 30 && v <= 37) fg = v
        else if (v == 39) fg = "default"
        else if (v == 38 || v == 48) k += parts[k + 1] == 5 ? 2 : 4
      }
    }
    BEGIN { fg = "default"; bold = 0; rev = 0 }
    {
      plain = ""; n = 0; len = length($0)
      for (i = 1; i <= len;) {
        c = substr($0, i, 1)
        if (c == "\033" && substr($0, i + 1, 1) == "[") {
          j = i + 2; params = ""
          while (j <= len && substr($0, j, 1) ~ /[0-9;]/) { params = params substr($0, j, 1); j++ }
          if (substr($0, j, 1) == "m") apply(params)
          i = j + 1
          continue
        }
        state[++n] = "fg=" fg " bold=" bold " rev=" rev
        plain = plain c
        i++
      }
      p = index(plain, want)
      if (p > 0 && !found) { print state[p]; found = 1 }
    }
    END { if (!found) print "(not shown)" }
  ' "$tmp/$1.sgr"
}
# A pane's lines without the empty ones at the end.
trimmed() { sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' "$1"; }

show global "cat Global.ANS"
show uploads "iconv -f CP437 -t UTF-8 UPLOADS.ANS"

check "Global.ANS shows the report's text" "$(trimmed "$tmp/global.text")" \
  "$(expected_text cat "$board/Global.ANS")"
check "UPLOADS.ANS through iconv shows the report's text" "$(trimmed "$tmp/uploads.text")" \
  "$(expected_text iconv -f CP437 -t UTF-8 "$board/UPLOADS.ANS")"

# Each part of the global report in its code's colour.
check "the title (\\LC)" "$(attributes_at global "Top ")" "fg=36 bold=1 rev=0"
check "the count (\\RD)" "$(attributes_at global "10 Downloads")" "fg=31 bold=0 rev=0"
check "the title's words after it (\\LC)" "$(attributes_at global "Downloads for")" "fg=36 bold=1 rev=0"
check "the board's name (\\RD)" "$(attributes_at global "TINY BOARD")" "fg=31 bold=0 rev=0"
check "the report's name (\\NO\\LC)" "$(attributes_at global "(Global)")" "fg=36 bold=1 rev=0"
check "a column heading (\\WH)" "$(attributes_at global "Filename")" "fg=37 bold=1 rev=0"
check "the separator (\\BL)" "$(attributes_at global "-----")" "fg=34 bold=0 rev=0"
check "the first entry (\\WH)" "$(attributes_at global "1 ALPHA.ZIP")" "fg=37 bold=1 rev=0"
check "the second entry (\\LC)" "$(attributes_at global "2 BETA.ARC")" "fg=36 bold=1 rev=0"
check "after Global.ANS, plain colours" "$(attributes_at global "after")" "fg=default bold=0 rev=0"

# The area's description: its CP437 characters, its own sequence as text.
check "the description's CP437 characters in UTF-8" \
  "$(grep -c 'Café ╔═╗ ░▒▓ ?\[5mX' "$tmp/uploads.text")" "1"
check "the description (\\YE)" "$(attributes_at uploads "Café")" "fg=33 bold=1 rev=0"
check "the description's sequence shown as text" "$(attributes_at uploads "[5mX")" "fg=33 bold=1 rev=0"
check "and not obeyed (no blinking)" "$(grep -c $'\e\\[5m' "$tmp/uploads.sgr")" "0"
check "the title of UPLOADS (\\LC)" "$(attributes_at uploads "Top ")" "fg=36 bold=1 rev=0"
check "after UPLOADS.ANS, plain colours" "$(attributes_at uploads "after")" "fg=default bold=0 rev=0"

if [[ $fail -ne 0 ]]; then
  echo "--- Global.ANS pane:"; cat -v "$tmp/global.sgr"
  echo "--- UPLOADS.ANS pane:"; cat -v "$tmp/uploads.sgr"
  exit 1
fi
echo "ok: the ANSI files in a real terminal"
