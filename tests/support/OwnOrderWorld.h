// Building the engine's own-order world directly: a clean engine, price
// levels written slot by slot, order events and host open-order records.
#pragma once

#include <vector>

#include "base/LogTexts.h"
#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"
#include "sha.h"

namespace shatest::own {

constexpr int kCode = 10123400;
constexpr int kOtherCode = 10567800;
// 11 bytes each; the byte after them differs on purpose.
constexpr char kAcctA[] = "12345678901X";
constexpr char kAcctA2[] = "12345678901Y";
constexpr char kAcctB[] = "98765432109Z";

// Removes every module, registration and own-order record.
void ResetEngine();

TStockHogaModule* Module(int code = kCode);

struct Entry {
  int qty;
  int time;
};

// Writes the level of table slot `slot`: entries newest first, displayed
// quantity hoga_qty (the entries' sum when negative).
_sha_index* PutLevel(TStockHogaModule* m, int slot, int price,
                     const std::vector<Entry>& newest_first, int hoga_qty = -1);

SHA_REAL_INFO Event(const char* gubun, int order_gubun, int ord_no,
                    int org_ord_no, int price, int qty, int rcv_time,
                    const char* account = kAcctA, int code = kCode);
SHA_REAL_INFO Accept(int ord_no, int price, int qty, int rcv_time,
                     const char* account = kAcctA, int code = kCode);
SHA_REAL_INFO Execute(int ord_no, int che_qty, int rcv_time,
                      const char* account = kAcctA, int code = kCode);

SHA_MICHE_INFO Miche(int ord_no, int price, int qty, int rcv_time,
                     const char* account = kAcctA, int code = kCode);

SHA_TRACE_INFO* TraceOf(const SHA_MICHE_INFO* rec);
// Index of the entry in use that links rec, or -1.
int LinkedEntry(const _sha_index* level, const SHA_MICHE_INFO* rec);

}  // namespace shatest::own
