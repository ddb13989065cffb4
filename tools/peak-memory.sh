#!/usr/bin/env bash
# tools/peak-memory.sh [-n runs] [BUILD_DIR]: the reader's peak resident
# memory (VmHWM, KiB) with 65 000 messages of one conference open, against
# Qt's base, on a virtual X display (Xvfb). bench/first_message_driver runs
# three ways, interleaved, `runs` times each (default 5): an empty main
# window alone (Qt's base), the reader started on a home without BBSes, and
# packet -> first message shown (tavro-unzip unpacks in a process of its
# own, which is not counted). It prints the medians in MiB and the goal:
# Qt's base plus twice the header bytes (65 000 x 128).
# BUILD_DIR (default build/run, else build/test) holds
# bench/first_message_driver and tools/tavro-packetgen.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=5
. tools/run-options.sh
read_run_options "tools/peak-memory.sh [-n runs] [BUILD_DIR]" "$@"
driver=$build/bench/first_message_driver
generator=$build/tools/tavro-packetgen
require_programs "$driver" "$generator"

messages=65000
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$generator" --packet "$work/BENCH.QWK" --messages "$messages" --conferences 1 --bbs-id BENCH \
  > /dev/null

cat > "$work/measure.sh" << 'INNER'
#!/usr/bin/env bash
set -euo pipefail
driver=$1 runs=$2 packet=$3 out=$4
for ((i = 0; i < runs; i++)); do
  QT_QPA_PLATFORM=xcb "$driver" --peak-memory --empty-window 2> /dev/null >> "$out.window"
  QT_QPA_PLATFORM=xcb "$driver" --peak-memory --empty-home 2> /dev/null >> "$out.home"
  QT_QPA_PLATFORM=xcb "$driver" --peak-memory "$packet" tavro-unzip 2> /dev/null >> "$out.open"
done
INNER
chmod +x "$work/measure.sh"
xvfb-run -a -s "-screen 0 1280x1024x24" "$work/measure.sh" "$driver" "$runs" "$work/BENCH.QWK" \
  "$work/peak"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
window=$(median < "$work/peak.window")
home=$(median < "$work/peak.home")
open=$(median < "$work/peak.open")
headers=$((messages * 128 / 1024))
echo "| Peak resident memory (median of $runs) | MiB |"
echo "|---|---|"
echo "| empty main window (Qt's base) | $(mib "$window") |"
echo "| the reader on a home without BBSes | $(mib "$home") |"
echo "| $messages messages of one conference open | $(mib "$open") |"
echo "| goal: Qt's base + 2 x $messages x 128 header bytes | $(mib $((window + 2 * headers))) |"
