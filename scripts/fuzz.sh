#!/usr/bin/env bash
# Builds the fuzz preset (clang, every library instrumented, build-fuzz/) and
# runs all fuzzers at once for SECONDS seconds (default 60), or only the named
# ones. Each fuzzer works on its own corpus (build-fuzz/corpus/NAME, kept
# between runs) seeded from its regression inputs, then the script prints per
# target: executions, coverage (libFuzzer's edge count "cov"), features, corpus
# size and findings. Every finding (crash, leak, timeout, out of memory) is
# copied into the target's regression folder as finding-NAME-HASH, where the
# normal suite replays it from then on: fix it and commit it with the fix.
# Exit code 1 when anything was found.
#   scripts/fuzz.sh [SECONDS] [NAME...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
[[ $# -gt 0 ]] && shift
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [[ "$seconds" -eq 0 ]]; then
  echo "usage: scripts/fuzz.sh [SECONDS] [NAME...]" >&2
  exit 2
fi
cd "$root"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${FUZZ_BUILD_JOBS:-6}" >/dev/null

out="$root/build-fuzz"
names=("$@")
if [[ ${#names[@]} -eq 0 ]]; then
  for options in "$out"/fuzzers/*.options; do names+=("$(basename "$options" .options)"); done
fi

started=$(date +%s)
pids=()
for name in "${names[@]}"; do
  program="$out/fuzzers/$name"
  if [[ ! -x "$program" ]]; then
    echo "fuzz.sh: no fuzzer named $name" >&2
    exit 2
  fi
  regressions="$(cat "$program.regressions")"
  read -r -a options <<<"$(cat "$program.options")"
  mkdir -p "$out/corpus/$name" "$out/findings/$name" "$out/logs"
  rm -f "$out/findings/$name"/*
  # Quiet targets (-close_fd_mask=3): libFuzzer keeps its own report and the
  # sanitizers' on a copy of stderr. The memory limit leaves room for all of
  # them running side by side.
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KPLAT_AUDIO_OUTPUT=null \
    "$program" -max_total_time="$seconds" -close_fd_mask=3 -print_final_stats=1 -rss_limit_mb=1536 \
    -timeout=30 -artifact_prefix="$out/findings/$name/" "${options[@]}" \
    "$out/corpus/$name" "$regressions" >"$out/logs/$name.log" 2>&1 &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || true; done

found=0
printf '%-16s %12s %8s %8s %8s %9s  %s\n' target executions cov ft corpus findings "exec/s"
for name in "${names[@]}"; do
  log="$out/logs/$name.log"
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  last=$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corpus=$(sed -n 's/.* corp: \([0-9]*\)\/.*/\1/p' <<<"$last")
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  regressions="$(cat "$out/fuzzers/$name.regressions")"
  findings=0
  for finding in "$out/findings/$name"/crash-* "$out/findings/$name"/leak-* "$out/findings/$name"/timeout-* \
                 "$out/findings/$name"/oom-*; do
    [[ -f "$finding" ]] || continue
    findings=$((findings + 1))
    cp "$finding" "$regressions/finding-$(basename "$finding")"
  done
  found=$((found + findings))
  printf '%-16s %12s %8s %8s %8s %9s  %s\n' "$name" "${executions:-?}" "${cov:-?}" "${ft:-?}" "${corpus:-?}" \
    "$findings" "${speed:-?}"
done
echo "$((($(date +%s) - started))) s on $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); logs in $out/logs"
if [[ $found -gt 0 ]]; then
  echo "fuzz.sh: $found finding(s) copied into the regression folders (see the logs)" >&2
  exit 1
fi
