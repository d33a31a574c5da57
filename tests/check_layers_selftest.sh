#!/bin/sh
# The layer check must fail for each upward include and pass for downward
# ones: each case builds a tiny tree with one include and runs the check.
check="$1"
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
bad=0

# expect PASS|FAIL FOLDER INCLUDE
expect() {
  want=$1 dir=$2 inc=$3
  rm -rf "$tmp/tree"
  for d in base orderbook flow ownorders estimate engine boundary tools; do
    mkdir -p "$tmp/tree/$d"
  done
  printf '#include "%s"\n' "$inc" >"$tmp/tree/$dir/X.cpp"
  if sh "$check" "$tmp/tree" >"$tmp/out" 2>&1; then got=PASS; else got=FAIL; fi
  if [ "$got" != "$want" ]; then
    echo "$dir/ including $inc: expected $want, got $got"
    cat "$tmp/out"
    bad=1
  fi
}

expect FAIL base engine/ShaEngine.h
expect FAIL base orderbook/ModuleState.h
expect FAIL orderbook flow/IoRegistry.h
expect FAIL orderbook ownorders/Ledger.h
expect FAIL flow ownorders/Ledger.h
expect FAIL ownorders flow/IoRegistry.h
expect FAIL ownorders estimate/QueueEstimate.h
expect FAIL ownorders engine/ShaEngine.h
expect FAIL ownorders ../engine/ShaEngine.h
expect FAIL engine boundary/IoExports.cpp
expect FAIL estimate engine/ShaEngine.h
expect FAIL flow estimate/QueueEstimate.h
expect FAIL tools base/LogTexts.h
expect PASS base base/Capacity.h
expect PASS flow orderbook/ModuleState.h
expect PASS ownorders orderbook/PriceTable.h
expect PASS engine ownorders/Ledger.h
expect PASS engine estimate/QueueEstimate.h
expect PASS estimate ownorders/Ledger.h
expect PASS boundary engine/ShaEngine.h
expect PASS boundary boundary/Io.h
expect FAIL engine boundary/abi/Engine.cpp
expect PASS tools sha.h
[ $bad -eq 0 ] && echo "layer check catches every upward include"
exit $bad
