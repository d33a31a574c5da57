#!/usr/bin/env bash
# Builds and runs the whole suite: optimised, then the Python package's
# tests against that build, under AddressSanitizer and
# UndefinedBehaviorSanitizer (the replay page's tests in headless Chromium
# among them), each fuzz target for a minute, then the suite
# on the other targets (32-bit Linux and both Windows DLLs under wine). Any
# failure, sanitizer report or fuzz finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --browser

jobs=$(nproc 2>/dev/null || echo 2)
status=0
for preset in default asan; do
  echo "=== $preset: build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "=== $preset: test"
  ctest --preset "$preset" -j "$jobs" -LE python || status=1
  if [ "$preset" = default ]; then
    # The Python package under Debian's interpreter, against the library
    # and programs of the default build (registered with ctest there).
    echo "=== python: test"
    ctest --preset default -j "$jobs" -L python || status=1
  fi
done
echo "=== fuzz targets"
bash scripts/fuzz-ci.sh 60 || status=1
echo "=== cross targets"
bash scripts/test-cross.sh || status=1
exit $status
