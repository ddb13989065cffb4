#!/usr/bin/env bash
# tools/fuzz.sh [-r executions] [-j parallel] [-w workers] [seconds [harness...]]: builds
# the fuzz harnesses of tests/fuzz with clang in build/fuzz (libFuzzer,
# AddressSanitizer, UndefinedBehaviorSanitizer) and runs all of them (or
# those named), then prints executions, speed, coverage and faults per
# harness.
#
# Each harness runs for the given time (default 60 seconds); with -r it runs
# until it has made that many executions, and the time (0: none) is then
# the most it may take. -j runs at most that many harnesses at once (default:
# all); the others wait for a free place. -w runs each harness as that many
# processes on its one corpus (default 1), which pick up each other's finds;
# the executions are their sum, shared out among them.
#
# Each harness fuzzes build/fuzz/campaign/<harness>/corpus, seeded from
# tests/fuzz/corpus/<harness> and kept from one campaign to the next. A
# harness that stops at a fault starts again until its time or executions
# are used up; the inputs of the faults land in
# build/fuzz/campaign/<harness>/faults. Once a fault is fixed, copy its
# input into tests/fuzz/corpus/<harness>/ so that ctest keeps running it.
# FUZZ_BUILD_DIR chooses another build directory.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: tools/fuzz.sh [-r executions] [-j parallel] [-w workers] [seconds [harness...]]" >&2
  exit 2
}
runs=0
parallel=0
workers=1
while getopts r:j:w: option; do
  case $option in
    r) runs=$OPTARG ;;
    j) parallel=$OPTARG ;;
    w) workers=$OPTARG ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[[ $runs =~ ^[0-9]+$ && $parallel =~ ^[0-9]+$ && $workers =~ ^[1-9][0-9]*$ ]] || usage
seconds=${1:-$([ "$runs" -gt 0 ] && echo 0 || echo 60)}
[[ $seconds =~ ^[0-9]+$ ]] || usage
[ "$seconds" -gt 0 ] || [ "$runs" -gt 0 ] || usage
shift $(($# > 0 ? 1 : 0))
build=${FUZZ_BUILD_DIR:-build/fuzz}
campaign=$build/campaign

cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRO_WERROR=ON -DTAVRO_SANITIZE=ON \
      -DTAVRO_FUZZ=ON -DTAVRO_BUILD_BENCH=OFF > /dev/null
cmake --build "$build" -j"${FUZZ_BUILD_JOBS:-6}" --target fuzz_harnesses

# The harnesses that work on files do so below $TMPDIR: memory is faster
# than a disk that flushes every replaced file.
scratch_parent=/dev/shm
[ -d "$scratch_parent" ] && [ -w "$scratch_parent" ] || scratch_parent=${TMPDIR:-/tmp}
scratch=$(mktemp -d "$scratch_parent/tavro-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  for seeds in tests/fuzz/corpus/*/; do
    harnesses+=("$(basename "$seeds")")
  done
fi
for name in "${harnesses[@]}"; do
  if [ ! -x "$build/tests/fuzz/fuzz_$name" ]; then
    echo "no harness named $name" >&2
    exit 2
  fi
done

# The executions the logs given report.
executions_in() {
  awk '/^stat::number_of_executed_units:/ { n += $2 } END { print n + 0 }' "$@"
}

# One process of a harness (its log: $work/log.<worker>), run until its time
# or its share of the executions is used up, again after each fault; stops
# early when a fault repeats on the same input (one of its corpus, say).
fuzz_worker() {
  local name=$1 work=$campaign/$1 log=$campaign/$1/log.$2
  local deadline=$((SECONDS + seconds)) share=$(((runs + workers - 1) / workers))
  local faults runs_with_fault=0 limits
  touch "$log"
  while :; do
    limits=()
    if [ "$seconds" -gt 0 ]; then
      [ $((deadline - SECONDS)) -gt 0 ] || break
      limits+=(-max_total_time=$((deadline - SECONDS)))
    fi
    if [ "$runs" -gt 0 ]; then
      local done_runs
      done_runs=$(executions_in "$log")
      [ "$done_runs" -lt "$share" ] || break
      limits+=(-runs=$((share - done_runs)))
    fi
    if TMPDIR=$scratch ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
       "$build/tests/fuzz/fuzz_$name" "${limits[@]}" -timeout=10 -print_final_stats=1 \
       -artifact_prefix="$work/faults/" "$work/corpus" >> "$log" 2>&1; then
      # A run that ends without a fault has used up what it was given.
      break
    fi
    runs_with_fault=$((runs_with_fault + 1))
    faults=$(find "$work/faults" -type f | wc -l)
    [ "$faults" -ge "$runs_with_fault" ] || break
  done
}

# Runs one harness's workers; the time they took goes to $work/seconds.
fuzz_one() {
  local name=$1 work=$campaign/$1 start=$SECONDS worker
  rm -rf "$work/faults" "$work"/log* "$work/seconds"
  mkdir -p "$work/corpus" "$work/faults"
  for seed in tests/fuzz/corpus/"$name"/*; do
    [ -e "$work/corpus/${seed##*/}" ] || cp "$seed" "$work/corpus/"
  done
  for ((worker = 1; worker <= workers; ++worker)); do
    fuzz_worker "$name" "$worker" &
  done
  wait
  echo $((SECONDS - start)) > "$work/seconds"
}

for name in "${harnesses[@]}"; do
  if [ "$parallel" -gt 0 ]; then
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  fi
  fuzz_one "$name" &
done
wait

printf '%-20s %14s %9s %7s %8s %7s\n' harness executions exec/s cov ft faults
for name in "${harnesses[@]}"; do
  logs=("$campaign/$name"/log.*)
  executions=$(executions_in "${logs[@]}")
  spent=$(cat "$campaign/$name/seconds" 2>/dev/null || echo 0)
  # Coverage as the furthest worker saw it.
  read -r cov ft < <(awk '/ cov: [0-9]+ ft: [0-9]+/ {
      for (i = 1; i < NF; ++i) {
        if ($i == "cov:" && $(i + 1) > c) c = $(i + 1); if ($i == "ft:" && $(i + 1) > f) f = $(i + 1) } }
      END { print c + 0, f + 0 }' "${logs[@]}")
  faults=$(find "$campaign/$name/faults" -type f | wc -l)
  printf '%-20s %14s %9s %7s %8s %7s\n' "$name" "$executions" $((executions / (spent > 0 ? spent : 1))) \
         "$cov" "$ft" "$faults"
done
faults=()
for name in "${harnesses[@]}"; do
  while IFS= read -r fault; do faults+=("$fault"); done < <(find "$campaign/$name/faults" -type f | sort)
done
if [ ${#faults[@]} -gt 0 ]; then
  echo
  echo "Faults (run one again with: $build/tests/fuzz/fuzz_<harness> <file>):"
  printf '%s\n' "${faults[@]}"
fi
