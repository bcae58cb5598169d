#!/usr/bin/env bash
# Makes the golden pictures of the whole-program runs again (tests/golden_run):
# builds the release preset, removes the old pictures and plays the campaign in
# both backends with BULWARK_UPDATE_GOLDEN=1, which writes each captured frame
# as tests/golden_run/frames/<backend>/<campaign>/<name>.png. Run it after a
# level, its solution, a picture or the drawing changed on purpose, then look
# at the new pictures before committing them.
#   scripts/update-golden-runs.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/build.sh" release
cd "$root"
rm -rf tests/golden_run/frames
run=(ctest --preset release -L golden --output-on-failure)
if [[ -z "${DISPLAY:-}" ]] && command -v xvfb-run >/dev/null; then
  run=(xvfb-run -a -s "-screen 0 1280x1024x24" "${run[@]}")
fi
BULWARK_UPDATE_GOLDEN=1 "${run[@]}" </dev/null
find tests/golden_run/frames -name '*.png' | sort
