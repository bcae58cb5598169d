#!/usr/bin/env bash
# Builds and runs every side-by-side benchmark (our engine beside the peer
# libraries doing the same job, in the same process) and prints one table:
# operation, our time, the peer, its time, and the ratio peer / ours (above 1.00
# we are faster). Times are CPU microseconds per operation, best of several
# rounds taken in turns (bench/support/side_by_side.h).
#   scripts/bench.sh            all of them
#   scripts/bench.sh image mpeg only the programs whose names contain a word
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/setup.sh
bash scripts/setup.sh scripts/bench-packages.txt
cmake --preset release >/dev/null
programs=(image_bench kmpeg_bench k2dlib_blit_bench kaudio_mixer_bench)
wanted=()
for p in "${programs[@]}"; do
  if (($# == 0)); then wanted+=("$p"); continue; fi
  for w in "$@"; do [[ "$p" == *"$w"* ]] && wanted+=("$p") && break; done
done
cmake --build --preset release --target "${wanted[@]}" >/dev/null
rows=$(mktemp)
trap 'rm -f "$rows"' EXIT
for p in "${wanted[@]}"; do
  exe=$(find build/bench -type f -name "$p" -perm -u+x | head -n 1)
  [[ -n "$exe" ]] || { echo "bench: $p was not built" >&2; continue; }
  echo "bench: running $p" >&2
  "$exe" | grep '^SIDE_BY_SIDE' >>"$rows" || echo "bench: $p failed" >&2
done
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
awk -F'\t' 'BEGIN { printf "%-34s %12s  %-14s %12s %7s\n", "operation", "ours us", "peer", "peer us", "ratio" }
            { printf "%-34s %12.1f  %-14s %12.1f %7.2f%s\n", $2, $3, $4, $5, $6, ($6 < 1.0 ? "  <" : "") }' "$rows"
