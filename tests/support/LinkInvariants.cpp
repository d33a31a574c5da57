#include "LinkInvariants.h"

#include <map>
#include <set>
#include <sstream>

#include "base/Capacity.h"
#include "base/Link.h"
#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"

namespace shatest {
namespace {

std::set<const SHA_MICHE_INFO*> Records(const TzList& list) {
  std::set<const SHA_MICHE_INFO*> out;
  for (int i = 0; i < list.Count; ++i)
    out.insert(static_cast<const SHA_MICHE_INFO*>(list.GetItem(i)));
  return out;
}

}  // namespace

::testing::AssertionResult OwnOrderLinksHold(bool settled) {
  TShaEngine& engine = TheEngine();
  std::ostringstream err;
  const auto registry = Records(*sha::core::OpenList(engine));
  std::map<const SHA_MICHE_INFO*, int> links;

  for (int m = 0; m < sha::core::ModuleList(engine)->Count; ++m) {
    auto* module = static_cast<TStockHogaModule*>(
        sha::core::ModuleList(engine)->GetItem(m));
    for (int i = 0; i < sha::kLevelCount; ++i) {
      const _sha_index& lv = module->m_pIndex[i];
      for (int j = 0; j < sha::kDetailCount; ++j) {
        const _sha_detail& e = lv.detail[j];
        if (!sha::link::HasLink(e)) continue;
        const std::string at = "code " + std::to_string(module->m_code) +
                               " price " + std::to_string(lv.price) +
                               " entry " + std::to_string(j) + ": ";
        if (j >= lv.detail_cnt) {
          err << at << "link beyond the entries in use\n";
          continue;
        }
        const SHA_MICHE_INFO* rec = sha::link::Order(e);
        if (rec == nullptr) {
          err << at << "link names no live record\n";
          continue;
        }
        if (registry.count(rec) == 0) err << at << "record not registered\n";
        if (rec->code != module->m_code || rec->price != lv.price)
          err << at << "linked outside the order's own level (order price "
              << rec->price << ")\n";
        if (++links[rec] > 1)
          err << at << "order " << rec->ord_no << " linked twice\n";
        const SHA_TRACE_INFO* t = sha::link::Trace(rec);
        if (t == nullptr) {
          err << at << "order without trace\n";
          continue;
        }
        if (t->track_state != SHA_TRACK_LINKED)
          err << at << "order " << rec->ord_no << " track_state "
              << t->track_state << "\n";
        const int want = t->pos_kind == SHA_POS_PRESUMED   ? t->presume_time
                         : t->pos_kind == SHA_POS_CAPTURED ? t->capture_time
                                                           : -1;
        if (want != e.time)
          err << at << "order " << rec->ord_no << " pos_kind " << t->pos_kind
              << " names time " << want << ", entry time " << e.time << "\n";
      }
    }
  }

  std::set<const SHA_TRACE_INFO*> traces;
  for (const TzList* list :
       {sha::core::OpenList(engine), sha::core::SentList(engine),
        sha::core::AcceptedList(engine)}) {
    for (const SHA_MICHE_INFO* rec : Records(*list)) {
      const SHA_TRACE_INFO* t = sha::link::Trace(rec);
      if (t != nullptr && !traces.insert(t).second)
        err << "order " << rec->ord_no << " shares a trace record\n";
    }
  }
  if (settled) {
    for (const SHA_MICHE_INFO* rec : registry) {
      const SHA_TRACE_INFO* t = sha::link::Trace(rec);
      if (t != nullptr && t->track_state == SHA_TRACK_LINKED &&
          links[rec] != 1 && engine.GetSHAModule(rec->code) != nullptr)
        err << "order " << rec->ord_no << " claims a link no entry holds\n";
    }
  }
  const std::string s = err.str();
  if (s.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << s;
}

}  // namespace shatest
