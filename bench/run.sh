#!/usr/bin/env bash
# The performance benchmark: builds Release in its own build directory,
# generates a synthetic board (under /dev/shm when it exists, so the figures
# measure the program and not the disk), times repeated runs and prints the
# medians, the ratios to the floor and the peak resident memory. Exits 1 when
# a target is missed, 2 when a run fails. Not part of the test suite.
#
#   ./bench/run.sh [--reps N] [--scale-reps N] [--huge-reps N] [--areas N] [--files M] [--keep]
#
# Environment: BENCH_BUILD (build directory, default build-bench),
# BENCH_WORK (where boards go, default /dev/shm or $TMPDIR), BENCH_DISK_WORK
# (a folder on a real disk for the one run measured there, default the
# build directory or $TMPDIR, whichever is not in memory).
#
# Targets (every ratio is to the floor measured in the same run):
#   all-time runs                      <= 1.5 x floor
#   history mode, per-area files       <= 3.0 x floor
#   history per-file cost, 65,535 files <= 1.3 x its cost at 1,000 files
#     (random names, and numbered names differing in their last digits)
#   history per-file cost, 1,000,000 files <= 2.0 x its cost at 65,535 files
#   a 200 MB history file of foreign names beside 65,535 files
#                                      <= 3.0 x cat of the two files
#   10,000 areas, -s -d -e=TXT         <= 2.0 x the same run without -e=TXT
#   10,000 areas whose host names are in lower case (as under DOSBox),
#     all-time run                     <= 3.0 x the same run on exact names
#   40,000 areas in lower case on a real disk, -s -d -e=TXT
#                                      <= 3.0 x the same run on exact names in memory
#   -s -d -e=TXT with --json=, --html=, --ansi=
#                                      <= 1.3 x the same run without them
#   peak resident memory of every run  <= 16 MiB, but for the 1,000,000-file
#     area: <= 4 MiB + 2 bytes per byte of the smaller of its two files, and
#     the 40,000-area runs (shown, not held to it)
set -euo pipefail

REPS=11
SCALE_REPS=61
HUGE_REPS=3
AREAS=200
FILES=5000
KEEP=0
while [ $# -gt 0 ]; do
  case "$1" in
    --reps) REPS=$2; shift 2 ;;
    --scale-reps) SCALE_REPS=$2; shift 2 ;;
    --huge-reps) HUGE_REPS=$2; shift 2 ;;
    --areas) AREAS=$2; shift 2 ;;
    --files) FILES=$2; shift 2 ;;
    --keep) KEEP=1; shift ;;
    *) sed -n '2,14p' "$0"; exit 2 ;;
  esac
done

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BENCH_BUILD:-$ROOT/build-bench}
if [ -z "${BENCH_WORK:-}" ]; then
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then BENCH_WORK=/dev/shm; else BENCH_WORK=${TMPDIR:-/tmp}; fi
fi
WORK=$(mktemp -d "$BENCH_WORK/zorvane-bench.XXXXXX")
# A folder on a real disk, for the run whose syncs must reach one: the
# first of these that is not in memory.
in_memory() { case "$(stat -f -c %T "$1" 2>/dev/null)" in tmpfs|ramfs|"") return 0 ;; *) return 1 ;; esac; }
DISK=
for d in ${BENCH_DISK_WORK:-} "$BUILD" "${TMPDIR:-/tmp}"; do
  mkdir -p "$d" 2>/dev/null || continue
  if ! in_memory "$d"; then DISK=$(mktemp -d "$d/zorvane-bench-disk.XXXXXX"); break; fi
done
cleanup() {
  if [ "$KEEP" = 1 ]; then
    echo "boards kept in $WORK${DISK:+ and $DISK}"
  else
    rm -rf "$WORK"
    if [ -n "$DISK" ]; then rm -rf "$DISK"; fi
  fi
}
trap cleanup EXIT

echo "building Release in $BUILD ..."
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target zorvane make_bench_board bench_measure >/dev/null
ZORVANE=$BUILD/zorvane
MEASURE=$BUILD/bench_measure

echo "generating boards in $WORK ..."
"$BUILD/make_bench_board" --areas "$AREAS" --files "$FILES" "$WORK/board"
# Small areas come many to a board (about 64,000 files in all), so that
# their work stands well above the noise of starting a process; each such
# board's fixed cost is measured on as many empty areas.
areas_of() { case "$1" in 1000) echo 64 ;; 8000) echo 8 ;; *) echo 1 ;; esac; }
for n in 0 1000 8000 65535 1000000; do
  "$BUILD/make_bench_board" --areas "$(areas_of "$n")" --files "$n" "$WORK/scale$n" >/dev/null
done
for a in 64 8; do
  "$BUILD/make_bench_board" --areas "$a" --files 0 "$WORK/scale0x$a" >/dev/null
done
# The same size with numbered names (F0000000.ZIP, ...), which differ in
# their last digits only: the index must not crowd them together.
"$BUILD/make_bench_board" --areas 1 --files 65535 --numbered "$WORK/scale65535n" >/dev/null
# A history file from elsewhere: 200 MB of records of names the area does
# not hold, so that every lookup misses all of them.
"$BUILD/make_bench_board" --areas 1 --files 65535 --foreign-history 200000000 "$WORK/foreign" >/dev/null
# Many small areas, each with its own report file under -e=.
"$BUILD/make_bench_board" --areas 10000 --files 20 "$WORK/many" >/dev/null
# The same board with every host name in lower case, as a board kept under
# DOSBox often has it: the DOS names are found in another case.
"$BUILD/make_bench_board" --areas 10000 --files 20 --lower-case "$WORK/manylower" >/dev/null
# 40,000 such areas: with exact names in memory, and in lower case on a real disk.
"$BUILD/make_bench_board" --areas 40000 --files 20 "$WORK/huge" >/dev/null
if [ -n "$DISK" ]; then
  "$BUILD/make_bench_board" --areas 40000 --files 20 --lower-case "$DISK/huge" >/dev/null
fi

FAILED=0
BROKEN=0
RSS_LIMIT_KIB=$((16 * 1024))
DIR_FILES=("$WORK"/board/SL/FILES/*/*.DIR)
DIR_BYTES=$(cat "${DIR_FILES[@]}" | wc -c)

# Wall times and peak resident memory of every run, by the run's name.
declare -A TIMES PEAKS

# run_once NAME DIR CMD...: runs CMD in DIR (the board root, which is also
# drive C:) and adds its wall time (seconds) and peak (KiB) to NAME's.
run_once() {
  local name=$1 dir=$2 out t rss code
  shift 2
  out=$(cd "$dir" && ZORVANE_DRIVE_C="$dir" "$MEASURE" "$@")
  read -r t rss code <<<"$out"
  if [ "$code" != 0 ]; then
    echo "run failed with exit code $code: (in $dir) $*" >&2
    BROKEN=1
  fi
  TIMES[$name]+=" $t"
  if [ "$rss" -gt "${PEAKS[$name]:-0}" ]; then PEAKS[$name]=$rss; fi
}

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
# figures NAME: sets MEDIAN and PEAK of NAME's runs.
figures() {
  # shellcheck disable=SC2086
  MEDIAN=$(median ${TIMES[$1]})
  PEAK=${PEAKS[$1]}
}

ms() { awk -v s="$1" 'BEGIN {printf "%9.2f ms", s * 1000}'; }
mib() { awk -v k="$1" 'BEGIN {printf "%5.1f MiB", k / 1024}'; }
le() { awk -v a="$1" -v b="$2" 'BEGIN {exit !(a <= b)}'; }

# verdict OK: the word for a figure (1 met, 0 missed). Called in $(...),
# so the miss itself is recorded by the caller with note_miss.
verdict() { if [ "$1" = 1 ]; then echo ok; else echo MISSED; fi; }
note_miss() { if [ "$1" != 1 ]; then FAILED=1; fi; }

# rss_ok: 1 when PEAK is within the limit.
rss_ok() { if [ "$PEAK" -le "$RSS_LIMIT_KIB" ]; then echo 1; else echo 0; fi; }

# report_ratio LABEL LIMIT: one line for a zorvane run against the floor.
report_ratio() {
  local label=$1 limit=$2 ratio ok=0 rok
  ratio=$(awk -v a="$MEDIAN" -v b="$FLOOR" 'BEGIN {printf "%.2f", a / b}')
  le "$ratio" "$limit" && ok=1
  rok=$(rss_ok)
  note_miss "$ok"
  note_miss "$rok"
  printf '%-34s %s  %5sx floor (<= %s) %-6s  rss %s %s\n' "$label" "$(ms "$MEDIAN")" "$ratio" "$limit" \
    "$(verdict $ok)" "$(mib "$PEAK")" "$(verdict "$rok")"
}

# A history run changes only the .DLS files (each is replaced by its
# successor) and writes report files, so putting the generated .DLS files
# back (and removing the reports) resets a board; the .DIR files are left
# alone, as the floor's and the all-time runs' are.
# restore_dls FROM TO: copies FROM's .DLS files over TO's.
restore_dls() {
  local dls
  for dls in "$1"/SL/FILES/*/*.DLS; do
    cp -p "$dls" "$2/${dls#"$1/"}"
  done
}
HIST=$WORK/hist
cp -a "$WORK/board" "$HIST"
# restore_many FROM TO: the same for a board of thousands of areas, in a
# few processes rather than one per file (its names in either case).
restore_many() {
  (cd "$1" && find . -iname '*.DLS' -print0 | xargs -0 cp -p --parents -t "$2")
}

echo
echo "machine: $(nproc) cores, $(awk -F': ' '/model name/ {print $2; exit}' /proc/cpuinfo)"
echo "board: $AREAS areas x $FILES files = $((AREAS * FILES)) entries, $DIR_BYTES bytes of .DIR files, in $BENCH_WORK"
echo "figures: medians of $REPS runs ($SCALE_REPS for the scaling runs); rss: peak over the runs"
echo

# The floor and the three runs take turns, so that the ratios compare runs
# made under the same load.
for ((r = 0; r < REPS; r++)); do
  run_once floor "$WORK/board" cat "${DIR_FILES[@]}"
  run_once all "$WORK/board" "$ZORVANE"
  run_once all_d "$WORK/board" "$ZORVANE" -d
  restore_dls "$WORK/board" "$HIST"
  rm -f "$HIST"/*.TXT
  run_once hist "$HIST" "$ZORVANE" -s -d -e=TXT
done

figures floor
FLOOR=$MEDIAN
printf '%-34s %s                                   rss %s\n' "floor: cat of every .DIR" "$(ms "$FLOOR")" "$(mib "$PEAK")"
figures all
report_ratio "all-time: zorvane" 1.5
figures all_d
report_ratio "all-time: zorvane -d" 1.5
figures hist
report_ratio "history: zorvane -s -d -e=TXT" 3.0
if [ ! -e "$HIST/GAMES000.TXT" ] || ls "$HIST"/SL/FILES/*/*.'$$$' >/dev/null 2>&1; then
  echo "history run left no report file or left a .\$\$\$ file behind" >&2
  BROKEN=1
fi

echo
echo "scaling: areas of N files, zorvane -s (history mode), cost per file after the fixed cost of a run"
# The sizes take turns, so that a drift of the machine's speed during the
# runs falls on all of them alike; empty areas, as many as the board has,
# give the fixed cost of a run (start, configuration, discovery, each
# area's files opened), which is taken off before dividing.
SIZES=(0 0x64 0x8 1000 8000 65535 65535n 1000000)
declare -A SCALE_PER T0
areas_of_empty() { if [ "$1" = 0 ]; then echo 1; else echo "${1#0x}"; fi; }
for n in "${SIZES[@]}"; do cp -a "$WORK/scale$n" "$WORK/run$n"; done
for ((r = 0; r < SCALE_REPS; r++)); do
  for n in "${SIZES[@]}"; do
    restore_dls "$WORK/scale$n" "$WORK/run$n"
    run_once "scale$n" "$WORK/run$n" "$ZORVANE" -s
  done
done
for n in "${SIZES[@]}"; do
  figures "scale$n"
  if [ "${n%%x*}" = 0 ]; then
    T0[$(areas_of_empty "$n")]=$MEDIAN
    rok=$(rss_ok)
    note_miss "$rok"
    printf '%-34s %s  (fixed cost)                     rss %s %s\n' "  $(areas_of_empty "$n") empty area(s)" "$(ms "$MEDIAN")" "$(mib "$PEAK")" "$(verdict "$rok")"
  else
    a=$(areas_of "${n%n}")
    per=$(awk -v t="$MEDIAN" -v t0="${T0[$a]}" -v n="${n%n}" -v a="$a" 'BEGIN {printf "%.1f", (t - t0) / (n * a) * 1e9}')
    SCALE_PER[$n]=$per
    if [ "$n" = 1000000 ]; then
      # Past 65,535 entries the index may grow with the smaller of the two
      # files: 4 MiB and 2 bytes per byte of it.
      small=$(stat -c %s "$WORK"/scale$n/SL/FILES/*/*.DLS)
      dir=$(stat -c %s "$WORK"/scale$n/SL/FILES/*/*.DIR)
      if [ "$dir" -lt "$small" ]; then small=$dir; fi
      limit=$((4 * 1024 + small * 2 / 1024))
      rok=0
      if [ "$PEAK" -le "$limit" ]; then rok=1; fi
      note_miss "$rok"
      printf '%-34s %s  %7s ns/file                   rss %s %s (<= %s)\n' "  ${n} files" "$(ms "$MEDIAN")" "$per" \
        "$(mib "$PEAK")" "$(verdict "$rok")" "$(mib "$limit")"
      continue
    fi
    rok=$(rss_ok)
    note_miss "$rok"
    label="  ${n%n} files"
    if [ "$a" != 1 ]; then label="  ${n%n} files (x $a areas)"; fi
    if [ "$n" != "${n%n}" ]; then label="  ${n%n} numbered files"; fi
    printf '%-34s %s  %7s ns/file                   rss %s %s\n' "$label" "$(ms "$MEDIAN")" "$per" "$(mib "$PEAK")" "$(verdict "$rok")"
  fi
done
for size in 65535 65535n; do
  ratio=$(awk -v a="${SCALE_PER[$size]}" -v b="${SCALE_PER[1000]}" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 99)}')
  ok=0
  le "$ratio" 1.3 && ok=1
  note_miss "$ok"
  label="  per file, 65535 vs 1000 files"
  if [ "$size" = 65535n ]; then label="  the same, 65535 numbered"; fi
  printf '%-34s %5sx (<= 1.3) %s\n' "$label" "$ratio" "$(verdict $ok)"
done
ratio=$(awk -v a="${SCALE_PER[1000000]}" -v b="${SCALE_PER[65535]}" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 99)}')
ok=0
le "$ratio" 2.0 && ok=1
note_miss "$ok"
printf '%-34s %5sx (<= 2.0) %s\n' "  per file, 1000000 vs 65535 files" "$ratio" "$(verdict $ok)"

echo
echo "a history file of 200 MB of foreign names beside 65,535 files, zorvane -s"
# Its floor is reading the two files once; the run reads the history file
# once and the .DIR twice (the area's names, then the scan), and replaces
# the history file with the area's own (which frees the 200 MB).
cp -a "$WORK/foreign" "$WORK/foreignrun"
FOREIGN_FILES=("$WORK"/foreignrun/SL/FILES/*/*.DIR "$WORK"/foreignrun/SL/FILES/*/*.DLS)
for ((r = 0; r < REPS; r++)); do
  restore_dls "$WORK/foreign" "$WORK/foreignrun"
  run_once foreign_floor "$WORK/foreignrun" cat "${FOREIGN_FILES[@]}"
  run_once foreign "$WORK/foreignrun" "$ZORVANE" -s
done
figures foreign_floor
FLOOR=$MEDIAN
printf '%-34s %s                                   rss %s\n' "  floor: cat of the .DIR and .DLS" "$(ms "$FLOOR")" "$(mib "$PEAK")"
figures foreign
report_ratio "  zorvane -s" 3.0

echo
echo "10,000 areas of 20 files, history mode, zorvane -s -d with and without -e=TXT"
# The .DLS files are put back and the report files removed before each
# run (untimed); the two runs take turns.
cp -a "$WORK/many" "$WORK/manyrun"
for ((r = 0; r < REPS; r++)); do
  restore_many "$WORK/many" "$WORK/manyrun"
  run_once many_d "$WORK/manyrun" "$ZORVANE" -s -d
  restore_many "$WORK/many" "$WORK/manyrun"
  find "$WORK/manyrun" -maxdepth 1 -name '*.TXT' -delete
  run_once many_e "$WORK/manyrun" "$ZORVANE" -s -d -e=TXT
done
if [ ! -e "$WORK/manyrun/GAME0000.TXT" ]; then
  echo "the run with -e=TXT left no report file" >&2
  BROKEN=1
fi
figures many_d
FLOOR=$MEDIAN
rok=$(rss_ok)
note_miss "$rok"
printf '%-34s %s  (the floor here)                 rss %s %s\n' "  zorvane -s -d" "$(ms "$FLOOR")" "$(mib "$PEAK")" "$(verdict "$rok")"
figures many_e
report_ratio "  zorvane -s -d -e=TXT" 2.0

echo
echo "10,000 areas of 20 files, all-time, zorvane: host names in lower case (as under DOSBox) and exact"
# The runs take turns; an all-time run changes nothing on the board.
for ((r = 0; r < REPS; r++)); do
  run_once many_exact "$WORK/many" "$ZORVANE"
  run_once many_lower "$WORK/manylower" "$ZORVANE"
done
figures many_exact
FLOOR=$MEDIAN
rok=$(rss_ok)
note_miss "$rok"
printf '%-34s %s  (the floor here)                 rss %s %s\n' "  exact names" "$(ms "$FLOOR")" "$(mib "$PEAK")" "$(verdict "$rok")"
figures many_lower
report_ratio "  names in lower case" 3.0

echo
echo "40,000 areas of 20 files, history mode, zorvane -s -d -e=TXT: exact names in memory, lower case on a real disk"
# The .DLS files are put back and the report files removed before each run
# (untimed); the two runs take turns. The peak memory is shown, not held to
# the 16 MiB of the smaller boards.
cp -a "$WORK/huge" "$WORK/hugerun"
if [ -n "$DISK" ]; then cp -a "$DISK/huge" "$DISK/hugerun"; fi
for ((r = 0; r < HUGE_REPS; r++)); do
  restore_many "$WORK/huge" "$WORK/hugerun"
  find "$WORK/hugerun" -maxdepth 1 -name '*.TXT' -delete
  run_once huge_mem "$WORK/hugerun" "$ZORVANE" -s -d -e=TXT
  if [ -n "$DISK" ]; then
    restore_many "$DISK/huge" "$DISK/hugerun"
    find "$DISK/hugerun" -maxdepth 1 -iname '*.TXT' -delete
    run_once huge_disk "$DISK/hugerun" "$ZORVANE" -s -d -e=TXT
  fi
done
figures huge_mem
FLOOR=$MEDIAN
printf '%-34s %s  (the floor here)                 rss %s\n' "  exact names, in memory" "$(ms "$FLOOR")" "$(mib "$PEAK")"
if [ -n "$DISK" ]; then
  figures huge_disk
  ratio=$(awk -v a="$MEDIAN" -v b="$FLOOR" 'BEGIN {printf "%.2f", a / b}')
  ok=0
  le "$ratio" 3.0 && ok=1
  note_miss "$ok"
  printf '%-34s %s  %5sx floor (<= 3.0) %-6s  rss %s\n' "  lower case, on $(stat -f -c %T "$DISK")" "$(ms "$MEDIAN")" \
    "$ratio" "$(verdict $ok)" "$(mib "$PEAK")"
else
  echo "  lower case, on a real disk: no folder off memory found (set BENCH_DISK_WORK); not measured"
fi

echo
echo "the benchmark board with the JSON, HTML and ANSI outputs: the nightly run, and -d, with and without them"
# The nightly run (history mode, a bulletin per report) is what the outputs
# are added to; its .DLS files are put back and every output removed before
# each run (untimed). The runs take turns.
for ((r = 0; r < REPS; r++)); do
  restore_dls "$WORK/board" "$HIST"
  rm -f "$HIST"/*.TXT "$HIST"/*.ANS "$HIST/top.json" "$HIST/top.html"
  run_once nightly "$HIST" "$ZORVANE" -s -d -e=TXT
  restore_dls "$WORK/board" "$HIST"
  rm -f "$HIST"/*.TXT
  run_once nightly_outputs "$HIST" "$ZORVANE" -s -d -e=TXT --json=top.json --html=top.html --ansi=ANS
  run_once plain_d "$WORK/board" "$ZORVANE" -d
  rm -f "$WORK"/board/*.ANS "$WORK/board/top.json" "$WORK/board/top.html"
  run_once outputs_d "$WORK/board" "$ZORVANE" -d --json=top.json --html=top.html --ansi=ANS
done
if [ ! -s "$HIST/top.json" ] || [ ! -s "$HIST/top.html" ] || [ ! -e "$HIST/Global.ANS" ]; then
  echo "the run with the outputs left no JSON, HTML or ANSI file" >&2
  BROKEN=1
fi
figures nightly
FLOOR=$MEDIAN
rok=$(rss_ok)
note_miss "$rok"
printf '%-34s %s  (the floor here)                 rss %s %s\n' "  zorvane -s -d -e=TXT" "$(ms "$FLOOR")" "$(mib "$PEAK")" "$(verdict "$rok")"
figures nightly_outputs
report_ratio "  with --json= --html= --ansi=" 1.3
# For the record, without a target: the same outputs beside the lighter -d.
figures plain_d
FLOOR=$MEDIAN
printf '%-34s %s  (for the record)                 rss %s\n' "  zorvane -d" "$(ms "$FLOOR")" "$(mib "$PEAK")"
figures outputs_d
ratio=$(awk -v a="$MEDIAN" -v b="$FLOOR" 'BEGIN {printf "%.2f", a / b}')
printf '%-34s %s  %5sx (no target)                rss %s\n' "  with --json= --html= --ansi=" "$(ms "$MEDIAN")" "$ratio" "$(mib "$PEAK")"

echo
if [ "$BROKEN" = 1 ]; then echo "a run failed"; exit 2; fi
if [ "$FAILED" = 1 ]; then echo "a target was missed"; exit 1; fi
echo "all targets met"
