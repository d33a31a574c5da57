#!/bin/sh
# Fails when a library folder includes a header of a layer above it, so the
# layers keep depending one way:
#   1. base/   2. orderbook/ < flow/, ownorders/   3. estimate/   4. engine/
#   5. boundary/ (with the exported classes' shells in boundary/abi/)
# orderbook/ includes neither flow/ nor ownorders/; flow/ and ownorders/
# read orderbook/ and not each other; estimate/ reads both. The host
# programs in tools/ see the public headers of include/ only. No include
# may climb out with "../".
# Usage: check_layers.sh [source root]
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
status=0

# check FOLDER ALLOWED...: every quoted include of FOLDER that names a
# library folder must name one of ALLOWED.
check() {
  dir=$1
  shift
  [ -d "$root/$dir" ] || { echo "no folder $root/$dir"; status=1; return; }
  found=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' \
      --include='*.h' --include='*.cpp' --include='*.c' --include='*.def' \
      "$root/$dir" |
    awk -v allowed=" $* " '{
      line = $0
      sub(/^[^"]*"/, "", line)
      sub(/".*$/, "", line)
      if (line ~ /(^|\/)\.\.\//) { print $0; next }
      if (line !~ /^(base|orderbook|flow|ownorders|estimate|engine|boundary)\//) next
      split(line, part, "/")
      if (index(allowed, " " part[1] " ") == 0) print $0
    }')
  if [ -n "$found" ]; then
    echo "$dir/ includes above its layer (allowed: $*):"
    echo "$found"
    status=1
  fi
}

check base base
check orderbook base orderbook
check flow base orderbook flow
check ownorders base orderbook ownorders
check estimate base orderbook flow ownorders estimate
check engine base orderbook flow ownorders estimate engine
check boundary base orderbook flow ownorders estimate engine boundary
check tools

[ $status -eq 0 ] && echo "layers ok: every include goes down"
exit $status
