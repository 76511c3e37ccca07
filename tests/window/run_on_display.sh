#!/usr/bin/env bash
# run_on_display.sh [-l LOG] [-s SCREEN] -- COMMAND [ARG...]
#
# Runs COMMAND on a private X server and ends the server after it, passing
# on COMMAND's exit status. Xvfb takes a free display number itself and
# reports it on a descriptor once it accepts clients (-displayfd): servers
# started side by side never race for one number, and nothing connects
# before the server is ready. Clients need this run's own cookie.
#
#   -l LOG     the server's output (default: discarded)
#   -s SCREEN  the screen's geometry and depth (default: 1280x1024x24)
set -euo pipefail

log=/dev/null
screen=1280x1024x24
while getopts "l:s:" option; do
  case $option in
    l) log=$OPTARG ;;
    s) screen=$OPTARG ;;
    *) echo "usage: $0 [-l LOG] [-s SCREEN] -- COMMAND [ARG...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ "$#" -gt 0 ] || { echo "run_on_display: no command given" >&2; exit 2; }

for tool in Xvfb xauth; do
  command -v "$tool" >/dev/null || { echo "run_on_display: $tool is not installed" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/orvane-display.XXXXXX")
server=
child=
finish() {
  [ -n "$child" ] && kill "$child" 2>/dev/null || true
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap finish EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
# The server accepts every cookie in its file whatever display the entry
# names; the clients' file is written for the display once it is known.
: >"$work/server.auth"
xauth -q -f "$work/server.auth" add :0 . "$cookie"

exec {report}>"$work/display"
Xvfb -displayfd "$report" -auth "$work/server.auth" -nolisten tcp -screen 0 "$screen" \
  >"$log" 2>&1 &
server=$!
exec {report}>&-

# The number arrives with a newline once the server listens.
for _ in $(seq 600); do
  [ "$(wc -l <"$work/display")" -ge 1 ] && break
  kill -0 "$server" 2>/dev/null || { echo "run_on_display: Xvfb ended before it took a display" >&2; exit 75; }
  sleep 0.05
done
number=$(head -n1 "$work/display")
[[ $number =~ ^[0-9]+$ ]] || { echo "run_on_display: Xvfb reported no display within 30 s" >&2; exit 75; }

export DISPLAY=":$number"
export XAUTHORITY="$work/client.auth"
: >"$XAUTHORITY"
xauth -q -f "$XAUTHORITY" add "$DISPLAY" . "$cookie"

"$@" &
child=$!
status=0
wait "$child" || status=$?
child=
exit "$status"
