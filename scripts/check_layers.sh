#!/bin/sh
# Fails when an include runs upward, so the code keeps depending one way:
#   1. base/   2. orderbook/ < flow/, ownorders/   3. estimate/   4. engine/
#   5. boundary/ (with the exported classes' shells in boundary/abi/)
# orderbook/ includes neither flow/ nor ownorders/; flow/ and ownorders/
# read orderbook/ and not each other; estimate/ reads both. No include may
# climb out with "../".
#
# Inside a folder the files are layered too: no two files include each
# other, directly or round a ring of others (a file's .h and .cpp count as
# one), so the files of a folder can be read in one order, each after what
# it includes.
#
# The host programs in tools/ see the public headers of include/ only. The
# libraries of tools/ share the formats (tools/formats/) and never include
# each other; only a program's main file (tools/*.c, tools/*.cpp) puts
# them together.
# Usage: check_layers.sh [source root]
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
status=0

# includes DIR: "file:line:text" of every quoted include under DIR.
includes() {
  grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' \
    --include='*.h' --include='*.cpp' --include='*.c' --include='*.def' \
    "$@"
}

# check FOLDER ALLOWED...: every quoted include of FOLDER that names a
# library folder must name one of ALLOWED.
check() {
  dir=$1
  shift
  [ -d "$root/$dir" ] || { echo "no folder $root/$dir"; status=1; return; }
  found=$(includes "$root/$dir" |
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

# rings DIR PREFIX: the files of DIR (included as "PREFIX/Name.h") form no
# ring of includes. tsort names the files of a ring when there is one.
rings() {
  dir=$1 prefix=$2
  [ -d "$root/$dir" ] || return
  pairs=$(for f in "$root/$dir"/*.h "$root/$dir"/*.cpp "$root/$dir"/*.c \
      "$root/$dir"/*.def; do
    [ -f "$f" ] || continue
    unit=${f##*/}
    unit=${unit%.*}
    echo "$unit $unit"
    includes "$f" | awk -v prefix="$prefix/" -v unit="$unit" '{
      line = $0
      sub(/^[^"]*"/, "", line)
      sub(/".*$/, "", line)
      if (index(line, prefix) != 1) next
      name = substr(line, length(prefix) + 1)
      if (name ~ /\//) next
      sub(/\.[^.]*$/, "", name)
      if (name != unit) print name, unit
    }'
  done)
  ring=$(echo "$pairs" | tsort 2>&1 >/dev/null | sed -n 's/^tsort: //p' |
    grep -v 'input contains a loop' | tr '\n' ' ')
  if [ -n "$ring" ]; then
    echo "$dir/: files include each other in a ring: $ring"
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

for dir in base orderbook flow ownorders estimate engine boundary; do
  rings "$dir" "$dir"
done
rings boundary/abi boundary/abi

# Each library of tools/ includes only itself and tools/formats/.
tools=$(cd "$root/tools" 2>/dev/null && for d in */; do
  [ -d "$d" ] && echo "${d%/}"; done)
for tool in $tools; do
  found=$(includes "$root/tools/$tool" |
    awk -v tools=" $(echo $tools) " -v own="$tool" '{
      line = $0
      sub(/^[^"]*"/, "", line)
      sub(/".*$/, "", line)
      split(line, part, "/")
      if (part[2] == "" || index(tools, " " part[1] " ") == 0) next
      if (part[1] != own && part[1] != "formats") print $0
    }')
  if [ -n "$found" ]; then
    echo "tools/$tool/ includes another tool (allowed: $tool formats):"
    echo "$found"
    status=1
  fi
  rings "tools/$tool" "$tool"
done

[ $status -eq 0 ] && echo "layers ok: every include goes down"
exit $status
