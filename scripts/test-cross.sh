#!/usr/bin/env bash
# Builds and runs the suite on the other three targets: 32-bit Linux, and
# 32- and 64-bit Windows under wine. Installs what is missing first (root),
# makes the wine prefix once every wine package is in place, and keeps one
# wineserver running for the whole run, since a wine started per test
# without it makes ctest hang or crawl. Times of each step are printed.
# Usage: bash scripts/test-cross.sh [preset...]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --cross

presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(linux-i686 mingw-i686 mingw-x86_64)
jobs=$(nproc 2>/dev/null || echo 2)

export WINEPREFIX="$PWD/build/wine"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko prompts
started=$(date +%s)
stamp() { echo "=== $1 ($(($(date +%s) - started)) s)"; }

# A prefix is kept only if it was completed by this script, which runs
# after the 32-bit wine is installed.
if [ ! -f "$WINEPREFIX/.sha-ready" ]; then
  stamp "wine prefix"
  rm -rf "$WINEPREFIX"
  mkdir -p "$(dirname "$WINEPREFIX")"
  wineboot -i >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/.sha-ready"
fi
wineserver -p >/dev/null 2>&1
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
# The first wine program starts wine's background services, which keep its
# output open: let that be this one, not a test whose end ctest awaits.
wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true

status=0
for preset in "${presets[@]}"; do
  stamp "$preset: build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  stamp "$preset: test"
  ctest --preset "$preset" -j "$jobs" || status=1
done
stamp "done"
exit $status
