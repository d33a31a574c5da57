// Setting up a module's price table and header by hand, for the flow and
// power tests that need exact queues without replaying packets.
#pragma once

#include <initializer_list>

#include "engine/StockHogaModule.h"

namespace shatest {

// A module created through the boundary and deleted at scope end.
class ScopedModule {
 public:
  explicit ScopedModule(int code);
  ~ScopedModule();
  ScopedModule(const ScopedModule&) = delete;
  ScopedModule& operator=(const ScopedModule&) = delete;
  TStockHogaModule* operator->() const { return module_; }
  TStockHogaModule* get() const { return module_; }
  int code() const { return code_; }

 private:
  int code_;
  TStockHogaModule* module_;
};

// Writes table index `index`: the price, side, entries newest first (the
// last one is the head) and the lump flag; hoga_qty is their sum.
_sha_index* PutLevel(TStockHogaModule* m, int index, int price, int side,
                     std::initializer_list<int> newest_first,
                     int lump_flag = 0);
// The header's visible prices of one side, best first; the rest become 0.
void ShowAsks(TStockHogaModule* m, std::initializer_list<int> prices);
void ShowBids(TStockHogaModule* m, std::initializer_list<int> prices);

}  // namespace shatest
