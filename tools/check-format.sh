#!/usr/bin/env bash
# Checks that the lines a change touches follow .clang-format: the C++ lines
# that differ between the merge base with BASE and the working tree,
# committed or not. Lines the change leaves alone are not looked at, so
# older code is formatted when it is next changed. Prints what clang-format
# would make of them and fails when that differs.
# Usage: check-format.sh [BASE]   (default: main)
set -euo pipefail
cd "$(dirname "$0")/.."
base=${1:-main}
if ! git rev-parse --verify --quiet "$base^{commit}" > /dev/null; then
  echo "check-format: no branch $base to compare with; nothing checked"
  exit 0
fi
since=$(git merge-base "$base" HEAD)
changes=$(git clang-format --diff --extensions cpp,h "$since" -- 2>&1 || true)
if [[ $changes == *"diff --git"* ]]; then
  echo "$changes"
  echo "check-format: the lines above, changed since $base, do not follow .clang-format" \
       "(git clang-format $since formats them)"
  exit 1
fi
echo "check-format: the changed lines follow .clang-format"
