// The rules of a price-level table, stated once: what every table holds
// between calls, what a block a host hands in must hold to be taken, and
// what the tests and the sanitizer build check.
#pragma once

#include <cstddef>

#include "orderbook/ModuleState.h"
#include "sha.h"

namespace sha::book {

// The rules beyond the order of the levels and their queues' totals, which
// every check takes: the lump rule, which the table's own operations leave
// to the analyses that call them, and the link rule, which a block handed
// in need not keep (its links past detail_cnt are dropped on loading).
enum TableRules : unsigned {
  kOrderAndTotals = 0,
  kLumpRule = 1,
  kLinkRule = 2,
  kEveryRule = kLumpRule | kLinkRule,
};

// Whether the kLevelCount levels of table keep every rule: occupied levels
// first, at positive prices in strictly descending order, none after an
// empty one, empty levels zero bytes; detail_cnt within 0..500; total_qty
// the (32-bit) sum of the entries in use; with kLumpRule, lump_flag 0 or 1,
// lump_qty 0 without it and the head's quantity with it; with kLinkRule, no
// link on an entry past detail_cnt. When a rule is broken and why is given,
// the first broken one, with its level, is written into why (size bytes).
bool TableHolds(const _sha_index* table, unsigned rules, char* why = nullptr,
                std::size_t size = 0);

// Whether every level of the module's table at or past its extent
// (LevelMarks.h) is zero bytes; a module without marks holds it. A price
// at the extent is a host's write through the live block, which the next
// use of the table sees, so the levels past it are then not looked at.
bool ExtentHolds(const ModuleState& m, char* why = nullptr,
                 std::size_t size = 0);

// Whether a snapshot block handed in by a host is one this library could
// have produced. A block that is not would make later packets read and
// write outside a level, so it is refused whole.
bool IsProducibleBlock(const _sha_data& block);

}  // namespace sha::book
