#!/usr/bin/env bash
# Installs what is missing, builds a preset (default: release) and runs its whole
# test suite. Runs headless: SDL's dummy drivers for the software paths, and a
# virtual X server (xvfb-run) for the OpenGL tests when there is no display.
#   scripts/test.sh [--preset NAME] [ctest arguments...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
preset=release
if [[ "${1:-}" == "--preset" ]]; then preset="$2"; shift 2; fi
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" "$preset"
cd "$root"
jobs=$(nproc)
run=(ctest --preset "$preset" -j "$jobs" "$@")
if [[ -z "${DISPLAY:-}" ]] && command -v xvfb-run >/dev/null; then
  run=(xvfb-run -a -s "-screen 0 1280x1024x24" "${run[@]}")
fi
"${run[@]}" </dev/null
