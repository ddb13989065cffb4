#!/usr/bin/env bash
# coverage_sections.sh FUZZER PROGRAM...: the fuzzer carries the coverage
# sections that libFuzzer follows (so that the check can see them at all),
# and none of the programs that are installed does.
set -euo pipefail
sections() { readelf -SW "$1" | grep -o '__sancov_[a-z]*' | sort -u || true; }

fuzzer=$1
shift
if [ -z "$(sections "$fuzzer")" ]; then
  echo "no coverage sections in $fuzzer: the check cannot tell" >&2
  exit 1
fi
status=0
for program in "$@"; do
  found=$(sections "$program")
  if [ -n "$found" ]; then
    echo "$program carries fuzzing coverage:" $found >&2
    status=1
  fi
done
exit $status
