#!/usr/bin/env bash
# Quick start: installs what is missing, builds the game and starts it.
# Arguments are passed on to the game (see `build/dist/bulwark --help`).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" release
exec "$root/build/dist/bulwark" "$@"
