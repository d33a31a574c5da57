#!/usr/bin/env bash
# The replay rows of PERFORMANCE.md: a simulated market day (2,700 stocks
# and a future, 6.83 M packets) replayed without and with flow watches and
# with every export missing (the replay tool alone), and a day of 80 stocks
# with own orders on every one replayed with and without scoring against
# the ground truth. Each replay runs on one pinned processor, several times
# in turn; the medians and the pairwise ratio are printed.
#
#   scripts/replay-day.sh [build dir] [data dir] [runs]
#       (build/default, build/replay-day, 3; SHA_BENCH_CPU=N pins to N, 7)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
data=${2:-build/replay-day}
runs=${3:-3}
cpu=${SHA_BENCH_CPU:-7}
sim="$build/tools/sha-sim"
replay="$build/tools/sha-replay"
mkdir -p "$data"
[ -f "$data/day.cap" ] || "$sim" --day "$data/day.cap" >/dev/null
[ -f "$data/s80.cap" ] ||
  "$sim" --stocks 80 --futures 0 --seconds 23400 "$data/s80.cap" \
    "$data/s80.truth" >/dev/null

# Seconds of one replay, as the replay reports them.
seconds() {
  taskset -c "$cpu" "$replay" "$@" 2>&1 >/dev/null |
    sed -n 's/^replayed \([0-9]*\) packets in \([0-9.]*\) s.*/\1 \2/p'
}

median() { sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

row() {
  local label=$1
  shift
  local out packets=0 rates=()
  for _ in $(seq "$runs"); do
    out=$(seconds "$@")
    packets=${out% *}
    rates+=("$(awk -v n="$packets" -v s="${out#* }" 'BEGIN {printf "%.0f", n / s}')")
  done
  printf '%-40s %12s packets/s (median of %d, %s packets)\n' "$label" \
    "$(printf '%s\n' "${rates[@]}" | median)" "$runs" "$packets"
}

row "day, --no-flow" --no-flow "$data/day.cap"
row "day, with flow watches" "$data/day.cap"
row "day, every export missing" --lib libm.so.6 "$data/day.cap"

# The two 80-stock replays in turn, so a drift of the machine's speed
# touches both alike.
ratios=()
for _ in $(seq "$runs"); do
  with=$(seconds --truth "$data/s80.truth" "$data/s80.cap")
  without=$(seconds "$data/s80.cap")
  ratios+=("$(awk -v a="${with#* }" -v b="${without#* }" 'BEGIN {printf "%.3f", a / b}')")
  echo "80 stocks: ${with#* } s with --truth, ${without#* } s without"
done
printf '%-40s %12sx (median of %d pairs)\n' "80 stocks, --truth / without" \
  "$(printf '%s\n' "${ratios[@]}" | median)" "$runs"
