#!/usr/bin/env bash
# Checks that every #include of the project's own headers in src/ points down
# the layers that cmake/layers.cmake lists (README, "A guide to the source"):
# a folder includes its own headers and those of lower levels; folders of one
# level (report and stats) never include each other; main.cc stands with the
# top level. Test files (*_test.cc) may include anything in src/ and the test
# support in tests/; no product file includes tests/.
# Prints each offending line and exits 1 when there is one.
#   check_layers.sh [SOURCE_ROOT]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# Level of each folder, from the one line of cmake/layers.cmake.
declare -A level=([tests]=99)
levels=$(sed -nE 's/^set\(ZORVANE_LAYER_LEVELS (.*)\)$/\1/p' cmake/layers.cmake)
[ -n "$levels" ] || { echo "check_layers: no ZORVANE_LAYER_LEVELS line in cmake/layers.cmake"; exit 1; }
n=0
for group in $levels; do
  for folder in ${group//,/ }; do level[$folder]=$n; done
  n=$((n + 1))
done
level[main.cc]=$((n - 1))

rank() { echo "${level[$1]:--1}"; }

bad=0
while IFS= read -r file; do
  rel=${file#src/}
  layer=${rel%%/*}
  from=$(rank "$layer")
  if [ "$from" -lt 0 ]; then
    echo "$file: in no known layer"
    bad=1
    continue
  fi
  is_test=0
  case $file in *_test.cc) is_test=1 ;; esac
  while IFS= read -r line; do
    target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/' <<<"$line")
    to_layer=${target%%/*}
    to=$(rank "$to_layer")
    if [ "$to" -lt 0 ]; then
      echo "$file: includes \"$target\", which is in no known layer"
      bad=1
    elif [ "$to_layer" = tests ]; then
      [ "$is_test" = 1 ] || { echo "$file: product code includes test support \"$target\""; bad=1; }
    elif [ "$is_test" = 0 ] && [ "$to" -gt "$from" ]; then
      echo "$file: includes \"$target\" from a higher layer ($layer -> $to_layer)"
      bad=1
    elif [ "$is_test" = 0 ] && [ "$to" = "$from" ] && [ "$to_layer" != "$layer" ] && [ "$layer" != main.cc ]; then
      echo "$file: includes \"$target\" from a layer of its own level ($layer -> $to_layer)"
      bad=1
    fi
  done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
done < <(find src -name '*.h' -o -name '*.cc' | sort)

if [ "$bad" != 0 ]; then
  echo "include_layers: includes against the layers (see README, A guide to the source)"
  exit 1
fi
echo "include_layers: every include in src/ points down the layers"
