#!/usr/bin/env bash
# Installs what is missing, builds tavro and kivex with warnings as errors,
# runs every test, checks the core with clang-tidy and the changed lines'
# format, then builds and runs the suite again with clang (its fuzz
# harnesses as libFuzzer fuzzers over their corpora) and under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
. tools/install-deps.sh
tavro_install_deps

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRO_WERROR=ON
cmake --build build/test -j"$jobs"
ctest --test-dir build/test --output-on-failure -j"$jobs" --timeout 600
# The faults clang-tidy finds in the core, and the format of the lines
# changed since main; either fails the run.
tools/clang-tidy.sh build/test "$jobs"
tools/check-format.sh main

# The benchmarks are built once, above.
cmake -S . -B build/clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DTAVRO_WERROR=ON -DTAVRO_FUZZ=ON -DTAVRO_BUILD_BENCH=OFF
cmake --build build/clang -j"$jobs"
ctest --test-dir build/clang --output-on-failure -j"$jobs" --timeout 600

cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DTAVRO_WERROR=ON -DTAVRO_SANITIZE=ON \
      -DTAVRO_BUILD_BENCH=OFF
cmake --build build/sanitize -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/sanitize --output-on-failure -j"$jobs" --timeout 900
