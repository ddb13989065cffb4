#!/usr/bin/env bash
# tools/fuzz.sh [seconds [harness...]]: builds the fuzz harnesses of
# tests/fuzz with clang in build/fuzz (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs all of them (or those named) at once
# for the given time (default 60 seconds), then prints executions, coverage
# and faults per harness.
#
# Each harness fuzzes build/fuzz/campaign/<harness>/corpus, seeded from
# tests/fuzz/corpus/<harness> and kept from one campaign to the next. A
# harness that stops at a fault starts again until its time is up; the
# inputs of the faults land in build/fuzz/campaign/<harness>/faults. Once a
# fault is fixed, copy its input into tests/fuzz/corpus/<harness>/ so that
# ctest keeps running it. FUZZ_BUILD_DIR chooses another build directory.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
if ! [[ $seconds =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
  echo "usage: tools/fuzz.sh [seconds [harness...]]" >&2
  exit 2
fi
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

# Runs one harness until its time is up, again after each fault; stops
# early when a fault repeats on the same input (one of its corpus, say).
fuzz_one() {
  local name=$1 work=$campaign/$1
  local deadline=$((SECONDS + seconds)) left faults runs_with_fault=0
  rm -rf "$work/faults" "$work/log"
  mkdir -p "$work/corpus" "$work/faults"
  for seed in tests/fuzz/corpus/"$name"/*; do
    [ -e "$work/corpus/${seed##*/}" ] || cp "$seed" "$work/corpus/"
  done
  while left=$((deadline - SECONDS)); [ "$left" -gt 0 ]; do
    if TMPDIR=$scratch ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
       "$build/tests/fuzz/fuzz_$name" -max_total_time="$left" -timeout=10 -print_final_stats=1 \
       -artifact_prefix="$work/faults/" "$work/corpus" >> "$work/log" 2>&1; then
      continue
    fi
    runs_with_fault=$((runs_with_fault + 1))
    faults=$(find "$work/faults" -type f | wc -l)
    [ "$faults" -ge "$runs_with_fault" ] || break
  done
}

for name in "${harnesses[@]}"; do
  fuzz_one "$name" &
done
wait

printf '%-20s %14s %9s %7s %8s %7s\n' harness executions exec/s cov ft faults
for name in "${harnesses[@]}"; do
  log=$campaign/$name/log
  executions=$(awk '/^stat::number_of_executed_units:/ { n += $2 } END { print n + 0 }' "$log")
  read -r cov ft < <(awk '/ cov: [0-9]+ ft: [0-9]+/ {
      for (i = 1; i < NF; ++i) { if ($i == "cov:") c = $(i + 1); if ($i == "ft:") f = $(i + 1) } }
      END { print c + 0, f + 0 }' "$log")
  faults=$(find "$campaign/$name/faults" -type f | wc -l)
  printf '%-20s %14s %9s %7s %8s %7s\n' "$name" "$executions" $((executions / seconds)) \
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
