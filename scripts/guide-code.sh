#!/bin/sh
# Writes the C code of a markdown guide: every block fenced as ```c, in
# order, one empty line between blocks. The guide quotes its walkthrough
# host this way, so the build can compile what a reader sees.
# Usage: sh scripts/guide-code.sh GUIDE OUT
set -e
[ $# -eq 2 ] || { echo "usage: $0 GUIDE OUT" >&2; exit 2; }
awk '
  /^```c$/ { if (blocks++) print ""; inside = 1; next }
  /^```/   { inside = 0; next }
  inside   { print }
' "$1" >"$2.tmp"
[ -s "$2.tmp" ] || { echo "$1: no \`\`\`c blocks" >&2; rm -f "$2.tmp"; exit 1; }
mv "$2.tmp" "$2"
