#!/usr/bin/env bash
# Installs what is missing, builds Orvane and starts it. Without a display it
# starts the program under Xvfb and says so.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/setup.sh"
# Only the program: the tests and benchmarks are built by test.sh.
"$root/scripts/build.sh" program
program="$root/build/program/src/app/orvane"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display found; starting Orvane under Xvfb (a virtual display you cannot see)"
  echo "run: press Ctrl+C here to stop it"
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$program" "$@"
fi
exec "$program" "$@"
