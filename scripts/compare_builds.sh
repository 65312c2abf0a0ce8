#!/usr/bin/env bash
# Shows that two builds of zorvane behave the same: each case of the table
# below (the option sets, environment variables and failures the end-to-end
# tests use) is run by OLD, then by NEW, each on its own fresh copy of the
# board at the same absolute path, so that paths in diagnostics match. For
# every run, standard output and standard error must be the same bytes and
# the exit code the same number; after the case, the board's whole tree (the
# rewritten .DLS files, the report files in the current directory, names,
# kinds and modes) must be the same too. History runs that the nightly job
# repeats are run twice in a row, the second reading what the first wrote.
# The two builds of a case run seconds apart, so the dates in the reports'
# titles agree (unless midnight falls between them).
#
#   scripts/compare_builds.sh OLD_BINARY NEW_BINARY
#
# Boards: example/ (run as scripts/run-example.sh runs it) and a benchmark
# board of 40 areas of 300 files, made once by make_bench_board (taken from
# COMPARE_BENCH_GENERATOR, beside OLD or NEW, or from build-dev/).
#
# Environment:
#   COMPARE_RUNNER  a command put before each binary, e.g. "wine" to compare
#                   two Windows builds (zorvane.exe): the loader is then found
#                   as the tests find it (tests/support/wine_loader.sh), host
#                   paths in ZORVANE_DRIVE_C, ZORVANE_DOSBOX_CONF and
#                   ZORVANE_PRINTER are given as Wine's Z: paths, and cases
#                   that cannot apply on Windows (ulimit, user nobody, flock,
#                   lp, /dev/full) are skipped. WINEPREFIX defaults to one made
#                   in the work directory.
#   COMPARE_WORK    where the boards go (default: a new directory in /tmp)
#   COMPARE_KEEP=1  keep the work directory: the results of each case that
#                   differs are left in differing/NAME.old and NAME.new
#   COMPARE_ONLY    a regular expression: run only the cases it matches
#   COMPARE_VERBOSE=1  show each case's standard error (of OLD) under its line
#
# Prints one line per case (same, DIFFERENT with what differs, or skipped)
# and a summary. Exits 0 when every case is the same, 1 when one differs,
# 2 when the comparison itself cannot be made.

# The setups and the cleanup are called by name (case_ setup=, trap); DOS
# paths end in a backslash inside single quotes.
# shellcheck disable=SC2317,SC1003
set -uo pipefail

die() { echo "compare_builds: $*" >&2; exit 2; }
[[ $# -eq 2 ]] || { awk 'NR > 1 && !/^#/ { exit } NR > 1' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
[[ -f $1 ]] || die "no binary $1"
[[ -f $2 ]] || die "no binary $2"
old=$(realpath "$1")
new=$(realpath "$2")

# --- the runner ---------------------------------------------------------------
read -ra runner <<<"${COMPARE_RUNNER:-}"
wine=0
if [[ ${#runner[@]} -gt 0 && ${runner[0]##*/} == wine* ]]; then
  wine=1
  if ! command -v "${runner[0]}" >/dev/null; then
    skip() { die "$*"; }
    loader=
    # shellcheck source=SCRIPTDIR/../tests/support/wine_loader.sh
    . "$root/tests/support/wine_loader.sh"
    find_wine_loader
    runner[0]=$loader
  fi
fi
if [[ ${#runner[@]} -gt 0 ]]; then
  runner[0]=$(command -v "${runner[0]}") || die "no runner ${COMPARE_RUNNER}"
fi
exe_name=zorvane
if [[ $wine == 1 || ${old,,} == *.exe ]]; then exe_name=zorvane.exe; fi

# --- the work directory ----------------------------------------------------------
if [[ -n ${COMPARE_WORK:-} ]]; then
  mkdir -p "$COMPARE_WORK" || die "cannot create $COMPARE_WORK"
  work=$(mktemp -d "$(realpath "$COMPARE_WORK")/compare.XXXXXX")
else
  work=$(mktemp -d /tmp/zorvane-compare.XXXXXX)
fi
# User nobody must reach the board and the binary (the cases run without
# privileges when this script runs as root).
chmod 755 "$work"
board=$work/board
lock_fd=
wineserver=
cleanup() {
  [[ -n $lock_fd ]] && exec {lock_fd}<&-
  [[ -n $wineserver ]] && "$wineserver" -k 2>/dev/null
  if [[ ${COMPARE_KEEP:-0} == 1 ]]; then
    echo "work directory kept: $work"
  else
    chmod -R u+rwX "$work" 2>/dev/null
    rm -rf "$work"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# --- Wine ---------------------------------------------------------------------------
if [[ $wine == 1 ]]; then
  export WINEPREFIX=${WINEPREFIX:-$work/wine-prefix}
  export WINEDEBUG=${WINEDEBUG:--all}
  # A new prefix says so on standard error: it is made before any case.
  "${runner[@]}" winepath -w / </dev/null >/dev/null 2>&1 || die "cannot start Wine (${runner[*]}) in $WINEPREFIX"
  server=$(dirname "$(realpath "${runner[0]}")")/wineserver
  [[ -x $server ]] || server=$(command -v wineserver || true)
  # A server kept up for the whole comparison: each start then takes a
  # fraction of the time. One already up for the prefix is left alone.
  if [[ -n $server ]] && "$server" -p 2>/dev/null; then wineserver=$server; fi
fi

# A host path as the program under the runner names it.
host_path() {
  if [[ $wine == 1 && $1 == /* ]]; then
    local w="Z:$1"
    echo "${w//\//\\}"
  else
    echo "$1"
  fi
}

# --- the boards -----------------------------------------------------------------------
generator=${COMPARE_BENCH_GENERATOR:-}
if [[ -z $generator ]]; then
  for g in "$(dirname "$old")/make_bench_board" "$(dirname "$new")/make_bench_board" "$root/build-dev/make_bench_board"; do
    if [[ -x $g ]]; then generator=$g; break; fi
  done
fi
[[ -n $generator && -x $generator ]] || die "no make_bench_board (set COMPARE_BENCH_GENERATOR, or cmake --build --preset dev)"
mkdir -p "$work/pristine" "$work/bin" "$work/res"
cp -R "$root/example/." "$work/pristine/example/" || die "cannot copy $root/example"
# As scripts/run-example.sh does: the history files get the generator's date.
find "$work/pristine/example" -iname '*.dls' -exec touch -d '1995-06-01 12:00' {} +
"$generator" --areas 40 --files 300 --per-def 16 "$work/pristine/bench" >/dev/null ||
  die "$generator could not make the benchmark board"

# --- one case ----------------------------------------------------------------------------
# The environment every run starts from: no variable of the caller's but these.
base_env=("PATH=/usr/bin:/bin")
for v in HOME USER LOGNAME TZ LANG LC_ALL WINEPREFIX WINEDEBUG; do
  if [[ -n ${!v:-} ]]; then base_env+=("$v=${!v}"); fi
done
if [[ $(id -u) == 0 ]]; then is_root=1; else is_root=0; fi
# By their whole paths: a case may set PATH to a folder without them.
timeout=$(command -v timeout) || die "timeout (coreutils) is missing"
sh=$(command -v sh)
setpriv=$(command -v setpriv || true)
[[ $is_root == 0 || -n $setpriv ]] || die "setpriv (util-linux) is missing: it runs cases as user nobody"

total=0
same=0
different=0
skipped=0

# What a case needs, set by case_ from its KEY=VALUE words.
reset_options() {
  opt_env=()
  opt_drive=1
  opt_cwd=.
  opt_setup=
  opt_shell=
  opt_out=pipe
  opt_argv0=
  opt_unpriv=0
  opt_linux=0
  opt_cmp_err=1
}

# run_one SIDE N ARGS...: the N-th run of the case by the binary in
# $work/bin, its results saved under $work/res/SIDE.
run_one() {
  local side=$1 n=$2
  shift 2
  local res=$work/res/$side env=("${base_env[@]}") e name value cmd=()
  if [[ $opt_drive == 1 ]]; then
    case $current_board in
      example) env+=("ZORVANE_DRIVE_C=$(host_path "$board/drive_c")") ;;
      bench) env+=("ZORVANE_DRIVE_C=$(host_path "$board")") ;;
    esac
  fi
  for e in "${opt_env[@]}"; do
    name=${e%%=*}
    value=${e#*=}
    value=${value//@B/$board}
    case $name in
      ZORVANE_DRIVE_? | ZORVANE_DOSBOX_CONF | ZORVANE_PRINTER) value=$(host_path "$value") ;;
    esac
    env+=("$name=$value")
  done
  if [[ $opt_unpriv == 1 && $is_root == 1 ]]; then
    cmd+=("$setpriv" --reuid=65534 --regid=65534 --clear-groups --)
  fi
  # Descriptors above 2 are closed first, as the tests' shell does.
  if [[ -n $opt_shell ]]; then
    cmd+=("$sh" -c "exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-; $opt_shell; exec \"\$@\"" sh)
  fi
  cmd+=("${runner[@]}" "$work/bin/${opt_argv0:-$exe_name}" "$@")
  local dir=$board/$opt_cwd
  case $opt_out in
    pipe)
      (cd "$dir" && exec env -i "${env[@]}" "$timeout" -k 5 120 "${cmd[@]}") </dev/null 2>"$res/err$n" | cat >"$res/out$n"
      echo "${PIPESTATUS[0]}" >"$res/rc$n"
      ;;
    file)
      (cd "$dir" && exec env -i "${env[@]}" "$timeout" -k 5 120 "${cmd[@]}") </dev/null 2>"$res/err$n" >"$res/out$n"
      echo "$?" >"$res/rc$n"
      ;;
    closed-pipe)
      # Standard output a pipe to head -c 100 that head has already closed:
      # head takes 100 bytes of padding and ends, and only then (once a
      # write to the pipe fails) is the program started, so its first write
      # is the one that fails, in every run.
      (
        cd "$dir" || exit 126
        trap '' PIPE
        printf '%100s' ''
        while printf x 2>/dev/null; do sleep 0.01; done
        exec env -i "${env[@]}" "$timeout" -k 5 120 "${cmd[@]}"
      ) </dev/null 2>"$res/err$n" | head -c 100 >"$res/out$n"
      echo "${PIPESTATUS[0]}" >"$res/rc$n"
      ;;
    head)
      # Closed while the program writes: which write fails first depends on
      # timing, so standard error (which names the area) is not compared.
      (cd "$dir" && exec env -i "${env[@]}" "$timeout" -k 5 120 "${cmd[@]}") </dev/null 2>"$res/err$n" | head -c 100 >"$res/out$n"
      echo "${PIPESTATUS[0]}" >"$res/rc$n"
      ;;
  esac
}

# The board's names, kinds and modes (and link targets), one a line.
listing() { (cd "$1" && find . -printf '%p %y %m %l\n' | LC_ALL=C sort); }

# run_side SIDE BINARY RUNS ARGS...: a fresh board, the case's setup, RUNS
# runs, then the board moved to $work/res/SIDE/tree.
run_side() {
  local side=$1 binary=$2 runs=$3 n
  shift 3
  rm -rf "${work:?}/res/$side" "${work:?}/bin/"*
  mkdir -p "$work/res/$side"
  cp -p "$binary" "$work/bin/${opt_argv0:-$exe_name}"
  chmod -R u+rwX "$board" 2>/dev/null
  rm -rf "$board"
  cp -a "$work/pristine/$current_board" "$board"
  if [[ -n $opt_setup ]]; then (cd "$board" && "$opt_setup"); fi
  # The lock another run holds: taken here, so that it is held while the
  # binary runs (which does not inherit the descriptor).
  if [[ -n ${lock_path:-} ]]; then
    exec {lock_fd}<"$board/$lock_path"
    flock -x "$lock_fd"
  fi
  if [[ $opt_unpriv == 1 && $is_root == 1 ]]; then chown -R 65534:65534 "$board"; fi
  for ((n = 1; n <= runs; n++)); do
    if [[ -n $lock_fd ]]; then
      run_one "$side" "$n" "$@" {lock_fd}<&-
    else
      run_one "$side" "$n" "$@"
    fi
  done
  if [[ -n $lock_fd ]]; then exec {lock_fd}<&-; lock_fd=; fi
  listing "$board" >"$work/res/$side/listing"
  chmod -R u+rwX "$board" 2>/dev/null
  mv "$board" "$work/res/$side/tree"
}

# case_ NAME BOARD RUNS 'ARGS' [KEY=VALUE...]: runs one case by both
# binaries and prints its line. BOARD is example or bench; ARGS are split at
# blanks. Keys:
#   env=NAME=VALUE   an environment variable (@B in VALUE: the board's root)
#   nodrive          no ZORVANE_DRIVE_C (the board's drive C: is not mapped)
#   cwd=DIR          the directory the run starts in, under the board's root
#   setup=FUNCTION   called in the board's root before the runs
#   lock=PATH        a file of the board locked (flock) by another process
#   shell=COMMANDS   run by sh before the program (ulimit, closed streams)
#   out=MODE         standard output: pipe (default), file, closed-pipe, head
#   argv0=NAME       the program's file name (its name in the usage text)
#   unpriv           as user nobody when run as root (permission bits hold)
#   linux            the case cannot apply to a Windows build under Wine
case_() {
  local name=$1 b=$2 runs=$3 args kv why='' n part diffs=()
  read -ra args <<<"$4"
  shift 4
  reset_options
  lock_path=
  for kv in "$@"; do
    case $kv in
      env=*) opt_env+=("${kv#env=}") ;;
      nodrive) opt_drive=0 ;;
      cwd=*) opt_cwd=${kv#cwd=} ;;
      setup=*) opt_setup=${kv#setup=} ;;
      lock=*) lock_path=${kv#lock=}; opt_linux=1 ;;
      shell=*) opt_shell=${kv#shell=} ;;
      out=*) opt_out=${kv#out=} ;;
      argv0=*) opt_argv0=${kv#argv0=} ;;
      unpriv) opt_unpriv=1 ;;
      linux) opt_linux=1 ;;
      *) die "case $name: unknown key $kv" ;;
    esac
  done
  if [[ $opt_out == head ]]; then opt_cmp_err=0; fi
  if [[ -n ${COMPARE_ONLY:-} && ! $name =~ $COMPARE_ONLY ]]; then return; fi
  total=$((total + 1))
  if [[ $wine == 1 && $opt_linux == 1 ]]; then why="not under Wine"; fi
  if [[ $wine == 1 && $opt_unpriv == 1 ]]; then why="as user nobody: Wine runs only as its prefix's owner"; fi
  if [[ -n $why ]]; then
    printf '%-10s %s (%s)\n' skipped "$name" "$why"
    skipped=$((skipped + 1))
    return
  fi
  current_board=$b
  run_side old "$old" "$runs" "${args[@]}"
  run_side new "$new" "$runs" "${args[@]}"
  local o=$work/res/old w=$work/res/new
  for ((n = 1; n <= runs; n++)); do
    part=
    [[ $runs -gt 1 ]] && part=" of run $n"
    cmp -s "$o/out$n" "$w/out$n" || diffs+=("standard output$part")
    if [[ $opt_cmp_err == 1 ]]; then cmp -s "$o/err$n" "$w/err$n" || diffs+=("standard error$part"); fi
    cmp -s "$o/rc$n" "$w/rc$n" || diffs+=("exit code$part ($(cat "$o/rc$n") and $(cat "$w/rc$n"))")
  done
  cmp -s "$o/listing" "$w/listing" || diffs+=("the board's names or modes")
  diff -r --no-dereference "$o/tree" "$w/tree" >/dev/null 2>&1 || diffs+=("the board's files")
  local note=" (exit"
  for ((n = 1; n <= runs; n++)); do note+=" $(cat "$o/rc$n")"; done
  note+=")"
  [[ $opt_cmp_err == 0 ]] && note+=" (standard error not compared: where the write fails depends on timing)"
  if [[ ${#diffs[@]} -eq 0 ]]; then
    printf '%-10s %s%s\n' same "$name" "$note"
    same=$((same + 1))
  else
    local joined
    printf -v joined '%s, ' "${diffs[@]}"
    printf '%-10s %s: %s\n' DIFFERENT "$name" "${joined%, }"
    different=$((different + 1))
    if [[ ${COMPARE_KEEP:-0} == 1 ]]; then
      mkdir -p "$work/differing"
      mv "$work/res/old" "$work/differing/$name.old"
      mv "$work/res/new" "$work/differing/$name.new"
    fi
  fi
  if [[ ${COMPARE_VERBOSE:-0} == 1 && -d $o ]]; then
    for ((n = 1; n <= runs; n++)); do sed 's/^/    | /' "$o/err$n"; done
  fi
}

# --- setups (run in the board's root) ---------------------------------------------------
crlf() { printf '%s\r\n' "$@"; }
ex_pick_list() { printf 'games\r\nc:\\x\\texts.dir\n\x1aprogram\r\n' >PICK.LST; }
ex_more_list() { printf 'Comms' >MORE.TXT; ex_pick_list; }
ex_hundred_and_one_names() { { for i in $(seq 1 100); do crlf "N$i"; done; crlf GAMES; } >NAMES.LST; }
ex_junk_report() { head -c 5000 /dev/zero | tr '\0' x >Report.Txt; }
read_only_dir() { mkdir RO && chmod 555 RO; }
ex_dosbox_conf() { crlf '[autoexec]' 'mount c drive_c' 'imgmount d cd.iso -t iso' >dosbox.conf; }
empty_bin() { mkdir empty-bin; }
# Areas whose folder is missing, on an unmapped drive, and whose .DIR is a folder.
ex_broken_areas() {
  crlf 'GONE;Gone away;C:\FILES\GONE\' 'CDROM;Disc;D:\CDROM\' 'ODD;Odd one;C:\FILES\ODD\' >drive_c/SL/FILE3.DEF
  mkdir -p drive_c/files/ODD/ODD.DIR
}
# Reports that meet in one file: GLOBAL beside Global, and games beside GAMES.
ex_clashing_reports() {
  crlf 'GLOBAL;All of it;C:\FILES\ALL\' 'games;More games;C:\FILES\MORE\' >drive_c/SL/FILE3.DEF
  mkdir -p drive_c/files/ALL drive_c/files/MORE
  cp drive_c/files/gif/GRAPHICS.DIR drive_c/files/ALL/GLOBAL.DIR
  cp drive_c/files/games/GAMES.DIR drive_c/files/MORE/games.DIR
}
ex_games_history_cut() { printf PART >>drive_c/files/games/GAMES.DLS && touch -d '1995-06-01 12:00' drive_c/files/games/GAMES.DLS; }
ex_utils_history_cut() { printf PART >>drive_c/files/Utils/utils.dls && touch -d '1995-06-01 12:00' drive_c/files/Utils/utils.dls; }
ex_games_history_unreadable() { chmod 0 drive_c/files/games/GAMES.DLS; }
ex_games_folder_read_only() { chmod 555 drive_c/files/games; }
bn_pick_list() { crlf utils001 'C:\SL\FILES\PROG017\PROG017.DIR' MISC032 >PICK.LST; }
bn_read_only_cwd() { mkdir RO && chmod 555 RO; }

# --- the cases ---------------------------------------------------------------------------
echo "old: $old"
echo "new: $new"
[[ ${#runner[@]} -gt 0 ]] && echo "runner: ${runner[*]}"
echo

# The example board, from its root; drive C: is drive_c/.
case_ ex_all_time example 1 ''
case_ ex_d example 1 '-d'
case_ ex_s_d_twice example 2 '-s -d'
case_ ex_nightly_twice example 2 '-s -d -e=BBS -cf'
case_ ex_stdout_file example 2 '-s -d -e=TXT' out=file
case_ ex_n example 1 '-n'
case_ ex_n_d example 1 '-n -d'
case_ ex_s_n_twice example 2 '-s -n'
case_ ex_b_d example 1 '-b -d'
case_ ex_cs_b_d example 1 '-cs -b -d'
case_ ex_nnn_5 example 1 '-5 -d'
case_ ex_nnn_100 example 1 '-100 -b'
case_ ex_nnn_101 example 1 '-101'
case_ ex_nnn_0 example 1 '-0 -d'
case_ ex_f example 1 '-f=REPORT.TXT'
case_ ex_cf_f example 1 '-cf -f=REPORT.TXT -d'
case_ ex_cs_cf_f_existing example 1 '-cs -cf -f=report.txt' setup=ex_junk_report
case_ ex_s_d_f_twice example 2 '-s -d -b -f=REPORT.TXT'
case_ ex_e_txt example 1 '-d -e=TXT'
case_ ex_e_empty example 1 '-e= -cf'
case_ ex_l_name example 1 '-l=utils -d'
case_ ex_l_list example 1 '-l=@pick -b' setup=ex_pick_list
case_ ex_l_name_and_list example 2 '-s -l=comms -l=@MORE.TXT -n -d' setup=ex_more_list
case_ ex_l_no_match example 1 '-l=NOSUCH'
case_ ex_l_101_names example 1 '-l=@NAMES' setup=ex_hundred_and_one_names
case_ ex_l_list_missing example 1 '-l=@NOLIST'
case_ ex_config_missing example 1 '-d' cwd=drive_c
case_ ex_i_empty example 1 '-i=' cwd=drive_c/SL
case_ ex_i_config_missing example 1 '-i=C:\SL\'
case_ ex_i_unmapped_drive example 1 '-i=D:\SL\'
case_ ex_drive_not_mapped example 1 '-d' nodrive
case_ ex_drive_mapped_nowhere example 1 '-s -d' env=ZORVANE_DRIVE_C=@B/nowhere
case_ ex_dosbox_conf example 2 '-s -d' nodrive env=ZORVANE_DOSBOX_CONF=@B/dosbox.conf setup=ex_dosbox_conf
case_ ex_dosbox_conf_missing example 1 '-d' nodrive env=ZORVANE_DOSBOX_CONF=@B/none.conf
case_ ex_drive_beats_dosbox_conf example 1 '-d' env=ZORVANE_DOSBOX_CONF=@B/dosbox.conf setup=ex_dosbox_conf
case_ ex_printer example 1 '-P -cs' env=ZORVANE_PRINTER=@B/LPT.TXT
case_ ex_printer_and_file example 1 '-p -d -f=REPORT.TXT' env=ZORVANE_PRINTER=@B/LPT.TXT
case_ ex_printer_unused example 1 '-d' env=ZORVANE_PRINTER=@B/LPT.TXT
case_ ex_printer_missing example 1 '-p' env=ZORVANE_PRINTER=@B/no/such/lpt1
case_ ex_lp_not_found example 1 '-p' env=PATH=@B/empty-bin setup=empty_bin linux
case_ ex_invalid_parameter example 1 '-x'
case_ ex_invalid_after_p_and_f example 1 '-p -f=out.txt -E=x -b' argv0=REPORTS.EXE env=ZORVANE_PRINTER=@B/lpt.txt
case_ ex_sd_read_as_s example 1 '-sd'
case_ ex_nope_read_as_n example 1 '-nope'
case_ ex_b_with_value example 1 '-b=x -d'
case_ ex_broken_areas example 1 '-d -e=TXT' setup=ex_broken_areas
case_ ex_clashing_reports example 1 '-e=TXT' setup=ex_clashing_reports
case_ ex_history_cut_read example 1 '-s -d' setup=ex_games_history_cut
case_ ex_history_cut_unread example 2 '-s -d' setup=ex_utils_history_cut
case_ ex_history_unreadable example 1 '-s' setup=ex_games_history_unreadable unpriv
case_ ex_area_folder_read_only example 1 '-s -d' setup=ex_games_folder_read_only unpriv
case_ ex_report_folder_missing example 1 '-f=C:\NO\REPORT.TXT'
case_ ex_report_read_only_dir example 1 '-s -d -f=RO\REPORT.TXT' setup=read_only_dir unpriv
case_ ex_report_full_disk example 1 '-s -d -f=/dev/full' linux
case_ ex_report_file_too_large example 1 '-s -d -f=REPORT.TXT' 'shell=ulimit -f 1' linux
case_ ex_too_few_descriptors example 1 '-s' 'shell=ulimit -n 4' linux
case_ ex_stdout_closed example 1 '-s -f=REPORT.TXT' 'shell=exec >&-' setup=ex_broken_areas
case_ ex_stderr_closed example 1 '-s -f=REPORT.TXT' 'shell=exec 2>&-' setup=ex_broken_areas
case_ ex_all_streams_closed example 1 '-s -d -e=TXT' 'shell=exec <&- >&- 2>&-'
case_ ex_stdout_pipe_closed example 1 '-s -d' out=closed-pipe
case_ ex_lock_wait_not_a_number example 2 '-s -d' env=ZORVANE_LOCK_WAIT=soon
case_ ex_lock_held example 1 '-s -d' env=ZORVANE_LOCK_WAIT=0 lock=drive_c/files/games/GAMES.DIR

# The benchmark board (40 areas of 300 files, with history), from its root,
# which is also drive C:.
case_ bn_all_time bench 1 ''
case_ bn_d_100_b bench 1 '-d -100 -b'
case_ bn_s_twice bench 2 '-s'
case_ bn_s_d_e_txt_twice bench 2 '-s -d -e=TXT'
case_ bn_s_n_twice bench 2 '-s -n'
case_ bn_cs_cf_f bench 1 '-cs -cf -d -f=REPORT.TXT'
case_ bn_l_twice bench 2 '-s -d -l=GAMES000 -l=@PICK' setup=bn_pick_list
case_ bn_i_drive_root bench 1 '-i=C: -d' cwd=SL
case_ bn_i_backslash_twice bench 2 '-I=C:\ -s -e=TXT' cwd=SL/FILES
case_ bn_config_missing bench 1 '-s' cwd=SL
case_ bn_drive_not_mapped bench 1 '-s -d' nodrive
case_ bn_lock_wait bench 2 '-s -d' env=ZORVANE_LOCK_WAIT=5
case_ bn_e_read_only_cwd bench 1 '-s -e=TXT -i=C:' cwd=RO setup=bn_read_only_cwd unpriv
case_ bn_stdout_pipe_closed bench 1 '-s -d -e=TXT' out=closed-pipe
case_ bn_stdout_head_c_100 bench 1 '-d -100' out=head

echo
echo "$total cases: $same same, $different DIFFERENT, $skipped skipped"
[[ $different -eq 0 ]] || exit 1
exit 0
