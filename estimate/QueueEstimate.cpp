#include "estimate/QueueEstimate.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <new>

#include "orderbook/LevelAccess.h"
#include "orderbook/PriceTable.h"
#include "ownorders/CodeWalk.h"
#include "ownorders/OpenOrders.h"
#include "ownorders/OrderRecords.h"
#include "ownorders/RemainVolume.h"

namespace sha::est {
namespace {

// The market's prior is refit from the instruments' laws after this many
// observations (first executions) across the market.
constexpr int kRefitEvery = 64;

// An instrument with fewer orders than this has a quote walk them all: the
// lookups of the visit by price cost more than the walk saves.
constexpr size_t kVisitByPriceFrom = 64;

// An instrument whose size book holds fewer orders than this learns the
// sizes of the queue an order is placed in.
constexpr double kSeedSizes = 20;

// Bytes of the record's fields that lie wholly within size.
size_t WholeFields(int32_t size) {
  static const size_t kEnds[] = {
      offsetof(SHA_QUEUE_ESTIMATE, located) + 4,
      offsetof(SHA_QUEUE_ESTIMATE, price) + 4,
      offsetof(SHA_QUEUE_ESTIMATE, remain_qty) + 4,
      offsetof(SHA_QUEUE_ESTIMATE, seed_ahead) + 4,
      offsetof(SHA_QUEUE_ESTIMATE, seed_orders) + 4,
      offsetof(SHA_QUEUE_ESTIMATE, ahead) + 8,
      offsetof(SHA_QUEUE_ESTIMATE, ahead_low) + 8,
      offsetof(SHA_QUEUE_ESTIMATE, ahead_high) + 8,
      offsetof(SHA_QUEUE_ESTIMATE, ahead_mean) + 8,
      offsetof(SHA_QUEUE_ESTIMATE, orders_ahead) + 8,
      offsetof(SHA_QUEUE_ESTIMATE, back_share) + 8,
      offsetof(SHA_QUEUE_ESTIMATE, evidence) + 4,
      offsetof(SHA_QUEUE_ESTIMATE, flags) + 4,
  };
  size_t n = 0;
  for (size_t end : kEnds)
    if (end <= static_cast<size_t>(size)) n = end;
  return n;
}

// The quantity a quote shows at the price on either side, -1 none.
int64_t QuantityShown(const _sha_packet& hdr, int levels, int price) {
  const int n = std::min(std::max(levels, 0), kQuoteLevels);
  for (int k = 0; k < n; ++k) {
    if (hdr.hoga[k].medo_price == price) return hdr.hoga[k].medo_qty;
    if (hdr.hoga[k].mesu_price == price) return hdr.hoga[k].mesu_qty;
  }
  return -1;
}

}  // namespace

bool Estimator::Key::operator==(const Key& o) const {
  return ord_no == o.ord_no &&
         std::memcmp(account, o.account, kAccountLen) == 0;
}

size_t Estimator::KeyHash::operator()(const Key& k) const {
  uint64_t h = 1469598103934665603ull;
  for (char c : k.account)
    h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  h = (h ^ static_cast<uint32_t>(k.ord_no)) * 1099511628211ull;
  return static_cast<size_t>(h ^ (h >> 32));
}

Estimator::Key Estimator::KeyOf(const char* account, int ord_no) {
  Key k;
  std::memcpy(k.account, account, kAccountLen);
  k.ord_no = ord_no;
  return k;
}

Estimator::Estimator() = default;

Estimator::~Estimator() { Clear(); }

void Estimator::Clear() {
  orders_.clear();
  instruments_.clear();
  laws_.clear();
  prior_ = LawPrior();
  FreeScratch(scratch_);
  scratch_ = nullptr;
  arrivals_ = 0;
  since_refit_ = 0;
}

void Estimator::SetEnabled(const own::Ledger& l, bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  if (!on) {
    Clear();
    return;
  }
  Sync(l, false);
}

void Estimator::NoteArrival(const own::Ledger& l, const SHA_MICHE_INFO& rec,
                            TrackedOrder* t) const {
  const ModuleState* m = own::ModuleOf(l, rec.code);
  auto it = instruments_.find(rec.code);
  if (m == nullptr || it == instruments_.end()) return;
  const _sha_packet& hdr = *m->m_pLast;
  const int levels = std::min(std::max(it->second->levels, 0), kQuoteLevels);
  t->before = QuantityShown(hdr, levels, rec.price);
  if (t->before >= 0 || levels == 0) return;
  const bool ask = rec.buy_sell_tp[0] == '1';
  const int32_t last = ask ? hdr.hoga[levels - 1].medo_price
                           : hdr.hoga[levels - 1].mesu_price;
  t->beyond = last > 0 && (ask ? rec.price > last : rec.price < last);
}

TrackedInstrument* Estimator::InstrumentFor(const own::Ledger& l, int code) {
  auto it = instruments_.find(code);
  if (it != instruments_.end()) return it->second.get();
  if (static_cast<int>(instruments_.size()) >= kEstimateInstruments)
    return nullptr;
  auto inst = std::make_unique<TrackedInstrument>();
  if (const ModuleState* m = own::ModuleOf(l, code)) {
    inst->vol = m->m_pLast->vol;
    inst->vol_known = true;
  }
  TrackedInstrument* raw = inst.get();
  laws_.push_back(&raw->law);
  instruments_.emplace(code, std::move(inst));
  return raw;
}

void Estimator::PassCut(const TrackedOrder& t, int64_t qty) {
  if (qty <= 0) return;
  auto it = instruments_.find(t.code);
  if (it == instruments_.end()) return;
  for (TrackedOrder* x : it->second->orders)
    if (x != &t && x->seen && x->price == t.price && x->arrival > t.arrival)
      x->shadow.OwnAheadCut(qty);
}

void Estimator::set_reference_weighing(bool on) {
  reference_weighing_ = on;
  if (scratch_ != nullptr) SetReferenceWeighing(scratch_, on);
}

// Memory running out part way leaves the maps and lists out of step (an
// instrument's law listed but not kept): everything learned is dropped
// instead, and the next sync starts following the open orders afresh.
void Estimator::Sync(const own::Ledger& l, bool live, Code code) {
  if (!enabled_) return;
  if (scratch_ == nullptr) {
    scratch_ = NewScratch();
    if (scratch_ == nullptr) return;  // no memory: follow nothing yet
    SetReferenceWeighing(scratch_, reference_weighing_);
  }
  try {
    if (whole_walks_ || code == own::kEveryCode || !SyncCode(l, live, code))
      SyncOrders(l, live);
  } catch (const std::bad_alloc&) {
    Clear();
  }
}

void Estimator::SyncRecord(const own::Ledger& l, const SHA_MICHE_INFO* rec,
                           bool live) {
  if (rec == nullptr || IsRefusedCode(rec->code) || rec->price <= 0) return;
  const Key key = KeyOf(rec->account, rec->ord_no);
  const int64_t remaining = std::max(0, rec->che_remn_qty);
  auto it = orders_.find(key);
  if (it != orders_.end()) {
    TrackedOrder& t = *it->second;
    if (t.seen) return;  // a second record of the same order
    t.seen = true;
    if (remaining < t.own) t.cut = t.own - remaining;
    t.own = remaining;
    return;
  }
  if (static_cast<int>(orders_.size()) >= kEstimateOrders) return;
  if (InstrumentFor(l, rec->code) == nullptr) return;
  auto t = std::make_unique<TrackedOrder>();
  std::memcpy(t->account, rec->account, kAccountLen);
  t->ord_no = rec->ord_no;
  t->code = rec->code;
  t->price = rec->price;
  t->own = remaining;
  t->arrival = ++arrivals_;
  t->live = live;
  t->seen = true;
  if (live) NoteArrival(l, *rec, t.get());
  orders_.emplace(key, std::move(t));
}

// The walk of one code gives what the whole walk gives: the orders of the
// other codes are all seen, uncut, and their lists stay as they were; a
// quote of their instruments finds its orders' quantities unchanged, so it
// weighs nothing new whether or not they are marked changed.
bool Estimator::SyncCode(const own::Ledger& l, bool live, Code code) {
  code_records_.clear();
  bool foreign = false;
  own::ForEachOfCode(l, code, [&](const SHA_MICHE_INFO* rec) {
    if (rec == nullptr || IsRefusedCode(rec->code) || rec->price <= 0) return;
    auto it = orders_.find(KeyOf(rec->account, rec->ord_no));
    if (it != orders_.end() && it->second->code != code) foreign = true;
    code_records_.push_back(rec);
  });
  if (foreign) return false;
  auto found = instruments_.find(code);
  TrackedInstrument* in =
      found == instruments_.end() ? nullptr : found->second.get();
  if (in != nullptr)
    for (TrackedOrder* t : in->orders) t->seen = false;
  for (const SHA_MICHE_INFO* rec : code_records_) SyncRecord(l, rec, live);
  if (in == nullptr) {
    found = instruments_.find(code);
    if (found == instruments_.end()) return true;  // nothing taken up
    in = found->second.get();
  }
  for (TrackedOrder* t : in->orders) {
    PassCut(*t, t->seen ? t->cut : t->own);
    t->cut = 0;
  }
  for (TrackedOrder* t : in->orders)
    if (!t->seen) orders_.erase(KeyOf(t->account, t->ord_no));
  in->orders.clear();
  in->own_changed = true;
  for (const SHA_MICHE_INFO* rec : code_records_) {
    auto it = orders_.find(KeyOf(rec->account, rec->ord_no));
    if (it != orders_.end() && it->second->seen) {
      in->orders.push_back(it->second.get());
      it->second->seen = false;  // listed once, however many records
    }
  }
  for (TrackedOrder* t : in->orders) t->seen = true;
  std::sort(in->orders.begin(), in->orders.end(),
            [](const TrackedOrder* a, const TrackedOrder* b) {
              return a->arrival < b->arrival;
            });
  IndexByPrice(*in);
  return true;
}

void Estimator::IndexByPrice(TrackedInstrument& in) {
  in.by_price = in.orders;
  std::sort(in.by_price.begin(), in.by_price.end(),
            [](const TrackedOrder* a, const TrackedOrder* b) {
              return a->price != b->price ? a->price < b->price
                                          : a->arrival < b->arrival;
            });
  in.visit.clear();
  in.visit.reserve(in.orders.size());
}

void Estimator::SyncOrders(const own::Ledger& l, bool live) {
  for (auto& kv : orders_) kv.second->seen = false;
  for (int i = 0; i < l.open->Count; ++i)
    SyncRecord(l, static_cast<const SHA_MICHE_INFO*>(l.open->GetItem(i)),
               live);
  // Cut orders, and gone ones with what they still held, leave their
  // queues; the own orders queued behind them lose that from ahead,
  // knowingly. All are told before any is freed, as the instruments' lists
  // still name them.
  for (auto& kv : orders_) {
    TrackedOrder& t = *kv.second;
    PassCut(t, t.seen ? t.cut : t.own);
    t.cut = 0;
  }
  for (auto it = orders_.begin(); it != orders_.end();)
    it = it->second->seen ? std::next(it) : orders_.erase(it);
  for (auto& kv : instruments_) {
    kv.second->orders.clear();
    kv.second->own_changed = true;
  }
  for (auto& kv : orders_) {
    TrackedOrder* t = kv.second.get();
    instruments_[t->code]->orders.push_back(t);
  }
  for (auto& kv : instruments_) {
    auto& v = kv.second->orders;
    std::sort(v.begin(), v.end(),
              [](const TrackedOrder* a, const TrackedOrder* b) {
                return a->arrival < b->arrival;
              });
    IndexByPrice(*kv.second);
  }
}

void Estimator::Fill(const SHA_MICHE_INFO* rec, int qty) {
  if (!enabled_ || rec == nullptr || qty <= 0) return;
  auto it = orders_.find(KeyOf(rec->account, rec->ord_no));
  if (it == orders_.end()) return;
  TrackedOrder& t = *it->second;
  auto inst = instruments_.find(t.code);
  if (inst == instruments_.end()) return;
  TrackedInstrument& in = *inst->second;
  in.own_changed = true;
  const int before = in.law.evidence();
  t.shadow.Fill(qty, t.own, Context{&in.law, &prior_, &in.sizes, scratch_});
  NoteEvidence(before, in.law.evidence());
  t.own = std::max<int64_t>(0, t.own - qty);
}

void Estimator::Place(const own::Ledger& l, ModuleState& m, TrackedOrder& t,
                      int64_t others, TrackedOrder* const* peers,
                      size_t npeers) {
  TrackedInstrument& in = *instruments_[t.code];
  int32_t entries[kDetailCount];
  bool own[kDetailCount];
  int n = 0;
  bool lump = false;
  int64_t ahead = others;
  // Where the order stands inside quantity never seen order by order: at
  // least low, at most high; none when low == high.
  int64_t low = others, high = others;
  if (t.live && t.before < others && !t.beyond) {
    // More shows at its price than before it arrived: what came with it
    // in the same packet, or stood out of view, may be ahead or behind.
    low = std::max<int64_t>(t.before, 0);
  }
  if (const _sha_index* level = book::LevelOf(m, t.price)) {
    const int count = book::EntryCount(*level);
    for (int j = count - 1; j >= 0; --j) {
      own[n] = level->detail[j].miche != 0;
      entries[n++] = level->detail[j].qty;
    }
    lump = level->lump_flag != 0;
    if (!t.live) {
      // An order the estimate did not see arrive: the seed's position is
      // the best there is, unless the seed put it in the head lump (or
      // could not place it), where it may stand anywhere.
      SHA_REMAIN_ORDER_VOL seed{};
      seed.remain_vol = seed.remain_cnt = -1;
      if (const SHA_MICHE_INFO* rec = own::FindOpen(l, t.account, t.ord_no))
        own::QueuedAhead(level, rec, &seed);
      if (seed.remain_vol >= 0)
        ahead = low = high = std::min<int64_t>(seed.remain_vol, others);
      if (seed.remain_vol < 0 || (lump && seed.remain_cnt == 0)) {
        low = 0;
        high = seed.remain_vol < 0 || count == 0
                   ? others
                   : std::min<int64_t>(
                         others, std::max<int64_t>(
                                     0, static_cast<int64_t>(
                                            level->detail[count - 1].qty) -
                                            t.own));
      }
    }
  } else if (!t.live) {
    low = 0;
  }
  if (in.sizes.count() < kSeedSizes)
    for (int j = lump ? 1 : 0; j < n; ++j) in.sizes.Add(entries[j]);
  t.placed_at = in.quotes;
  if (low >= high) {
    t.shadow.Place(ahead, entries, n, lump, in.sizes.Mean(), own);
    if (t.beyond) t.shadow.Blind();
    return;
  }
  // Own orders that came into the same lump keep the order in which they
  // arrived: those before t stand ahead of it, with what they hold, and t
  // stands among the rest as its rank says.
  int rank = 0, count = 0;
  int64_t earlier = 0;
  for (size_t i = 0; i < npeers; ++i) {
    const TrackedOrder* o = peers[i];
    if (o->price != t.price || o->live != t.live || o->before != t.before ||
        (o->shadow.placed() && o->placed_at != in.quotes && o != &t))
      continue;
    ++count;
    if (o->arrival < t.arrival) {
      ++rank;
      earlier += o->own;
    }
  }
  t.shadow.PlaceInLump(std::min(low + earlier, high), high, others,
                       in.sizes.Mean(), rank, std::max(count, 1));
}

template <typename After>
void Estimator::QuoteOrder(const own::Ledger& l, ModuleState& m,
                           TrackedInstrument& in, int levels,
                           const Context& ctx, TrackedOrder& t,
                           TrackedOrder* const* peers, size_t npeers,
                           After after) {
  const int64_t shown = QuantityShown(*m.m_pLast, levels, t.price);
  // Unchanged price, own orders and trades: its quote would change
  // nothing, so most orders of a packet cost a lookup.
  const bool same = !in.own_changed && shown == t.shown &&
                    t.shadow.placed() && t.shadow.idle();
  t.shown = shown;
  if (shown < 0 && t.shadow.placed()) t.shadow.Blind();
  if (shown < 0 || same) return;  // out of view: nothing learned
  const int64_t others = std::max<int64_t>(0, shown - t.own - after());
  if (!t.shadow.placed())
    Place(l, m, t, others, peers, npeers);
  else
    t.shadow.Quote(others, ctx);
}

// A quote visits only the orders at the prices it shows or the last one
// showed, in arrival order as the whole walk does. Any other order was
// out of view at the last quote and stays so: the whole walk would give it
// the same "none shown" and blind it again, which it already is (only a
// placing clears that, and a placing needs its price shown). Its shadow,
// the instrument's law and its sizes are thus left exactly as the walk of
// every order leaves them.
void Estimator::AfterQuote(const own::Ledger& l, ModuleState& m, int levels) {
  if (!enabled_ || scratch_ == nullptr) return;
  auto found = instruments_.find(m.m_code);
  if (found == instruments_.end()) return;
  TrackedInstrument& in = *found->second;
  const _sha_packet& hdr = *m.m_pLast;
  in.vol = hdr.vol;
  in.vol_known = true;
  if (in.orders.empty()) return;
  const int before = in.law.evidence();
  const Context ctx{&in.law, &prior_, &in.sizes, scratch_};
  in.levels = levels;
  ++in.quotes;
  // The prices this quote shows and the last one showed.
  const int n = std::min(std::max(levels, 0), kQuoteLevels);
  int32_t prices[4 * kQuoteLevels];
  int np = 0;
  for (int32_t p : in.last_prices)
    if (p > 0) prices[np++] = p;
  std::fill(std::begin(in.last_prices), std::end(in.last_prices), 0);
  for (int k = 0; k < n; ++k) {
    in.last_prices[2 * k] = hdr.hoga[k].medo_price;
    in.last_prices[2 * k + 1] = hdr.hoga[k].mesu_price;
    if (hdr.hoga[k].medo_price > 0) prices[np++] = hdr.hoga[k].medo_price;
    if (hdr.hoga[k].mesu_price > 0) prices[np++] = hdr.hoga[k].mesu_price;
  }
  if (whole_walks_ || in.orders.size() < kVisitByPriceFrom) {
    for (size_t i = 0; i < in.orders.size(); ++i)
      QuoteOrder(l, m, in, levels, ctx, *in.orders[i], in.orders.data(),
                 in.orders.size(), [&] {
                   int64_t after = 0;
                   for (size_t j = i + 1; j < in.orders.size(); ++j)
                     if (in.orders[j]->price == in.orders[i]->price)
                       after += in.orders[j]->own;
                   return after;
                 });
  } else {
    std::sort(prices, prices + np);
    np = static_cast<int>(std::unique(prices, prices + np) - prices);
    const auto by_price = [](const TrackedOrder* o, int32_t p) {
      return o->price < p;
    };
    in.visit.clear();
    auto from = in.by_price.begin();
    for (int k = 0; k < np; ++k) {
      from = std::lower_bound(from, in.by_price.end(), prices[k], by_price);
      for (; from != in.by_price.end() && (*from)->price == prices[k]; ++from)
        in.visit.push_back(*from);
    }
    std::sort(in.visit.begin(), in.visit.end(),
              [](const TrackedOrder* a, const TrackedOrder* b) {
                return a->arrival < b->arrival;
              });
    for (TrackedOrder* t : in.visit) {
      // Its price's own orders, by arrival: those after it follow it here.
      auto first = std::lower_bound(in.by_price.begin(), in.by_price.end(),
                                    t->price, by_price);
      auto last = first;
      while (last != in.by_price.end() && (*last)->price == t->price) ++last;
      QuoteOrder(l, m, in, levels, ctx, *t, &*first,
                 static_cast<size_t>(last - first), [&] {
                   int64_t after = 0;
                   for (auto it = first; it != last; ++it)
                     if ((*it)->arrival > t->arrival) after += (*it)->own;
                   return after;
                 });
    }
  }
  in.own_changed = false;
  NoteEvidence(before, in.law.evidence());
}

void Estimator::AfterTrade(const ModuleState& m) {
  if (!enabled_) return;
  auto found = instruments_.find(m.m_code);
  if (found == instruments_.end()) return;
  TrackedInstrument& in = *found->second;
  const _sha_packet& hdr = *m.m_pLast;
  const int64_t traded = static_cast<int64_t>(hdr.vol) - in.vol;
  const bool known = in.vol_known;
  in.vol = hdr.vol;
  in.vol_known = true;
  if (!known || traded <= 0) return;
  for (TrackedOrder* t : in.orders)
    if (t->price == hdr.price) t->shadow.Trade(traded);
}

void Estimator::BookReplaced(int code) {
  auto found = instruments_.find(code);
  if (found == instruments_.end()) return;
  TrackedInstrument& in = *found->second;
  in.vol_known = false;
  in.own_changed = true;
  for (TrackedOrder* t : in.orders) {
    t->shadow = QueueShadow();
    t->live = false;
  }
}

void Estimator::NoteEvidence(int before, int after) {
  since_refit_ += after - before;
  if (since_refit_ < kRefitEvery) return;
  since_refit_ = 0;
  RefitPrior(&prior_, laws_.data(), static_cast<int>(laws_.size()));
}

int Estimator::Get(const own::Ledger& l, const char* account, int ord_no,
                   SHA_QUEUE_ESTIMATE* out) const {
  int32_t size;
  std::memcpy(&size, out, sizeof size);
  if (size < static_cast<int32_t>(offsetof(SHA_QUEUE_ESTIMATE, price)))
    return -1;
  SHA_QUEUE_ESTIMATE r;
  std::memset(&r, 0, sizeof r);
  r.size = size;
  r.seed_ahead = r.seed_orders = -1;
  const SHA_MICHE_INFO* rec = own::FindOpen(l, account, ord_no);
  if (rec != nullptr) {
    r.price = rec->price;
    r.remain_qty = rec->che_remn_qty;
    if (ModuleState* m = own::ModuleOf(l, rec->code)) {
      if (const _sha_index* level = book::LevelOf(*m, rec->price)) {
        SHA_REMAIN_ORDER_VOL seed{};
        own::QueuedAhead(level, rec, &seed);
        r.seed_ahead = seed.remain_vol;
        r.seed_orders = seed.remain_cnt;
      }
    }
    auto it = enabled_ ? orders_.find(KeyOf(account, ord_no)) : orders_.end();
    if (it != orders_.end() && it->second->shadow.placed()) {
      const TrackedOrder& t = *it->second;
      const TrackedInstrument& in = *instruments_.at(t.code);
      r.located = 1;
      r.ahead = t.shadow.Median();
      t.shadow.Range(&r.ahead_low, &r.ahead_high);
      r.ahead_mean = t.shadow.Mean();
      r.orders_ahead = t.shadow.OrdersAhead();
      double post[kLawShapes];
      in.law.Posterior(prior_, post);
      const LawShapes& shapes = LawShapes::Get();
      for (int g = 0; g < kLawShapes; ++g)
        r.back_share += post[g] * shapes.Mean(g);
      r.evidence = in.law.evidence();
      if (t.shadow.in_lump()) r.flags |= SHA_QUEUE_ESTIMATE_IN_LUMP;
    }
  }
  std::memcpy(out, &r, WholeFields(size));
  return r.located;
}

}  // namespace sha::est
