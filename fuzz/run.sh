#!/usr/bin/env bash
# Builds and runs the libFuzzer harnesses (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/.
#
#   fuzz/run.sh short            each harness for FUZZ_SECONDS (default 10) seconds,
#                                all at once; part of scripts/test.sh
#   fuzz/run.sh long [seconds] [harness...]
#                                each harness (default: all) for [seconds] (default
#                                3600) on several workers sharing one corpus, the
#                                cores (FUZZ_CORES, default all) shared out by how
#                                slow each harness is; prints and keeps
#                                (build-fuzz/long-report-<id>.txt) the executions
#                                per harness
#
# New inputs go to build-fuzz/corpus/<harness>/, seeded from fuzz/corpus/<harness>/;
# a crash leaves its input in build-fuzz/artifacts/<harness>/ and fails the run.
# Without clang or its fuzzer runtime (Debian packages clang-14 and
# libclang-rt-14-dev, which scripts/setup.sh installs) it skips with the reason
# and exits 0.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-short}
harnesses=(dir_file dls_file config def_file name_list options whole_run)
out=build-fuzz
cores=${FUZZ_CORES:-$(nproc 2>/dev/null || echo 2)}

pick_compiler() {
  for c in clang++-14 clang++; do
    if command -v "$c" >/dev/null 2>&1; then echo "$c"; return 0; fi
  done
  return 1
}

# True when the compiler can link a libFuzzer program with the sanitizers.
fuzzer_links() {
  local probe
  probe=$(mktemp -d)
  printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
    'extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }' > "$probe/p.cc"
  "$1" -fsanitize=fuzzer,address,undefined "$probe/p.cc" -o "$probe/p" >/dev/null 2>&1
  local ok=$?
  rm -rf "$probe"
  return $ok
}

if ! cxx=$(pick_compiler); then
  echo "fuzz: skipped: no clang++ on this machine (scripts/setup.sh installs clang-14 and libclang-rt-14-dev)"
  exit 0
fi
if ! fuzzer_links "$cxx"; then
  echo "fuzz: skipped: $cxx cannot link -fsanitize=fuzzer,address,undefined (scripts/setup.sh installs libclang-rt-14-dev, the fuzzer and sanitizer runtimes)"
  exit 0
fi

cmake -S fuzz -B "$out" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out" -j "$cores" >/dev/null

export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

max_len() { [ "$1" = whole_run ] && echo 8192 || echo 4096; }

# run_one HARNESS SECONDS LOG: one fuzzing process.
run_one() {
  local h=$1 secs=$2 log=$3
  mkdir -p "$out/corpus/$h" "$out/artifacts/$h"
  "$out/fuzz_$h" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -max_len="$(max_len "$h")" \
    -print_final_stats=1 -artifact_prefix="$out/artifacts/$h/" \
    "$out/corpus/$h" "fuzz/corpus/$h" >"$log" 2>&1
}

executions() { grep -h '^stat::number_of_executed_units' "$@" 2>/dev/null | awk '{s += $2} END {print s + 0}'; }

case "$mode" in
  short)
    secs=${FUZZ_SECONDS:-10}
    mkdir -p "$out/logs"
    pids=()
    for h in "${harnesses[@]}"; do
      run_one "$h" "$secs" "$out/logs/short-$h.log" &
      pids+=($!)
    done
    failed=0
    for i in "${!harnesses[@]}"; do
      h=${harnesses[$i]}
      if wait "${pids[$i]}"; then
        echo "fuzz $h: $(executions "$out/logs/short-$h.log") executions, no crash"
      else
        echo "fuzz $h: FAILED (see $out/logs/short-$h.log and $out/artifacts/$h/)"
        grep -E 'ERROR|fuzz check failed|runtime error|SUMMARY' "$out/logs/short-$h.log" | head -5 || true
        failed=1
      fi
    done
    exit $failed
    ;;
  long)
    secs=${2:-3600}
    [ $# -gt 2 ] && harnesses=("${@:3}")
    id=$(date -u +%Y%m%dT%H%M%S)
    mkdir -p "$out/logs"
    # Cores shared out by how slow each harness is: the whole run is the
    # slowest by far, the decoders and the option parser the fastest.
    declare -A weight=([whole_run]=5 [dir_file]=2 [dls_file]=2 [def_file]=2)
    total=0
    for h in "${harnesses[@]}"; do total=$(( total + ${weight[$h]:-1} )); done
    pids=()
    summary=""
    for h in "${harnesses[@]}"; do
      workers=$(( cores * ${weight[$h]:-1} / total ))
      [ "$workers" -ge 1 ] || workers=1
      summary="$summary $h:$workers"
      for w in $(seq 1 "$workers"); do
        ( renice -n 10 "$BASHPID" >/dev/null; run_one "$h" "$secs" "$out/logs/long-$id-$h-$w.log" ) &
        pids+=($!)
      done
    done
    echo "fuzz long: $secs s, workers per harness:$summary"
    failed=0
    for p in "${pids[@]}"; do wait "$p" || failed=1; done
    report=$out/long-report-$id.txt
    {
      echo "fuzz long run $id: $secs s, workers per harness:$summary"
      for h in "${harnesses[@]}"; do
        crashes=$(find "$out/artifacts/$h" -type f 2>/dev/null | wc -l)
        printf '%-10s %14s executions  %s crash inputs\n' "$h" "$(executions "$out"/logs/long-"$id"-"$h"-*.log)" "$crashes"
      done
    } | tee "$report"
    exit $failed
    ;;
  *)
    echo "usage: fuzz/run.sh short | long [seconds] [harness...]" >&2
    exit 2
    ;;
esac
