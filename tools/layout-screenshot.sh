#!/usr/bin/env bash
# Takes the README's picture of the one-window layout: the layout test's
# screenshot case, run on the offscreen platform, saves the main window.
# Usage: layout-screenshot.sh BUILD_DIR [PNG_FILE]   (default: docs/one-window.png)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build=${1:?usage: layout-screenshot.sh BUILD_DIR [PNG_FILE]}
out=${2:-"$root/docs/one-window.png"}
mkdir -p "$(dirname "$out")"
TAVRO_SCREENSHOT="$(realpath -m "$out")" QT_QPA_PLATFORM=offscreen \
  "$build/tests/workspace/one_window_qtest" showsTheLayoutForTheScreenshot
echo "saved $out"
