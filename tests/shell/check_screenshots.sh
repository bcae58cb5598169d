#!/usr/bin/env bash
# Runs scripts/screenshots.sh into a temporary folder and checks that each of
# the README's pictures is there and reads as an 800 x 600 PNG (their pixels
# follow the game's look and are not compared).
#   check_screenshots.sh SCREENSHOTS_SCRIPT GAME_FOLDER
set -euo pipefail
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
bash "$1" --no-animation "$out" "$2"
status=0
for name in menu briefing mission-desert mission-foundry options mission-two-players editor; do
  file="$out/$name.png"
  if [[ ! -f "$file" ]]; then
    echo "missing: $name.png"
    status=1
    continue
  fi
  read -r format size < <(identify -regard-warnings -format '%m %wx%h\n' "$file" 2>&1 | head -n 1) || true
  if [[ "$format $size" != "PNG 800x600" ]]; then
    echo "$name.png is not an 800 x 600 PNG: $format $size"
    status=1
  fi
done
exit "$status"
