// The invariants of the whole engine state, checked from outside: tests and
// fuzzers call it after every operation and stop at the first violation.
#pragma once

#include <string>

#include "sha.h"

class TShaEngine;
class TStockHogaModule;

namespace shatest {

// Each gives "" while its invariants hold, else a description of the first
// violation it met.

// Everything below, for every module of the engine. settled: right after a
// run of own-order tracking, when every order that says it is linked must
// be (a zeroed level leaves orders claiming a link until the next run).
std::string CheckEngine(const TShaEngine& engine, bool settled = false);
std::string CheckEngine(bool settled = false);  // the engine of the process

// One module's price-level table (book::TableHolds).
std::string CheckTable(const TStockHogaModule& module);

// The engine's order lists hold live records only, and queue entries and
// own-order records name each other through live records, each linked
// order located exactly where its trace says.
std::string CheckLinks(const TShaEngine& engine, bool settled = false);

// A module's flow watches: one per filter, reachable through a registration,
// every count within its list, and the per-price records of the watches of
// code (the module's registered code) aligned with the table.
std::string CheckFlows(const TStockHogaModule& module, int code);

// One module per code and one slot per (code, handle) pair.
std::string CheckRegistry(const TShaEngine& engine);

}  // namespace shatest
