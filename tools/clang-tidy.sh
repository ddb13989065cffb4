#!/usr/bin/env bash
# Runs clang-tidy with the project's .clang-tidy over the core: every source
# under reader/ outside the windows (and outside widgets/, app/ and
# resources/, which are Qt's side), kivex (companion/) and tavro-unzip
# (unarchiver/), compiled as the build directory's compile commands say.
# Prints each finding and fails when there is one.
# Usage: clang-tidy.sh BUILD_DIR [JOBS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
jobs=${2:-$(nproc)}
commands=$build/compile_commands.json
if [[ ! -f $commands ]]; then
  echo "$commands is missing: configure $build first" >&2
  exit 1
fi
cd "$root"
sources=()
while IFS= read -r file; do
  # Only what the build compiles: a source of a disabled option has no commands.
  grep -qF "\"$root/$file\"" "$commands" && sources+=("$file")
done < <(find reader companion unarchiver -name '*.cpp' -not -path '*/windows/*' \
           -not -path 'reader/widgets/*' -not -path 'reader/app/*' \
           -not -path 'reader/resources/*' | sort)
echo "clang-tidy: ${#sources[@]} core sources, $jobs at a time"
if ! printf '%s\n' "${sources[@]}" |
  xargs -P "$jobs" -n 1 clang-tidy -p "$build" --quiet 2> >(grep -v 'warnings\? generated' >&2); then
  echo "clang-tidy found faults in the core (see above)"
  exit 1
fi
echo "clang-tidy: no findings"
