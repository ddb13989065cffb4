#!/usr/bin/env bash
# tools/first-message-time.sh [-n runs] [BUILD_DIR]: times packet -> first
# message painted through the reader's start-up and windows on a virtual X
# display (Xvfb), for generated packets of 10 000 messages in one conference
# and 65 000 messages in 1, 5, 50, 500 and 1 000 conferences (the
# generator's most). For each packet the runs are interleaved: tavro-unzip, kivex with
# Info-ZIP unzip, and the floor (Messages.Dat inflated with libdeflate and
# read once), `runs` times each (default 7); it prints the medians in
# milliseconds and their ratios as a Markdown table.
# BUILD_DIR (default build/run, else build/test) holds bench/first_message_driver
# and tools/tavro-packetgen.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=7
while getopts n: option; do
  case $option in
    n) runs=$OPTARG ;;
    *) echo "usage: tools/first-message-time.sh [-n runs] [BUILD_DIR]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
build=${1:-}
if [ -z "$build" ]; then
  build=build/run
  [ -x "$build/bench/first_message_driver" ] || build=build/test
fi
driver=$build/bench/first_message_driver
generator=$build/tools/tavro-packetgen
for program in "$driver" "$generator"; do
  [ -x "$program" ] || { echo "missing $program: build $build first" >&2; exit 1; }
done
command -v xvfb-run > /dev/null || { echo "xvfb-run is missing (Debian package xvfb)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
packets=("10000 1" "65000 1" "65000 5" "65000 50" "65000 500" "65000 1000")
for spec in "${packets[@]}"; do
  read -r messages conferences <<< "$spec"
  "$generator" --packet "$work/P${messages}C${conferences}.QWK" --messages "$messages" \
    --conferences "$conferences" --bbs-id BENCH > /dev/null
done

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# One display for every run, so that a run does not pay for starting it.
cat > "$work/measure.sh" << 'INNER'
#!/usr/bin/env bash
set -euo pipefail
driver=$1 runs=$2 packet=$3 out=$4
for ((i = 0; i < runs; i++)); do
  for setting in tavro-unzip kivex --floor; do
    time=$(QT_QPA_PLATFORM=xcb "$driver" "$packet" "$setting" 2> /dev/null) ||
      { echo "the run with $setting failed on $packet" >&2; exit 1; }
    echo "$time" >> "$out.$setting"
  done
done
INNER
chmod +x "$work/measure.sh"

echo "| Packet | floor (ms) | tavro-unzip (ms) | kivex + unzip (ms) | tavro-unzip / floor | kivex / tavro-unzip |"
echo "|---|---|---|---|---|---|"
for spec in "${packets[@]}"; do
  read -r messages conferences <<< "$spec"
  packet=$work/P${messages}C${conferences}.QWK
  xvfb-run -a -s "-screen 0 1280x1024x24" "$work/measure.sh" "$driver" "$runs" "$packet" "$work/times"
  floor=$(median < "$work/times.--floor")
  own=$(median < "$work/times.tavro-unzip")
  kivex=$(median < "$work/times.kivex")
  rm -f "$work"/times.*
  noun=conferences
  [ "$conferences" = 1 ] && noun=conference
  echo "| $messages messages in $conferences $noun | $floor | $own | $kivex | $(ratio "$own" "$floor") | $(ratio "$kivex" "$own") |"
done
