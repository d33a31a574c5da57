/*
 * Remembers, per code, what the last track and the last stamp saw, so that the next quote can skip
 * orders whose state cannot have changed. Visit and ToStamp read that memory before the work and
 * return null when it no longer matches the group; Tracked and Stamped renew it afterwards. The
 * two halves of a Seen are validated separately, and a process-wide epoch voids only the tracking
 * half. Returned lists live inside seen_, so they must be used up before the renewing call.
 */
#include "ownorders/TrackScope.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "base/Link.h"

namespace sha::own {
namespace {

// One count for every engine: a presumption outside a track in one engine
// makes the others visit all their orders once more, which costs time and
// never an answer.
std::atomic<unsigned> g_epoch{0};

// The prices LevelOf finds in the module's table: empty slots come last.
int TablePrices(const ModuleState& module, int* out) {
  int n = 0;
  const _sha_index* table = module.m_pIndex;
  if (table == nullptr) return 0;
  // Price 0 ends the table, while a negative price is skipped and the scan goes on. At most
  // kLevelCount prices are written, which is the size both callers give out.
  for (int i = 0; i < kLevelCount && table[i].price != 0; ++i)
    if (table[i].price > 0) out[n++] = table[i].price;
  return n;
}

bool Holds(const int* prices, int n, int price) {
  return std::find(prices, prices + n, price) != prices + n;
}

}  // namespace

void TrackScope::OutsideTrack() {
  // Relaxed is enough for the count itself: the increment is atomic, but it orders no other memory
  // between threads.
  g_epoch.fetch_add(1, std::memory_order_relaxed);
}

// The pointer goes stale when FindOrAdd grows seen_, so it must not be kept across calls.
TrackScope::Seen* TrackScope::Find(Code code) {
  std::uint32_t* at = seen_of_.Find(code);
  return at == nullptr ? nullptr : &seen_[*at];
}

TrackScope::Seen* TrackScope::FindOrAdd(Code code) {
  if (Seen* s = Find(code)) return s;
  try {
    // The slot is appended before the map learns of it, and taken back if the map cannot grow, so
    // no code is left pointing at a missing slot.
    seen_.emplace_back();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  std::uint32_t* at = seen_of_.FindOrAdd(code);
  if (at == nullptr) {
    seen_.pop_back();
    return nullptr;
  }
  *at = static_cast<std::uint32_t>(seen_.size() - 1);
  return &seen_.back();
}

bool TrackScope::Regroup(Seen& s, const Group& group) {
  try {
    s.by_price.clear();
    s.by_price.reserve(group.size());
    for (std::size_t i = 0; i < group.size(); ++i)
      s.by_price.push_back(
          Placed{group[i]->price, static_cast<std::uint32_t>(i)});
    std::sort(s.by_price.begin(), s.by_price.end(),
              [](const Placed& a, const Placed& b) {
                return a.price != b.price ? a.price < b.price : a.pos < b.pos;
              });
    // Room for every order, so a quote's visit never allocates.
    s.picked.reserve(group.size());
    s.visit.reserve(group.size());
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Reached only when all the memory was had. After a failure by_price may be partial, and Tracked
  // then leaves valid false so that Visit ignores it.
  s.data = group.data();
  s.size = group.size();
  return true;
}

const TrackScope::Group* TrackScope::Visit(Code code, const Group& group,
                                           unsigned version,
                                           const ModuleState& module) {
  Seen* s = enabled_ ? Find(code) : nullptr;
  if (s == nullptr || !s->valid || s->version != version ||
      s->epoch != g_epoch.load(std::memory_order_relaxed) ||
      s->module != &module || s->data != group.data() ||
      s->size != group.size())
    return nullptr;
  int now[kLevelCount];
  const int n = TablePrices(module, now);
  s->picked.clear();
  const auto pick = [s](int price) {
    auto range = std::equal_range(
        s->by_price.begin(), s->by_price.end(), Placed{price, 0},
        [](const Placed& a, const Placed& b) { return a.price < b.price; });
    for (auto it = range.first; it != range.second; ++it)
      s->picked.push_back(it->pos);
  };
  for (int i = 0; i < n; ++i) pick(now[i]);
  // Prices that left the table are visited once more, so their orders get marked unlocated. If the
  // last track saw 100 and 101 and the table now holds 101 and 102, the picks are 101, 102, then
  // 100; Holds keeps 101 from being picked twice.
  for (int i = 0; i < s->price_count; ++i)
    if (!Holds(now, n, s->prices[i])) pick(s->prices[i]);
  // Positions were gathered price by price; sorting them restores registry order, which matters
  // because the first order to reach a free entry takes it.
  std::sort(s->picked.begin(), s->picked.end());
  s->visit.clear();
  for (std::uint32_t pos : s->picked) s->visit.push_back(group[pos]);
  return &s->visit;
}

void TrackScope::Tracked(Code code, const Group& group, unsigned version,
                         const ModuleState& module) {
  Seen* s = FindOrAdd(code);
  if (s == nullptr) return;
  const bool same_group = s->valid && s->version == version &&
                          s->data == group.data() && s->size == group.size();
  // The price sort is repeated only when the group differs; on an unchanged registry just the
  // epoch, module and prices are renewed.
  s->valid = same_group || Regroup(*s, group);
  s->version = version;
  s->epoch = g_epoch.load(std::memory_order_relaxed);
  s->module = &module;
  s->price_count = TablePrices(module, s->prices);
}

const TrackScope::Group* TrackScope::ToStamp(Code code, const Group& group,
                                             unsigned version) {
  // Neither epoch nor module is compared, since having a time depends on neither.
  Seen* s = enabled_ ? Find(code) : nullptr;
  if (s == nullptr || !s->stamp_valid || s->stamp_version != version ||
      s->stamp_data != group.data() || s->stamp_size != group.size())
    return nullptr;
  return &s->unstamped;
}

void TrackScope::Stamped(Code code, const Group& group, unsigned version) {
  Seen* s = FindOrAdd(code);
  if (s == nullptr) return;
  const bool same_group = s->stamp_valid && s->stamp_version == version &&
                          s->stamp_data == group.data() &&
                          s->stamp_size == group.size();
  const auto waits = [](const SHA_MICHE_INFO* rec) {
    const SHA_TRACE_INFO* t = link::Trace(rec);
    return t != nullptr && t->seq_time == 0;
  };
  // Within one registry version the list can only shrink, so dropping the orders that now have a
  // time is enough. One the stamp passed over, such as an order with nothing remaining, stays
  // listed.
  if (same_group) {
    s->unstamped.erase(
        std::remove_if(s->unstamped.begin(), s->unstamped.end(),
                       [&](const SHA_MICHE_INFO* rec) { return !waits(rec); }),
        s->unstamped.end());
    return;
  }
  // Cleared first, so that running out of memory midway leaves a partial list that ToStamp will
  // not hand out.
  s->stamp_valid = false;
  try {
    s->unstamped.clear();
    for (SHA_MICHE_INFO* rec : group)
      if (waits(rec)) s->unstamped.push_back(rec);
  } catch (const std::bad_alloc&) {
    return;
  }
  s->stamp_valid = true;
  s->stamp_version = version;
  s->stamp_data = group.data();
  s->stamp_size = group.size();
}

}  // namespace sha::own
