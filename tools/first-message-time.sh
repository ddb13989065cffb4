#!/usr/bin/env bash
# tools/first-message-time.sh [-n runs] [BUILD_DIR]: times packet -> first
# message painted through the reader's start-up and windows on a virtual X
# display (Xvfb), for generated packets of 10 000 messages in one conference
# and 65 000 messages in 1, 5, 50, 500 and 1 000 conferences (the
# generator's most). For each packet the runs are interleaved: tavro-unzip
# pressed at once and after 0.5 s on the selected line (the packet dialog
# unpacks the selected packet ahead meanwhile), kivex with Info-ZIP unzip,
# and the floor (Messages.Dat inflated with libdeflate and read once),
# and, when it is installed, the peer reader MultiMail (`mm`, under a
# pseudo-terminal: bench/peer_first_message), `runs` times each (default
# 7); it prints the medians in milliseconds and their ratios as a Markdown
# table. The tests never need MultiMail; for the comparison row install it
# with `apt-get install multimail`.
# BUILD_DIR (default build/run, else build/test) holds
# bench/first_message_driver, bench/peer_first_message and
# tools/tavro-packetgen.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=7
. tools/run-options.sh
read_run_options "tools/first-message-time.sh [-n runs] [BUILD_DIR]" "$@"
driver=$build/bench/first_message_driver
peer=$build/bench/peer_first_message
generator=$build/tools/tavro-packetgen
require_programs "$driver" "$peer" "$generator"
peers=peer
command -v mm > /dev/null ||
  { peers=; echo "MultiMail is not installed (apt-get install multimail): no comparison row" >&2; }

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
# The peer's home is set up once, its first start's question about the new
# .mmailrc answered "n"; its work directories, which a killed run leaves,
# go after each run.
if [ -n "$peers" ]; then
  mkdir "$work/peer-home"
  echo n | HOME=$work/peer-home mm -v > /dev/null 2>&1 || true
  [ -f "$work/peer-home/.mmailrc" ] || { echo "MultiMail wrote no .mmailrc" >&2; exit 1; }
fi
cat > "$work/measure.sh" << 'INNER'
#!/usr/bin/env bash
set -euo pipefail
driver=$1 peer=$2 runs=$3 packet=$4 out=$5 peers=$6
for ((i = 0; i < runs; i++)); do
  for variant in tavro-unzip:0 tavro-unzip:500 kivex:0 --floor:0 $peers; do
    setting=${variant%:*} think=${variant#*:}
    if [ "$setting" = --floor ]; then
      time=$(QT_QPA_PLATFORM=xcb "$driver" "$packet" --floor 2> /dev/null)
    elif [ "$setting" = peer ]; then
      time=$("$peer" "${out%/*}/peer-home" "$packet")
      rm -rf "${out%/*}"/peer-home/mmail/work*
    else
      time=$(QT_QPA_PLATFORM=xcb "$driver" "$packet" "$setting" "$think" 2> /dev/null)
    fi || { echo "the run with $variant failed on $packet" >&2; exit 1; }
    echo "$time" >> "$out.$variant"
  done
done
INNER
chmod +x "$work/measure.sh"

echo "| Packet | floor (ms) | tavro-unzip (ms) | after 0.5 s on the line (ms) | kivex + unzip (ms) | MultiMail (ms) | tavro-unzip / floor | after 0.5 s / floor | tavro-unzip / MultiMail |"
echo "|---|---|---|---|---|---|---|---|---|"
for spec in "${packets[@]}"; do
  read -r messages conferences <<< "$spec"
  packet=$work/P${messages}C${conferences}.QWK
  xvfb-run -a -s "-screen 0 1280x1024x24" "$work/measure.sh" "$driver" "$peer" "$runs" "$packet" \
    "$work/times" "$peers"
  floor=$(median < "$work/times.--floor:0")
  own=$(median < "$work/times.tavro-unzip:0")
  staged=$(median < "$work/times.tavro-unzip:500")
  kivex=$(median < "$work/times.kivex:0")
  mm=- versus=-
  if [ -n "$peers" ]; then
    mm=$(median < "$work/times.peer")
    versus=$(ratio "$own" "$mm")
  fi
  rm -f "$work"/times.*
  noun=conferences
  [ "$conferences" = 1 ] && noun=conference
  echo "| $messages messages in $conferences $noun | $floor | $own | $staged | $kivex | $mm | $(ratio "$own" "$floor") | $(ratio "$staged" "$floor") | $versus |"
done
