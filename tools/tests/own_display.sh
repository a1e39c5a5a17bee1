#!/usr/bin/env bash
# Runs a command on an X server of its own, so that what it reads back from the screen cannot
# be covered by windows of tests running beside it. The server picks a free display number
# itself (-displayfd), which several of these started at once cannot race for.
set -euo pipefail
if [ $# -eq 0 ]; then
  echo "usage: own_display.sh <command> [<argument>...]" >&2
  exit 2
fi
fifo_dir=$(mktemp -d)
server=
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$fifo_dir"
}
trap cleanup EXIT
mkfifo "$fifo_dir/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo_dir/display" 2>"$fifo_dir/log" &
server=$!
if ! read -r -t 30 number <"$fifo_dir/display" || [ -z "$number" ]; then
  echo "own_display.sh: Xvfb did not start:" >&2
  cat "$fifo_dir/log" >&2
  exit 1
fi
status=0
DISPLAY=":$number" "$@" || status=$?
exit "$status"
