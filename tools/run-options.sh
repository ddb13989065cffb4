# Sourced by the scripts that time or measure whole runs of the reader
# (first-message-time.sh, peak-memory.sh).

# read_run_options USAGE "$@": the options [-n runs] [BUILD_DIR]; sets
# `runs` (keeping the caller's default without -n) and `build` (default
# build/run, else build/test).
read_run_options() {
  local usage=$1 option OPTIND=1
  shift
  while getopts n: option; do
    case $option in
      n) runs=$OPTARG ;;
      *) echo "usage: $usage" >&2; exit 2 ;;
    esac
  done
  shift $((OPTIND - 1))
  build=${1:-}
  if [ -z "$build" ]; then
    build=build/run
    [ -x "$build/bench/first_message_driver" ] || build=build/test
  fi
}

# require_programs PROGRAM...: each built, and xvfb-run installed.
require_programs() {
  local program
  for program in "$@"; do
    [ -x "$program" ] || { echo "missing $program: build $build first" >&2; exit 1; }
  done
  command -v xvfb-run > /dev/null || { echo "xvfb-run is missing (Debian package xvfb)" >&2; exit 1; }
}
