#!/usr/bin/env bash
# Builds everything and runs the main job, then writes the page that shows
# the built-in session's queues moving, packet by packet, and names it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc 2>/dev/null || echo 2)"
status=0
./build/default/tools/sha-replay "$@" || status=$?
page="$PWD/build/default/sha-replay.html"
if log=$(./build/default/tools/sha-replay --every 1 --html "$page" 2>&1 >/dev/null); then
  echo
  echo "The built-in session as a page, to open in a browser: file://$page"
else
  echo "$log" >&2
  status=1
fi
exit $status
