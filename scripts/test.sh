#!/usr/bin/env bash
# Installs what is missing, checks the page's JSDoc types (before any build, so
# a type error fails in seconds), builds, and runs every test: the C++ suites under
# AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz targets for a
# bounded time (both from the one "asan" build), then the default build's
# C++ suites, the page's unit tests and the real-window tests. Tests run as
# many at a time as there are cores. It ends by saying how long each stage
# took, also when a stage failed.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

stages=()
stage_started=0
print_stages() {
  local status=$?
  [ "${#stages[@]}" -gt 0 ] || exit "$status"
  echo
  echo "test.sh: time per stage"
  printf '  %s\n' "${stages[@]}"
  exit "$status"
}
trap print_stages EXIT
begin() { stage_name=$1; stage_started=$SECONDS; }
end() {
  local took=$((SECONDS - stage_started))
  stages+=("$(printf '%-22s %4d:%02d' "$stage_name" $((took / 60)) $((took % 60)))")
}
# Runs one stage; a failed stage is listed too, then the script stops.
stage() {
  begin "$1"
  shift
  if "$@"; then end; else local status=$?; stage_name="$stage_name (failed)"; end; return "$status"; fi
}

jobs=$(nproc)
total_started=$SECONDS

begin packages
ORVANE_SETUP_TESTS=1 source "$root/scripts/setup.sh"
end

# TypeScript from the page's packages checks the JSDoc of web/src (jsconfig.json).
stage "page types" npm exec --offline -- tsc -p jsconfig.json

# The sanitizer run comes first, so the last test run is the one of every tier.
stage "asan configure" cmake --preset asan
stage "asan build" cmake --build --preset asan
stage "asan tests" ctest --preset asan -j "$jobs"
# Each fuzz target for a bounded time, from the seeds in tests/fuzz.
stage "fuzzing" "$root/scripts/fuzz.sh" 10

stage "default configure" cmake --preset default
stage "default build" cmake --build --preset default
stage "default tests" ctest --preset default -j "$jobs"

took=$((SECONDS - total_started))
stages+=("$(printf '%-22s %4d:%02d' "all" $((took / 60)) $((took % 60)))")
