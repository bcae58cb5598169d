#!/usr/bin/env bash
# Makes the README's pictures from the real game, headless: the game runs on
# SDL's dummy video driver with the virtual clock, an input script plays the
# player and the frame capture keeps the presented frames; each picture is the
# last frame of one scripted run, written as an 800 x 600 PNG. A short animated
# GIF of a mission is made as well unless --no-animation is given.
#
#   scripts/screenshots.sh [--no-animation] [OUTPUT_FOLDER [GAME_FOLDER]]
#
# OUTPUT_FOLDER defaults to docs/, GAME_FOLDER to build/dist/ (build it first:
# scripts/play.sh or cmake --build --preset release). Needs ImageMagick's convert.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
animation=1
if [[ "${1:-}" == "--no-animation" ]]; then
  animation=0
  shift
fi
out="${1:-$root/docs}"
game="${2:-$root/build/dist}"
if [[ ! -x "$game/bulwark" ]]; then
  echo "screenshots: no game program in $game; build the game first" >&2
  exit 1
fi
if ! command -v convert >/dev/null; then
  echo "screenshots: needs ImageMagick's convert (Debian package imagemagick)" >&2
  exit 1
fi
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Points of the main menu's campaign map (800 x 600 back buffer) and the
# player's moves, in frames of the game's loop.
dune_sea="187 87"  # the first campaign, selected when the menu opens
frostline="257 242"
foundry="265 350"
open_campaign() {  # select a campaign, start it, close the briefing at frame 120
  printf 'frame 40 click %s\nframe 50 click %s\n' "$1" "$1"
  [[ "${2:-}" == "briefing" ]] && return
  printf 'frame 120 keydown SPACE\nframe 126 keyup SPACE\n'
}
hold() {  # hold KEY from frame A to frame B
  printf 'frame %d keydown %s\nframe %d keyup %s\n' "$2" "$1" "$3" "$1"
}

# Runs the game once: NAME, the input script, how often a frame is kept, and
# optionally the lines its config.ini starts with. Every run has a copy of the
# game folder of its own, so that its settings, logs and saves stay out of the
# player's.
run() {
  local name="$1" script="$2" every="$3" dir="$work/$1"
  mkdir -p "$dir/home"
  cp -r "$game" "$dir/game"
  rm -f "$dir/game/Engine/config.ini"
  [[ -n "${4:-}" ]] && printf '%s' "$4" >"$dir/game/Engine/config.ini"
  printf '%s' "$script" >"$dir/script.txt"
  if ! env HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/config" XDG_DATA_HOME="$dir/home/data" \
    XDG_STATE_HOME="$dir/home/state" SDL_VIDEODRIVER=dummy KPLAT_AUDIO_OUTPUT=null KPLAT_VIRTUAL_CLOCK=16 \
    KPLAT_DIALOG_ANSWER='check:1001=1;press:1' KPLAT_INPUT_SCRIPT="$dir/script.txt" \
    KPLAT_CAPTURE_FRAMES="$dir/frames" KPLAT_CAPTURE_EVERY="$every" \
    "$dir/game/bulwark" >"$dir/output.txt" 2>&1; then
    echo "screenshots: the game failed in the run '$name':" >&2
    cat "$dir/output.txt" >&2
    return 1
  fi
  if ! compgen -G "$dir/frames/frame_*.bmp" >/dev/null; then
    echo "screenshots: the run '$name' captured no frame" >&2
    return 1
  fi
}

# The last frame of a run as OUTPUT/NAME.png (without time stamps, so that an
# unchanged picture gives the same file).
picture() {
  local last
  last="$(printf '%s\n' "$work/$1"/frames/frame_*.bmp | sort | tail -n 1)"
  convert "$last" -strip "$out/$1.png"
}

menu="$(printf 'frame 40 click %s\nframe 44 mousemove 700 575\nframe 60 quit\n' "$frostline")"  # the first click only selects
briefing="$(open_campaign "$dune_sea" briefing; printf 'frame 120 quit\n')"
desert="$(open_campaign "$dune_sea"; hold DOWN 200 330; hold RIGHT 332 430; hold SPACE 432 440; printf 'frame 452 quit\n')"
options="$(printf 'frame 40 key TAB\nframe 42 key TAB\nframe 44 key RETURN\nframe 46 mousemove 780 590\nframe 60 quit\n')"
# The level editor on the fifth level of the first campaign, its Tanks page open.
editor="$(printf 'frame 30 click 716 513\nframe 40 click 400 283\nframe 50 click 720 33\nframe 52 mousemove 300 300\nframe 60 quit\n')"
foundry_run="$(open_campaign "$foundry"; hold DOWN 200 300; hold RIGHT 302 400; hold SPACE 402 410; printf 'frame 420 quit\n')"
# Two players: the first drives down, the second (W, A, S, D) right and fires.
two_players="$(open_campaign "$dune_sea"  # script lines play in file order: both keys down, then both up
  printf 'frame 200 keydown DOWN\nframe 200 keydown D\nframe 330 keyup DOWN\nframe 330 keyup D\n'
  hold LCONTROL 332 340; printf 'frame 350 quit\n')"

# The runs are independent: all at once.
pids=()
run menu "$menu" 4 & pids+=($!)
run briefing "$briefing" 4 & pids+=($!)
run mission-desert "$desert" 4 & pids+=($!)
run mission-foundry "$foundry_run" 4 & pids+=($!)
run options "$options" 4 & pids+=($!)
run mission-two-players "$two_players" 4 $'[Game]\nPlayers=2\n' & pids+=($!)
run editor "$editor" 4 & pids+=($!)
if ((animation)); then
  animated="$(open_campaign "$foundry"; hold DOWN 200 300; hold RIGHT 302 400; hold SPACE 402 410
    hold DOWN 440 520; hold SPACE 522 530; printf 'frame 560 quit\n')"
  run animation "$animated" 3 & pids+=($!)
fi
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
((failed == 0)) || exit 1

for name in menu briefing mission-desert mission-foundry options mission-two-players editor; do picture "$name"; done
if ((animation)); then
  # About three seconds of play after the briefing, at half size, every third
  # frame shown for 50 ms (about the pace it was played at).
  mapfile -t frames < <(printf '%s\n' "$work/animation"/frames/frame_*.bmp | sort | tail -n 70)
  convert -delay 5 -loop 0 "${frames[@]}" -resize 50% -layers Optimize "$out/mission.gif"
fi
echo "screenshots: written to $out"
