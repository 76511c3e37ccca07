#!/usr/bin/env bash
# Configures and builds one preset: build.sh [default|program|asan|fuzz]
set -euo pipefail
preset=${1:-default}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
