#include "support/EngineInvariants.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <set>

#include "base/Capacity.h"
#include "base/Link.h"
#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"
#include "support/BookInvariants.h"
#include "support/LinkInvariants.h"

namespace shatest {
namespace {

std::string Format(const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

std::string Format(const char* fmt, ...) {
  char buf[512];
  std::va_list args;
  va_start(args, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, args);
  va_end(args);
  return buf;
}

TStockHogaModule* ModuleAt(const TShaEngine& engine, int i) {
  return static_cast<TStockHogaModule*>(
      sha::core::ModuleList(engine)->GetItem(i));
}

std::string Text(const ::testing::AssertionResult& r) {
  if (r) return "";
  std::string s = r.message();
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s.empty() ? "violated" : s;
}

}  // namespace

std::string CheckTable(const TStockHogaModule& module) {
  const _sha_index* index = module.m_pIndex;
  if (index == nullptr) return "module without a table";
  return Text(BookInvariantsHold(index, sha::book::kEveryRule));
}

std::string CheckLinks(const TShaEngine& engine, bool settled) {
  // Every record of the engine's lists is live, listed once, and its trace,
  // if it names one, is live too.
  const TzList* lists[] = {sha::core::OpenList(engine),
                           sha::core::SentList(engine),
                           sha::core::AcceptedList(engine)};
  const char* names[] = {"open-order", "sent-order", "accepted-order"};
  std::set<const void*> seen;
  for (int l = 0; l < 3; ++l) {
    const TzList* list = lists[l];
    if (list == nullptr) continue;
    for (int i = 0; i < list->Count; ++i) {
      const auto* rec = static_cast<const SHA_MICHE_INFO*>(list->GetItem(i));
      const std::string where = Format("%s record %d", names[l], i);
      if (rec == nullptr) return where + ": null";
      if (!sha::link::IsLiveOrder(rec)) return where + ": released record";
      if (!seen.insert(rec).second) return where + ": listed twice";
      if (rec->trace != 0 && sha::link::Trace(rec) == nullptr)
        return where + ": trace released";
    }
  }
  // Entries and orders name each other both ways.
  return Text(OwnOrderLinksHold(settled));
}

std::string CheckFlows(const TStockHogaModule& module) {
  const TzList* watches = module.m_pIoList;
  const TzList* regs = module.m_pIoHandleList;
  if (watches == nullptr || regs == nullptr) return "";
  const std::string where = Format("module %d", module.m_code);
  for (int w = 0; w < watches->Count; ++w) {
    const auto* io = static_cast<const SHA_IO*>(watches->GetItem(w));
    const int filter = watches->GetKey(w);
    if (io == nullptr) return where + Format(": watch %d is null", w);
    if (watches->Find(filter) != w)
      return where + Format(": two watches of filter %d", filter);
    if (filter < 1 || io->filter != filter)
      return where + Format(": watch of filter %d says %d", filter, io->filter);
    if (regs->Find(filter) < 0)
      return where + Format(": watch of filter %d has no registration", filter);
    const int counts[] = {io->io_new.item_cnt, io->io_cancel.item_cnt,
                          io->io_jj.item_cnt};
    for (int c : counts)
      if (c < 0 || c > sha::kIoItems)
        return where + Format(": filter %d list count %d", filter, c);
    for (int j = 0; j < sha::kLevelCount; ++j) {
      const SHA_IO_PRICE& slot = io->io_price[j];
      if (slot.flow_cnt < 0 || slot.flow_cnt > sha::kIoFlows)
        return where + Format(": filter %d io_price %d flow_cnt %d", filter, j,
                              slot.flow_cnt);
      if (slot.price != module.m_pIndex[j].price)
        return where + Format(": filter %d io_price %d holds %d, table %d",
                              filter, j, slot.price, module.m_pIndex[j].price);
    }
  }
  for (int r = 0; r < regs->Count; ++r) {
    const int filter = regs->GetKey(r);
    const int handle = regs->GetKey2(r);
    if (regs->Find(filter, handle) != r)
      return where +
             Format(": filter %d handle %d registered twice", filter, handle);
    const int w = watches->Find(filter);
    if (w < 0 || regs->GetItem(r) != watches->GetItem(w))
      return where +
             Format(": filter %d handle %d names no watch of its filter",
                    filter, handle);
  }
  return "";
}

std::string CheckRegistry(const TShaEngine& engine) {
  const TzList* modules = sha::core::ModuleList(engine);
  const TzList* pairs = sha::core::PairList(engine);
  if (modules == nullptr || pairs == nullptr) return "engine without lists";
  std::set<const void*> seen;
  for (int i = 0; i < modules->Count; ++i) {
    const int code = modules->GetKey(i);
    if (modules->GetItem(i) == nullptr)
      return Format("module slot %d (code %d) is null", i, code);
    if (modules->Find(code) != i) return Format("two modules of code %d", code);
    if (!seen.insert(modules->GetItem(i)).second)
      return Format("module of code %d listed twice", code);
  }
  for (int i = 0; i < pairs->Count; ++i) {
    const int code = pairs->GetKey(i);
    const int handle = pairs->GetKey2(i);
    if (pairs->Find(code, handle) != i)
      return Format("code %d handle %d registered twice", code, handle);
  }
  return "";
}

std::string CheckEngine(const TShaEngine& engine, bool settled) {
  std::string broken = CheckRegistry(engine);
  if (!broken.empty()) return "registry: " + broken;
  for (int m = 0; m < sha::core::ModuleList(engine)->Count; ++m) {
    const TStockHogaModule* module = ModuleAt(engine, m);
    broken = CheckTable(*module);
    if (!broken.empty())
      return Format("table of module %d: ", module->m_code) + broken;
    broken = CheckFlows(*module);
    if (!broken.empty()) return "flows: " + broken;
  }
  broken = CheckLinks(engine, settled);
  if (!broken.empty()) return "links: " + broken;
  return "";
}

std::string CheckEngine(bool settled) {
  return CheckEngine(TheEngine(), settled);
}

}  // namespace shatest
