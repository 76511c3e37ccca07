#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the C++ suites, the
# page's unit tests and the real-window tests, and the C++ suites under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzz targets for a
# bounded time.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ORVANE_SETUP_TESTS=1 source "$root/scripts/setup.sh"
cd "$root"

# The sanitizer run comes first, so the closing line is the run of every tier.
"$root/scripts/build.sh" asan
ctest --preset asan

# The fuzz targets, for a bounded time each, from the seeds in tests/fuzz.
"$root/scripts/fuzz.sh" 15

"$root/scripts/build.sh" default
ctest --preset default
