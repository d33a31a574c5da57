/*
 * Checks that the engine's order lists, queue entries and trace records agree with each other, and
 * reports the first disagreement. LinksHold copies pointers into scratch arrays and sorts them, so
 * that repeats become neighbours and membership is a binary search. Its stages build on each
 * other: records are proved live before their fields are read, and links are proved to resolve
 * before the orders behind them are compared with their entries. It changes nothing in the engine.
 * The walk over entries is shared through EachLinkedEntry, which stops at the first callback that
 * gives false.
 */
#include "engine/LinkRules.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "base/BrokenRule.h"
#include "base/Capacity.h"
#include "base/Link.h"
#include "base/TzList.h"
#include "engine/ModulesAndHandles.h"
#include "engine/StockHogaModule.h"

namespace sha::core {
namespace {

// In the order of ListOf's numbers: 0 open, 1 sent, 2 accepted.
const char* const kListNames[] = {"open-order", "sent-order",
                                  "accepted-order"};

// One record of a list, or one link of an entry, by the pointer it is
// sorted on: the lists hold up to 64,000 records each, so repeats are
// found by sorting, not by a walk per record.
struct Held {
  const void* p;
  int list;  // or the module's code
  int at;    // or the entry's price
  int entry;
};

// The pointer comes first so that equal pointers end up side by side; the other fields settle
// which repeat is reported. std::less is used because plain < gives no dependable order for
// unrelated pointers.
bool Before(const Held& a, const Held& b) {
  if (a.p != b.p) return std::less<const void*>()(a.p, b.p);
  if (a.list != b.list) return a.list < b.list;
  if (a.at != b.at) return a.at < b.at;
  return a.entry < b.entry;
}

// Scratch from malloc, so a count of the program's news never sees it.
class Scratch {
 public:
  // Zero elements need no memory and count as success with a null pointer, so an empty engine is
  // not taken for a failed allocation.
  explicit Scratch(std::size_t n)
      : p_(n > 0 ? static_cast<Held*>(std::malloc(sizeof(Held) * n))
                 : nullptr),
        ok_(n == 0 || p_ != nullptr) {}
  ~Scratch() { std::free(p_); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  Held* get() const { return p_; }
  bool ok() const { return ok_; }

 private:
  Held* p_;
  bool ok_;
};

const TzList* ListOf(const TShaEngine& e, int l) {
  return l == 0 ? OpenList(e) : l == 1 ? SentList(e) : AcceptedList(e);
}

const SHA_MICHE_INFO* RecordAt(const TzList& list, int i) {
  return static_cast<const SHA_MICHE_INFO*>(list.GetItem(i));
}

// Null for a slot without a module or a module without a table: the
// registry's and the table's rules say what is wrong with those.
const _sha_index* TableAt(const TShaEngine& e, int m) {
  const auto* module =
      static_cast<const TStockHogaModule*>(ModuleList(e)->GetItem(m));
  return module != nullptr ? module->m_pIndex : nullptr;
}

// Needs a slot with a module; EachLinkedEntry calls it only after TableAt has found a table there.
int CodeAt(const TShaEngine& e, int m) {
  return static_cast<const TStockHogaModule*>(ModuleList(e)->GetItem(m))
      ->m_code;
}

// f(code, level, j, entry) for every entry of every table that holds a
// link, past detail_cnt too, until f gives false; false then.
template <typename F>
bool EachLinkedEntry(const TShaEngine& e, F&& f) {
  for (int m = 0; m < ModuleList(e)->Count; ++m) {
    const _sha_index* table = TableAt(e, m);
    if (table == nullptr) continue;
    const int code = CodeAt(e, m);
    for (int i = 0; i < kLevelCount; ++i)
      for (int j = 0; j < kDetailCount; ++j)
        if (link::HasLink(table[i].detail[j]) &&
            !f(code, table[i], j, table[i].detail[j]))
          return false;
  }
  return true;
}

// open must be sorted by pointer, as Before leaves it. Only p is compared, so the zeros in the
// probe do not matter.
bool IsRegistered(const Held* open, std::size_t n, const void* rec) {
  return std::binary_search(open, open + n, Held{rec, 0, 0, 0},
                            [](const Held& a, const Held& b) {
                              return std::less<const void*>()(a.p, b.p);
                            });
}

// Counts the entries that link rec, 0 if none do; links must be sorted by pointer.
std::size_t LinksOf(const Held* links, std::size_t n, const void* rec) {
  auto range = std::equal_range(links, links + n, Held{rec, 0, 0, 0},
                                [](const Held& a, const Held& b) {
                                  return std::less<const void*>()(a.p, b.p);
                                });
  return static_cast<std::size_t>(range.second - range.first);
}

}  // namespace

bool LinksHold(const TShaEngine& engine, bool settled, char* why,
               std::size_t size) {
  // Every record of the lists is live, listed once, and its trace, if it
  // names one, is live too.
  std::size_t records = 0;
  // This first walk only counts, so the scratch array can be allocated once at its full size.
  for (int l = 0; l < 3; ++l)
    if (const TzList* list = ListOf(engine, l))
      records += static_cast<std::size_t>(list->Count);
  const Scratch listed(records);
  if (!listed.ok()) return true;
  std::size_t n = 0;
  for (int l = 0; l < 3; ++l) {
    const TzList* list = ListOf(engine, l);
    if (list == nullptr) continue;
    for (int i = 0; i < list->Count; ++i) {
      const SHA_MICHE_INFO* rec = RecordAt(*list, i);
      if (rec == nullptr)
        return Broken(why, size, "%s record %d: null", kListNames[l], i);
      // Liveness is settled before rec->trace is read below, since a released record must not be
      // looked into.
      if (!link::IsLiveOrder(rec))
        return Broken(why, size, "%s record %d: released record",
                      kListNames[l], i);
      if (rec->trace != 0 && link::Trace(rec) == nullptr)
        return Broken(why, size, "%s record %d: trace released",
                      kListNames[l], i);
      listed.get()[n++] = Held{rec, l, i, 0};
    }
  }
  // After sorting, a record listed twice sits next to itself, so comparing each element with the
  // one before finds it, within one list or across two.
  std::sort(listed.get(), listed.get() + n, Before);
  for (std::size_t k = 1; k < n; ++k)
    if (listed.get()[k].p == listed.get()[k - 1].p)
      return Broken(why, size, "%s record %d: listed twice",
                    kListNames[listed.get()[k].list], listed.get()[k].at);
  // The open-order registry's records alone, sorted, to tell a registered
  // order from one of the timing lists.
  const TzList* open = OpenList(engine);
  const std::size_t open_n = open != nullptr ? open->Count : 0;
  const Scratch registered(open_n);
  if (!registered.ok()) return true;
  // These records passed the null and liveness checks above, so the array holds only usable
  // pointers.
  for (std::size_t k = 0; k < open_n; ++k)
    registered.get()[k] = Held{RecordAt(*open, static_cast<int>(k)), 0, 0, 0};
  std::sort(registered.get(), registered.get() + open_n, Before);

  // Entries and orders name each other both ways.
  std::size_t linked = 0;
  // A counting pass, to size the array that the next pass fills; its callback accepts everything,
  // so it sees every link.
  EachLinkedEntry(engine, [&](int, const _sha_index&, int, const _sha_detail&) {
    ++linked;
    return true;
  });
  const Scratch links(linked);
  if (!links.ok()) return true;
  std::size_t nl = 0;
  bool held = EachLinkedEntry(
      engine, [&](int code, const _sha_index& lv, int j, const _sha_detail& e) {
        // Entries from detail_cnt on are out of use. With detail_cnt 3, a link in entry 3 already
        // breaks the rule.
        if (j >= lv.detail_cnt)
          return Broken(why, size,
                        "code %d price %d entry %d: link beyond the entries "
                        "in use",
                        code, lv.price, j);
        const SHA_MICHE_INFO* rec = link::Order(e);
        if (rec == nullptr)
          return Broken(why, size,
                        "code %d price %d entry %d: link names no live record",
                        code, lv.price, j);
        // Here list carries the module's code and at the price, so a repeat found after sorting
        // can still be reported by its place.
        links.get()[nl++] = Held{rec, code, lv.price, j};
        return true;
      });
  if (!held) return false;
  std::sort(links.get(), links.get() + nl, Before);
  // An order linked at price 100 entry 0 and again at price 101 entry 2 of one code gives two
  // neighbours, and the later one, price 101 entry 2, is reported.
  for (std::size_t k = 1; k < nl; ++k) {
    const Held& h = links.get()[k];
    if (h.p == links.get()[k - 1].p)
      return Broken(why, size, "code %d price %d entry %d: order %d linked twice",
                    h.list, h.at, h.entry,
                    static_cast<const SHA_MICHE_INFO*>(h.p)->ord_no);
  }
  // A second walk over the same entries, now that each link is known to resolve, so rec is read
  // without a null test.
  held = EachLinkedEntry(
      engine, [&](int code, const _sha_index& lv, int j, const _sha_detail& e) {
        const SHA_MICHE_INFO* rec = link::Order(e);
        // Being on the sent or accepted list is not enough: a linked order must be on the open
        // list.
        if (!IsRegistered(registered.get(), open_n, rec))
          return Broken(why, size,
                        "code %d price %d entry %d: record not registered",
                        code, lv.price, j);
        // An order may be linked only from the level of its own code and price.
        if (rec->code != code || rec->price != lv.price)
          return Broken(why, size,
                        "code %d price %d entry %d: linked outside the "
                        "order's own level (order price %d)",
                        code, lv.price, j, rec->price);
        const SHA_TRACE_INFO* t = link::Trace(rec);
        if (t == nullptr)
          return Broken(why, size,
                        "code %d price %d entry %d: order without trace", code,
                        lv.price, j);
        if (t->track_state != SHA_TRACK_LINKED)
          return Broken(why, size,
                        "code %d price %d entry %d: order %d track_state %d",
                        code, lv.price, j, rec->ord_no, t->track_state);
        // pos_kind picks which of the trace's times the entry must carry. With SHA_POS_PRESUMED
        // and presume_time 500, an entry time of 500 holds and 501 is reported. Any other kind
        // asks for -1.
        const int want = t->pos_kind == SHA_POS_PRESUMED   ? t->presume_time
                         : t->pos_kind == SHA_POS_CAPTURED ? t->capture_time
                                                           : -1;
        if (want != e.time)
          return Broken(why, size,
                        "code %d price %d entry %d: order %d pos_kind %d names "
                        "time %d, entry time %d",
                        code, lv.price, j, rec->ord_no, t->pos_kind, want,
                        e.time);
        return true;
      });
  if (!held) return false;

  // A trace record has exactly one holder.
  for (std::size_t k = 0; k < n; ++k) {
    // The array is reused: each order pointer gives way to its trace, and entry takes the order
    // number for the message. rec is read out first because its slot is overwritten, and the
    // earlier checks on the array must be finished by now.
    const auto* rec = static_cast<const SHA_MICHE_INFO*>(listed.get()[k].p);
    listed.get()[k].p = link::Trace(rec);
    listed.get()[k].entry = rec->ord_no;
  }
  std::sort(listed.get(), listed.get() + n, Before);
  // Orders without a trace all sort together as null, so null neighbours are not counted as
  // sharing.
  for (std::size_t k = 1; k < n; ++k)
    if (listed.get()[k].p != nullptr &&
        listed.get()[k].p == listed.get()[k - 1].p)
      return Broken(why, size, "order %d shares a trace record",
                    listed.get()[k].entry);
  if (settled) {
    // The cast only satisfies modules::Find, which takes a non-const engine.
    auto& mutable_engine = const_cast<TShaEngine&>(engine);
    // The reverse direction: an order whose trace says it is linked must have an entry naming it.
    // Repeated links were ruled out above, so a count other than 1 means 0 here. Orders whose code
    // has no module are passed over, as no table could hold their link.
    for (std::size_t k = 0; k < open_n; ++k) {
      const SHA_MICHE_INFO* rec = RecordAt(*open, static_cast<int>(k));
      const SHA_TRACE_INFO* t = link::Trace(rec);
      if (t != nullptr && t->track_state == SHA_TRACK_LINKED &&
          LinksOf(links.get(), nl, rec) != 1 &&
          modules::Find(mutable_engine, rec->code) != nullptr)
        return Broken(why, size, "order %d claims a link no entry holds",
                      rec->ord_no);
    }
  }
  return true;
}

}  // namespace sha::core
