#!/usr/bin/env bash
# Builds the fuzz preset and runs every fuzz target for a fixed time from its
# seed corpus (tests/fuzz/corpus/<target>/). Any crash, sanitizer report,
# broken invariant, leak or timeout fails the run; the input that caused it is
# kept under build/fuzz/findings/.
#
#   scripts/fuzz-ci.sh [seconds per target]      (default 60)
#   FUZZ_WORKERS=8 scripts/fuzz-ci.sh 240        (parallel workers per target)
#   FUZZ_TARGETS="api_fuzz" scripts/fuzz-ci.sh   (a subset)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

seconds=${1:-60}
workers=${FUZZ_WORKERS:-1}

# The fuzz preset uses the default clang; libFuzzer is in its runtime.
fuzzer_runtime() {
  command -v clang++ >/dev/null &&
    [ -f "$(clang++ -print-resource-dir)/lib/linux/libclang_rt.fuzzer-x86_64.a" ]
}
if ! fuzzer_runtime; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: clang libclang-rt-dev" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq clang libclang-rt-dev
fi

targets=${FUZZ_TARGETS:-$(cd tests/fuzz && ls *_fuzz.cpp | sed 's/\.cpp$//')}

echo "=== fuzz: build ${targets//$'\n'/ }"
cmake --preset fuzz >/dev/null
# shellcheck disable=SC2086
cmake --build --preset fuzz -j "$(nproc 2>/dev/null || echo 2)" --target $targets

findings="$root/build/fuzz/findings"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$findings"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

status=0
for t in $targets; do
  seeds="$root/tests/fuzz/corpus/$t"
  mkdir -p "$work/$t/corpus" "$work/$t/tmp" "$seeds"
  args=(-max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096
        -artifact_prefix="$findings/$t-" -print_final_stats=1)
  [ -f "tests/fuzz/$t.dict" ] && args+=(-dict="$root/tests/fuzz/$t.dict")
  # shellcheck disable=SC2207
  [ -f "tests/fuzz/$t.flags" ] && args+=($(cat "tests/fuzz/$t.flags"))
  [ "$workers" -gt 1 ] && args+=(-fork="$workers" -ignore_crashes=0)
  echo "=== fuzz: $t for ${seconds}s, $workers worker(s)"
  # New inputs go to the scratch corpus; the seeds stay as committed.
  if (cd "$work/$t/tmp" &&
      TMPDIR="$work/$t/tmp" "$root/build/fuzz/tests/fuzz/$t" "${args[@]}" \
        "$work/$t/corpus" "$seeds") >"$work/$t/log" 2>&1; then
    # One process prints its final stats; with workers, the parent prints
    # a line of totals per job instead, the last of which is the run's.
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)|^#[0-9]+.*DONE' \
      "$work/$t/log" | tail -3 || true
    [ "$workers" -gt 1 ] && { grep -E '^#[0-9]+: cov:' "$work/$t/log" | tail -1 || true; }
  else
    status=1
    echo "fuzz: $t failed" >&2
    grep -v '^INFO' "$work/$t/log" | tail -60 >&2
    cp "$work/$t/log" "$findings/$t.log"
  fi
done
exit $status
