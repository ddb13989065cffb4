#!/usr/bin/env bash
# Installs what is missing, builds tavro, prepares a demo home whose inbound
# directory holds QWK packets, and starts tavro there.
#
#   ./run.sh [--fresh] [tavro options]      e.g. ./run.sh -x
#
# The demo home is the newest directory an earlier ./run.sh made below
# ./demo-home/, so that what was read, written and unpacked there stays;
# --fresh (or a first run) makes a new one. TAVRO_HOME naming a directory
# uses that one. Only a new home, one without tavro.ini, gets the packets and
# a profile; a home that has one keeps its profile and its inbound directory
# as they are.
set -euo pipefail
fresh=false
if [ "${1:-}" = --fresh ]; then
  fresh=true
  shift
fi
caller_dir=$(pwd)
cd "$(dirname "$0")"
repo=$(pwd)

# Runtime needs beyond the build packages: the X11 platform plugin of Qt, the
# SVG support that draws the application icon, and a text editor and a
# terminal to run it in when the desktop has none (replies are written there).
extra=(qt6-qpa-plugins libqt6svg6)
if [ -z "${VISUAL:-}${EDITOR:-}" ] && ! command -v nano >/dev/null; then extra+=(nano); fi
if [ -z "${TERMINAL:-}" ] && ! command -v x-terminal-emulator >/dev/null &&
   ! command -v xterm >/dev/null; then
  extra+=(xterm)
fi
. tools/install-deps.sh
tavro_install_deps "${extra[@]}"

build=build/run
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAVRO_BUILD_TESTS=OFF -DTAVRO_BUILD_BENCH=OFF
cmake --build "$build" -j"$(nproc)" --target tavro kivex tavro-unzip tavro-packetgen

if [ -n "${TAVRO_HOME:-}" ]; then
  case $TAVRO_HOME in
    /*) home=$TAVRO_HOME ;;
    *) home=$caller_dir/$TAVRO_HOME ;;
  esac
else
  # The names sort by the time they were made.
  newest=
  if ! $fresh; then
    for made in "$repo"/demo-home/*/; do
      [ -e "$made/tavro.ini" ] && newest=${made%/}
    done
  fi
  if [ -n "$newest" ]; then
    home=$newest
    echo "Reusing the demo home $home from an earlier ./run.sh; ./run.sh --fresh starts a new one."
  else
    home=$repo/demo-home/$(date +%Y%m%d-%H%M%S)-$$
  fi
fi
# A home that already has its profile is the user's: what they deleted from
# its inbound directory stays deleted.
[ -e "$home/tavro.ini" ] && new_home=false || new_home=true
mkdir -p "$home/inbound" "$home/outbound"
home=$(cd "$home" && pwd)

if $new_home; then
  # Generated packets: a small BBS and a busy one.
  packetgen=$build/tools/tavro-packetgen
  [ -e "$home/inbound/LAKESIDE.QWK" ] ||
    "$packetgen" --packet "$home/inbound/LAKESIDE.QWK" --messages 200 --conferences 4 --seed 1
  [ -e "$home/inbound/HARBOR.QWK" ] ||
    "$packetgen" --packet "$home/inbound/HARBOR.QWK" --messages 3000 --conferences 12 --seed 7 \
                 --bbs-id HARBOR --bbs-name "Harbor Lights BBS"
  # Packets made by other programs. Copies stay writable: tavro tags packets
  # and may delete them.
  for packet in tests/fixtures/*.[qQ]*; do
    target=$home/inbound/$(basename "$packet")
    [ -e "$target" ] || { cp "$packet" "$target" && chmod u+w "$target"; }
  done
fi

# The profile: a quoted text holds "\" and '"' escaped with a backslash.
quote() {
  local text=$1
  if [[ $text == *[[:cntrl:]]* ]]; then
    echo "run.sh: the path $text holds a control character" >&2
    exit 1
  fi
  text=${text//\\/\\\\}
  printf '"%s"' "${text//\"/\\\"}"
}
if ! $new_home; then
  echo "Keeping the profile $home/tavro.ini; the inbound directory is not filled again."
else
  {
    echo "[Vandrel TAVRO]"
    echo "\"Inbound Path\" = $(quote "$home/inbound")"
    echo "\"Outbound Path\" = $(quote "$home/outbound")"
    # A new home starts in the one-window layout, as tavro makes one.
    echo "\"Layout\" = \"one window\""
  } >"$home/tavro.ini"
fi

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no display (DISPLAY or WAYLAND_DISPLAY); start it from a desktop session," \
       "or under xvfb-run." >&2
  exit 1
fi

echo "Demo home: $home"
export TAVRO_HOME=$home
exec "$build/tavro" "$@"
