#!/usr/bin/env bash
# Builds the libFuzzer targets with the "fuzz" preset and runs each one for
# the given number of seconds, starting from the seeds in tests/fuzz/corpus.
# New inputs go to a scratch folder, so the seeds in the tree stay as they
# are; a crash leaves its input in build/fuzz/findings/ and fails the script.
set -euo pipefail

seconds="${1:?usage: scripts/fuzz.sh <seconds per target>}"
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

findings="$root/build/fuzz/findings"
mkdir -p "$findings"
status=0
for target in strict_reader settings_document backup_envelope options log_document log_archive; do
  work="$(mktemp -d)"
  echo "fuzzing $target for ${seconds}s"
  if ! "build/fuzz/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=1100000 -artifact_prefix="$findings/$target-" -print_final_stats=1 \
      "$work" "tests/fuzz/corpus/$target" 2>"$work.log"; then
    echo "fuzz_$target found a problem:"; tail -40 "$work.log"
    status=1
  else
    grep -E "stat::number_of_executed_units|Done" "$work.log" | tail -2 || true
  fi
  rm -rf "$work" "$work.log"
done
exit "$status"
