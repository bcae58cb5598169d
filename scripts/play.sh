#!/usr/bin/env bash
# Quick start: installs what is missing, builds the game and starts it.
# Builds only what the game loads (the CMake target game_folder: the program,
# the engine libraries and the game's data) with one line of progress; the
# compiler's output goes to build/play-build.log, which is named when the build
# fails. Arguments are passed on to the game (see `build/dist/bulwark --help`).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
cd "$root"
mkdir -p build
log="$root/build/play-build.log"
: >"$log"

fail() {
  printf '\r\033[K%s\n' "$1" >&2
  grep -m1 -E 'error:|Error' "$log" >&2 || grep -m1 'FAILED' "$log" >&2 || true
  printf 'The whole output is in %s\n' "$log" >&2
  exit 1
}

# Ninja prints "[done/total] step" for each step: the counts replace each other
# on one line.
progress() {
  local line
  while IFS= read -r line; do
    if [[ "$line" =~ ^\[([0-9]+)/([0-9]+)\]\  ]]; then
      printf '\rplay: building %s/%s' "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"
    fi
  done
}

# Configured once; later builds re-run CMake by themselves when a CMake file changes.
if [[ ! -f build/build.ninja ]]; then
  printf 'play: configuring'
  cmake --preset release >>"$log" 2>&1 || fail "play: configuring the build failed."
fi
if ! NINJA_STATUS='[%f/%t] ' cmake --build --preset release --target game_folder 2>&1 | tee -a "$log" | progress; then
  fail "play: the build failed."
fi
printf '\r\033[K'
exec "$root/build/dist/bulwark" "$@"
