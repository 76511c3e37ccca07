#!/usr/bin/env bash
# Installs what is missing, builds Orvane and starts it. Without a display it
# starts the program under Xvfb and says so.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/setup.sh"
"$root/scripts/build.sh" default
program="$root/build/default/src/app/orvane"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display found; starting Orvane under Xvfb (a virtual display you cannot see)"
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$program" "$@"
fi
exec "$program" "$@"
