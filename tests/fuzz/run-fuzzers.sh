#!/usr/bin/env bash
# Runs every libFuzzer program of a build made with -DQUJ_FUZZ=ON for its fixed number of inputs,
# from its seeds and committed regression inputs, two at a time on two cores (one at a time on one).
#
#   tests/fuzz/run-fuzzers.sh BUILD_DIR [RUNS]      RUNS overrides every program's own count
#
# Inputs the run makes stay in a temporary folder. A crash fails the run; the input that caused it is
# copied to BUILD_DIR/tests/fuzz/crashes/<program>/: add it to tests/fuzz/regressions/<program>/ once
# the fault is mended, and the ordinary test run replays it from then on.
set -euo pipefail
build=${1:?usage: run-fuzzers.sh BUILD_DIR [RUNS]}
override=${2:-}
list=$build/tests/fuzz/fuzzers.list
[ -f "$list" ] || { echo "run-fuzzers: $list not found (configure with -DQUJ_FUZZ=ON)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
crashes=$build/tests/fuzz/crashes
rm -rf "$crashes"

run_one() {
  local name=$1 program=$2 runs=$3 seeds=$4 regressions=$5 dict=${6:-}
  [ -n "$override" ] && runs=$override
  mkdir -p "$work/$name/corpus" "$work/$name/artifacts"
  local dirs=("$work/$name/corpus" "$seeds")
  [ -d "$regressions" ] && dirs+=("$regressions")
  local options=()
  [ -n "$dict" ] && options+=(-dict="$dict")
  local start=$SECONDS
  if "$program" -runs="$runs" -seed=1 -timeout=120 -rss_limit_mb=4096 -print_final_stats=1 "${options[@]}" \
       -artifact_prefix="$work/$name/artifacts/" "${dirs[@]}" >"$work/$name/log" 2>&1; then
    echo "$name: $(grep -m1 'stat::number_of_executed_units' "$work/$name/log" | awk '{print $2}') inputs, clean" \
      "($((SECONDS - start)) s)"
  else
    echo "$name: FAILED"
    tail -n 40 "$work/$name/log"
    mkdir -p "$crashes/$name"
    cp "$work/$name/artifacts/"* "$crashes/$name/" 2>/dev/null || true
    return 1
  fi
}
export -f run_one
export work override crashes

jobs=$(nproc)
[ "$jobs" -gt 2 ] && jobs=2
# one line a program: name, program, inputs, seed folder, regression folder[, dictionary]; each line is
# handed over whole (xargs -L would join a line that ends in a blank to the next) and split here
run_line() {
  local fields
  read -r -a fields <<<"$1"
  run_one "${fields[@]}"
}
export -f run_line
grep -v '^$' "$list" | xargs -d '\n' -n 1 -P "$jobs" bash -c 'run_line "$1"' _
