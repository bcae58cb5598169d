#!/usr/bin/env bash
# Installs the build into a temporary prefix and plays the installed game there
# headless, as a player's desktop would start it: the settings, the save and the
# logs must land in the XDG folders, the installed tree must stay byte for byte
# as installed, a second copy must refuse to start while the files are locked,
# and the desktop entry and the metainfo must pass the validators.
#   install_test.sh BUILD_DIR CMAKE
set -euo pipefail
build="$1"
cmake="$2"
work="$(mktemp -d "${TMPDIR:-/tmp}/bulwark_install.XXXXXX")"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" || fail "cmake --install: $(cat "$work/install.log")"
for f in bin/bulwark lib/bulwark/kplat.so lib/bulwark/k2dlib.so share/bulwark/Data/Maps/Campaign_01/Level00.map \
  share/applications/net.arven.Bulwark.desktop share/metainfo/net.arven.Bulwark.metainfo.xml \
  share/man/man6/bulwark.6 share/icons/hicolor/16x16/apps/bulwark.png share/icons/hicolor/256x256/apps/bulwark.png; do
  [[ -e "$prefix/$f" ]] || fail "not installed: $f"
done
[[ ! -e "$prefix/bin/Engine" ]] || fail "an Engine folder beside the installed program"

desktop-file-validate "$prefix/share/applications/net.arven.Bulwark.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$prefix/share/metainfo/net.arven.Bulwark.metainfo.xml" >"$work/appstream.log" ||
  fail "appstreamcli validate: $(cat "$work/appstream.log")"

tree_sum() { (cd "$prefix" && find . -print0 | LC_ALL=C sort -z | xargs -0 stat -c '%n %s %a %Y' && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum); }
before="$(tree_sum)"

# Campaign 1 starts from the map; six L presses skip its six levels, which wins
# the campaign and writes the save; F9 takes a screenshot; F12 quits.
script="$work/script.txt"
{
  echo "frame 20 click 187 87"
  for i in 0 1 2 3 4 5; do
    echo "frame $((60 + i * 40)) keydown L"
    echo "frame $((64 + i * 40)) keyup L"
  done
  echo "frame 380 key F9"
  echo "frame 400 key F12"
} >"$script"
play() {
  env -i PATH=/usr/bin:/bin HOME="$work/home" \
    XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state" \
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KPLAT_AUDIO_OUTPUT=null KPLAT_VIRTUAL_CLOCK=16 \
    KPLAT_DIALOG_ANSWER="check:1001=1;press:1" KPLAT_INPUT_SCRIPT="$script" \
    "$prefix/bin/bulwark" "$@"
}
mkdir -p "$work/cwd"
(cd "$work/cwd" && play) >"$work/out.txt" 2>&1 || fail "the installed game failed: $(cat "$work/out.txt")"

grep -q '^Fullscreen=False' "$work/config/bulwark/config.ini" || fail "no settings in \$XDG_CONFIG_HOME/bulwark"
[[ -s "$work/data/bulwark/player.sav" ]] || fail "no save in \$XDG_DATA_HOME/bulwark"
compgen -G "$work/data/bulwark/Screenshots/bulwark_*.png" >/dev/null || fail "no screenshot beside the save"
grep -q 'Load game resources' "$work/state/bulwark/kestrel_log.txt" || fail "no log in \$XDG_STATE_HOME/bulwark"
grep -q "ProjectPath : $prefix/share/bulwark" "$work/state/bulwark/kestrel_log.txt" || fail "the data was not found"
[[ -z "$(ls -A "$work/cwd")" ]] || fail "files written to the current folder: $(ls -A "$work/cwd")"
[[ ! -e "$work/home" ]] || fail "files written below \$HOME although the XDG variables are set"
[[ "$(tree_sum)" == "$before" ]] || fail "the installed tree changed"

# A second copy while the player's files are locked says why and ends.
lock="$work/config/bulwark/bulwark.lock"
set +e
flock -n "$lock" env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_CONFIG_HOME="$work/config" \
  XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state" SDL_VIDEODRIVER=dummy \
  "$prefix/bin/bulwark" --no-dialog >"$work/second.txt" 2>&1
code=$?
set -e
[[ $code -eq 1 ]] || fail "a second copy ended with $code: $(cat "$work/second.txt")"
grep -q 'already running' "$work/second.txt" || fail "the second copy did not say why: $(cat "$work/second.txt")"
echo "installed game played from $prefix"
