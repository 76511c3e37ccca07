#!/usr/bin/env bash
# Builds the libFuzzer targets (in the "asan" preset's tree, where every
# library is instrumented) and runs each one for the given number of seconds,
# starting from the seeds in tests/fuzz/corpus, as many at a time as there
# are cores. Every seed folder there names a target, so a new target runs
# here too. New inputs go to a scratch folder, so the seeds in the tree stay
# as they are; a crash leaves its input in build/asan/findings/ and fails
# the script.
set -euo pipefail

seconds="${1:?usage: scripts/fuzz.sh <seconds per target>}"
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

cmake --preset asan >/dev/null
cmake --build --preset fuzz

findings="$root/build/asan/findings"
mkdir -p "$findings"
results="$(mktemp -d)"
trap 'rm -rf "$results"' EXIT

# One target's run; its report lands in $results/<target>.log, and a
# <target>.failed marks a finding.
fuzz_one() {
  local target="$1" work
  work="$(mktemp -d)"
  if ! "build/asan/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=1100000 -artifact_prefix="$findings/$target-" -print_final_stats=1 \
      "$work" "tests/fuzz/corpus/$target" >"$results/$target.out" 2>&1; then
    { echo "fuzz_$target found a problem:"; tail -40 "$results/$target.out"; } >"$results/$target.log"
    touch "$results/$target.failed"
  else
    { echo "fuzzed $target for ${seconds}s"
      grep -E "stat::number_of_executed_units|Done" "$results/$target.out" | tail -2 || true
    } >"$results/$target.log"
  fi
  rm -rf "$work"
}
export -f fuzz_one
export seconds findings results

targets=()
for corpus in tests/fuzz/corpus/*/; do targets+=("$(basename "$corpus")"); done
printf '%s\n' "${targets[@]}" | xargs -P "$(nproc)" -I{} bash -c 'fuzz_one "$1"' _ {}

status=0
for target in "${targets[@]}"; do
  cat "$results/$target.log"
  [ -e "$results/$target.failed" ] && status=1
done
exit "$status"
