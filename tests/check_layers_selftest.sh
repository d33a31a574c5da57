#!/bin/sh
# The layer check must fail for each upward include and pass for downward
# ones: each case builds a tiny tree with a file or a few and runs the
# check.
check="$1"
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
bad=0

# expect_files PASS|FAIL FILE=INCLUDE...: FILE (under the tree) holds the
# one include.
expect_files() {
  want=$1
  shift
  rm -rf "$tmp/tree"
  for d in base orderbook flow ownorders estimate engine boundary \
      boundary/abi tools tools/formats tools/sim tools/replay; do
    mkdir -p "$tmp/tree/$d"
  done
  for case in "$@"; do
    printf '#include "%s"\n' "${case#*=}" >>"$tmp/tree/${case%%=*}"
  done
  if sh "$check" "$tmp/tree" >"$tmp/out" 2>&1; then got=PASS; else got=FAIL; fi
  if [ "$got" != "$want" ]; then
    echo "$*: expected $want, got $got"
    cat "$tmp/out"
    bad=1
  fi
}

# expect PASS|FAIL FOLDER INCLUDE: one file of FOLDER with one include.
expect() {
  expect_files "$1" "$2/X.cpp=$3"
}

expect FAIL base engine/ShaEngine.h
expect FAIL base orderbook/ModuleState.h
expect FAIL orderbook flow/IoWatches.h
expect FAIL orderbook ownorders/Ledger.h
expect FAIL flow ownorders/Ledger.h
expect FAIL ownorders flow/IoWatches.h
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
expect PASS boundary/abi engine/ShaEngine.h
expect FAIL engine boundary/abi/exports.map

# Files of one folder: in one order, never round a ring.
expect_files PASS ownorders/A.cpp=ownorders/B.h ownorders/B.cpp=ownorders/C.h
expect_files FAIL ownorders/A.cpp=ownorders/B.h ownorders/B.cpp=ownorders/A.h
expect_files FAIL engine/A.h=engine/B.h engine/B.cpp=engine/C.h \
  engine/C.h=engine/A.h
expect_files FAIL tools/sim/A.cpp=sim/B.h tools/sim/B.cpp=sim/A.h
expect_files PASS engine/A.cpp=engine/A.h

# Tools share the formats, never each other; a program's main file puts
# them together.
expect PASS tools/replay formats/CaptureIo.h
expect PASS tools/replay replay/Report.h
expect FAIL tools/replay sim/Simulator.h
expect FAIL tools/formats sim/Simulator.h
expect FAIL tools/sim base/Capacity.h
expect PASS tools sim/Simulator.h

[ $bad -eq 0 ] && echo "layer check catches every upward include"
exit $bad
