/*
 * Checks a module's watch list and registration list against each other without changing either,
 * stopping at the first broken rule. The first loop takes each watch: its key, its registration,
 * its counts and its per-price slots. The second takes each registration and confirms that it is
 * unique and points at the watch kept under its filter.
 */
#include "flow/WatchRules.h"

#include "base/BrokenRule.h"
#include "base/Capacity.h"
#include "base/TzList.h"
#include "sha.h"

namespace sha::flow {

bool WatchesHold(const ModuleState& module, int fed_code, unsigned rules,
                 char* why, std::size_t size) {
  const TzList* watches = module.m_pIoList;
  const TzList* regs = module.m_pIoHandleList;
  if (watches == nullptr || regs == nullptr) return true;
  const int code = module.m_code;
  for (int w = 0; w < watches->Count; ++w) {
    const auto* io = static_cast<const SHA_IO*>(watches->GetItem(w));
    const int filter = watches->GetKey(w);
    // Tested first, since the later checks read through io.
    if (io == nullptr)
      return Broken(why, size, "module %d: watch %d is null", code, w);
    // Find gives one index per key, so of two watches under the same filter at least one gets an
    // index other than its own.
    if (watches->Find(filter) != w)
      return Broken(why, size, "module %d: two watches of filter %d", code,
                    filter);
    if (filter < 1 || ((rules & kFilterRule) != 0 && io->filter != filter))
      return Broken(why, size, "module %d: watch of filter %d says %d", code,
                    filter, io->filter);
    if (regs->Find(filter) < 0)
      return Broken(why, size,
                    "module %d: watch of filter %d has no registration", code,
                    filter);
    const int counts[] = {io->io_new.item_cnt, io->io_cancel.item_cnt,
                          io->io_jj.item_cnt};
    // A count equal to kIoItems is a full list and passes; anything beyond would index past the
    // array.
    for (int c : counts)
      if (c < 0 || c > kIoItems)
        return Broken(why, size, "module %d: filter %d list count %d", code,
                      filter, c);
    for (int j = 0; j < kLevelCount; ++j) {
      const SHA_IO_PRICE& slot = io->io_price[j];
      if (slot.flow_cnt < 0 || slot.flow_cnt > kIoFlows)
        return Broken(why, size, "module %d: filter %d io_price %d flow_cnt %d",
                      code, filter, j, slot.flow_cnt);
      // Slot j must carry the price of table index j, as MapWatch sets it; an empty level matches
      // a slot price of 0.
      if (io->code == fed_code && slot.price != module.m_pIndex[j].price)
        return Broken(why, size,
                      "module %d: filter %d io_price %d holds %d, table %d",
                      code, filter, j, slot.price, module.m_pIndex[j].price);
    }
  }
  for (int r = 0; r < regs->Count; ++r) {
    const int filter = regs->GetKey(r);
    const int handle = regs->GetKey2(r);
    if (regs->Find(filter, handle) != r)
      return Broken(why, size, "module %d: filter %d handle %d registered twice",
                    code, filter, handle);
    const int w = watches->Find(filter);
    // Compares the pointers themselves and never reads through the registration's, so a stale one
    // is reported, not followed.
    if (w < 0 || regs->GetItem(r) != watches->GetItem(w))
      return Broken(why, size,
                    "module %d: filter %d handle %d names no watch of its "
                    "filter",
                    code, filter, handle);
  }
  return true;
}

}  // namespace sha::flow
