#!/usr/bin/env bash
# Instructions per packet under callgrind for the benchmark scenarios whose
# times PERFORMANCE.md quotes: the stock quote, the quote packet with four
# flow watches (busy, and quiet) and the quote packet with ten registered
# own orders (beside it the same packet with none), with the queue-position
# estimate on as by default and off; and own-order events (sha_set_real)
# with 10 and 8,000 open orders, counted per event. Counts
# do not move with the load of a shared machine, so they are the figure to
# compare between builds.
#
#   scripts/packet-instructions.sh [build dir] [packets]   (build/default, 2000)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
packets=${2:-2000}
prog="$build/bench/packet_instructions"
if ! command -v valgrind >/dev/null; then
  echo "missing package: valgrind (scripts/install-deps.sh --bench)" >&2
  exit 1
fi
[ -x "$prog" ] || cmake --build "$build" --target packet_instructions
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for scenario in stock-quote watches-4 quiet-4 orders-10 orders-0 \
  orders-10-no-estimate orders-0-no-estimate real-10 real-8000 \
  real-10-no-estimate real-8000-no-estimate; do
  out="$work/$scenario.out"
  counted=$(valgrind --tool=callgrind --collect-atstart=no \
    --callgrind-out-file="$out" "$prog" "$scenario" "$packets" 2>/dev/null |
    sed -n 's/.*: \([0-9]*\) packets counted/\1/p')
  total=$(sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$out")
  if [ -z "$counted" ] || [ -z "$total" ] || [ "$counted" -eq 0 ]; then
    echo "$scenario: no count" >&2
    exit 1
  fi
  printf '%-22s %10d instructions per packet (%d packets)\n' "$scenario" \
    $((total / counted)) "$counted"
done
