/*
 * Collects reports and truth samples during a replay and writes them out as one HTML page with its
 * data embedded as JSON. AddReport renders the drawn instruments to text and holds the report in
 * pending_; the next report either commits it as a frame or drops it, depending on stride_. When
 * the frames outgrow their budget, Thin removes every other one and doubles the stride. OnTruth
 * builds a line of points per order, and Page joins everything between the two halves of the
 * template. An instrument's unchanged text is shared between frames by pointer, which is how
 * repeats are recognised and written as 0.
 */
#include "replay/HtmlView.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace sharep {
namespace {

// The page template, split where the data goes (generated from
// HtmlPage.html at build time).
#include "replay/HtmlPage.inc"

// The longest int64_t takes 20 characters, so the conversion cannot run out of buffer and its
// error code needs no check.
void Int(std::string* o, int64_t v) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  o->append(buf, res.ptr);
}

// One decimal is finer than any quantity the estimates stand for.
void Num(std::string* o, double v) {
  // JSON has no way to write NaN or infinity.
  if (!std::isfinite(v)) {
    *o += "null";
    return;
  }
  double r = std::round(v * 10) / 10;
  // A whole result is written without a decimal: 12.04 rounds to 12 and gives 12, while 12.34
  // gives 12.3. The limit of 1e15 keeps the cast within int64_t.
  if (r == std::floor(r) && std::fabs(r) < 1e15) {
    Int(o, static_cast<int64_t>(r));
    return;
  }
  char buf[32];
  int n = std::snprintf(buf, sizeof buf, "%.1f", r);
  o->append(buf, static_cast<size_t>(n));
}

// A JSON string that is also safe inside a script element: no '<', so no
// "</script>" can end the data early.
void Str(std::string* o, const std::string& s) {
  *o += '"';
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      *o += '\\';
      *o += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F || c == '<' || c == '>' || c == '&') {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      *o += buf;
    } else {
      *o += static_cast<char>(c);
    }
  }
  *o += '"';
}

// Any other text, an empty one included, becomes 3.
int PositionCode(const std::string& p) {
  if (p == "not located") return 0;
  if (p == "presumed") return 1;
  if (p == "captured") return 2;
  return 3;
}

// [price, shown, model, count, [quantities, head first], lump,
//  [index, order number, ...], [index, orders merged, ...]]; the last two
// are left out when empty.
void LevelJson(std::string* o, const LevelView& lv) {
  *o += '[';
  Int(o, lv.price);
  *o += ',';
  Int(o, lv.shown);
  *o += ',';
  Int(o, lv.total);
  *o += ',';
  Int(o, lv.count);
  *o += ",[";
  std::string own, runs;
  // shown counts the quantities written so far, which falls behind j once orders are merged. The
  // indexes in own and runs refer to this written position.
  size_t shown = 0;
  int64_t run_qty = 0, run_orders = 0;
  // Writes the pending merged orders as a single quantity and notes in runs where it stands and
  // how many orders it holds. It does nothing when no run is open, so it can be called before each
  // entry.
  auto close_run = [&]() {
    if (!run_orders) return;
    if (shown) *o += ',';
    if (!runs.empty()) runs += ',';
    Int(&runs, static_cast<int64_t>(shown));
    runs += ',';
    Int(&runs, run_orders);
    Int(o, run_qty);
    ++shown;
    run_qty = run_orders = 0;
  };
  for (size_t j = 0; j < lv.entries.size(); ++j) {
    const EntryView& e = lv.entries[j];
    // Past the first kEntriesShown entries, orders of others are merged, but an own order is still
    // written singly and ends the run. If K entries are out and 5, 7, own 3 and 4 follow, the
    // quantities written are 12, 3, 4, the runs are [K,2,K+2,1] and the own order is at K+1.
    if (j >= HtmlView::kEntriesShown && e.own == 0) {
      run_qty += e.qty;
      ++run_orders;
      continue;
    }
    close_run();
    if (e.own != 0) {
      if (!own.empty()) own += ',';
      Int(&own, static_cast<int64_t>(shown));
      own += ',';
      Int(&own, e.own);
    }
    if (shown) *o += ',';
    Int(o, e.qty);
    ++shown;
  }
  close_run();
  *o += "],";
  *o += lv.entries.empty() || !lv.entries.front().lump ? '0' : '1';
  // The own list is written, even empty, when there are runs, so that the runs keep their place in
  // the array.
  if (!own.empty() || !runs.empty()) *o += ",[" + own + "]";
  if (!runs.empty()) *o += ",[" + runs + "]";
  *o += ']';
}

// null stands for a value that is not there, so a real 0 stays distinct from it.
void OptInt(std::string* o, bool have, int64_t v) {
  if (have) {
    Int(o, v);
  } else {
    *o += "null";
  }
}

void OptNum(std::string* o, bool have, double v) {
  if (have) {
    Num(o, v);
  } else {
    *o += "null";
  }
}

// [order, side, price, remaining, position, from, ahead, orders ahead,
//  truth, truth orders, risk-averse, probabilistic, estimate, low, high]
void OwnJson(std::string* o, const OwnView& ov) {
  *o += '[';
  Int(o, ov.ord_no);
  *o += ',';
  Int(o, ov.side);
  *o += ',';
  Int(o, ov.price);
  *o += ',';
  Int(o, ov.remaining);
  *o += ',';
  Int(o, PositionCode(ov.position));
  *o += ',';
  Int(o, ov.seq_time);
  *o += ',';
  OptInt(o, ov.has_ahead, ov.qty_ahead);
  *o += ',';
  OptInt(o, ov.has_ahead, ov.orders_ahead);
  *o += ',';
  OptInt(o, ov.has_truth, ov.truth_qty);
  *o += ',';
  OptInt(o, ov.has_truth, ov.truth_orders);
  *o += ',';
  OptNum(o, ov.has_estimates, ov.risk_averse);
  *o += ',';
  OptNum(o, ov.has_estimates, ov.probabilistic);
  *o += ',';
  OptNum(o, ov.has_queue_estimate, ov.estimate);
  *o += ',';
  OptNum(o, ov.has_queue_estimate, ov.estimate_low);
  *o += ',';
  OptNum(o, ov.has_queue_estimate, ov.estimate_high);
  *o += ']';
}

std::string InstrumentJson(const InstrumentView& in) {
  std::string o;
  o.reserve(1024);
  // Without a module the other fields are left out, so m has to be looked at first.
  if (!in.has_module) return "{\"m\":0}";
  o += "{\"m\":1,\"t\":";
  Int(&o, in.time);
  o += ",\"p\":";
  Int(&o, in.price);
  o += ",\"v\":";
  Int(&o, in.vol);
  o += ",\"L\":[";
  for (size_t i = 0; i < in.levels.size(); ++i) {
    if (i) o += ',';
    LevelJson(&o, in.levels[i]);
  }
  // A level's array does not carry its side, so the number of ask levels is written beside the
  // list.
  int64_t asks = std::count_if(in.levels.begin(), in.levels.end(),
                               [](const LevelView& l) { return l.side > 0; });
  o += "],\"a\":";
  Int(&o, asks);
  o += ",\"o\":[";
  for (size_t i = 0; i < in.own.size(); ++i) {
    if (i) o += ',';
    OwnJson(&o, in.own[i]);
  }
  o += "],\"pw\":";
  // The same key holds either a string with the reason the values are unavailable or an array of
  // numbers; the type tells them apart. The flow below works the same way.
  if (!in.power.unavailable.empty()) {
    Str(&o, in.power.unavailable);
  } else {
    o += '[';
    for (int64_t v : {int64_t{in.power.filter}, int64_t{in.power.ask},
                      int64_t{in.power.bid}, int64_t{in.power.ratio},
                      int64_t{in.power.max_filter}}) {
      // A comma is due unless the bracket has just been opened. The int64_t{...} form in the list
      // compiles only for conversions that cannot lose a value.
      if (o.back() != '[') o += ',';
      Int(&o, v);
    }
    o += ']';
  }
  o += ",\"fl\":";
  const FlowView& f = in.flow;
  if (!f.unavailable.empty()) {
    Str(&o, f.unavailable);
  } else {
    o += '[';
    for (int64_t v : {int64_t{f.filter}, int64_t{f.news}, int64_t{f.cancels},
                      int64_t{f.amends}, int64_t{f.ask_sum}, int64_t{f.bid_sum},
                      int64_t{f.io_ratio}, int64_t{f.ch_ratio}}) {
      if (o.back() != '[') o += ',';
      Int(&o, v);
    }
    o += ",[";
    for (size_t i = 0; i < f.latest.size(); ++i) {
      const FlowItem& x = f.latest[i];
      o += i ? ",[" : "[";
      // Each item is [kind, time, price, quantity, to price], where any kind but new and cancel is
      // written as 2.
      o += x.kind == "new" ? '0' : x.kind == "cancel" ? '1' : '2';
      for (int64_t v : {int64_t{x.time}, int64_t{x.price}, int64_t{x.qty},
                        int64_t{x.to_price}}) {
        o += ',';
        Int(&o, v);
      }
      o += ']';
    }
    o += "]]";
  }
  o += '}';
  return o;
}

// [samples, located, MAE, share within 10 percent]
void AccuracyJson(std::string* o, const Accuracy& a) {
  *o += '[';
  Int(o, static_cast<int64_t>(a.samples));
  *o += ',';
  Int(o, static_cast<int64_t>(a.located));
  *o += ',';
  // With nothing located, null keeps a missing error apart from a true error of 0.00.
  if (a.located) {
    char buf[32];
    int n = std::snprintf(buf, sizeof buf, "%.2f", a.Mae());
    o->append(buf, static_cast<size_t>(n));
  } else {
    *o += "null";
  }
  *o += ',';
  char buf[32];
  int n = std::snprintf(buf, sizeof buf, "%.3f", a.WithinShare());
  o->append(buf, static_cast<size_t>(n));
  *o += ']';
}

// The array has four places whatever was measured; null fills the last when there is no queue
// estimate.
void OrderAccuracyJson(std::string* o, const OrderAccuracy& a,
                       bool queue_estimate) {
  *o += "[";
  AccuracyJson(o, a.engine);
  *o += ',';
  AccuracyJson(o, a.risk_averse);
  *o += ',';
  AccuracyJson(o, a.probabilistic);
  *o += ',';
  if (queue_estimate)
    AccuracyJson(o, a.estimate);
  else
    *o += "null";
  *o += ']';
}

constexpr size_t kFrameEntryBytes = 14;  // "\"12345678\":0," and so on

}  // namespace

// The time is left out on purpose: OnTruth uses this to drop a point that only repeats the values
// before it. Values absent from both points are not compared.
bool HtmlView::Point::operator==(const Point& o) const {
  if (have != o.have) return false;
  for (int i = 0; i < kValues; ++i) {
    if ((have >> i & 1) && v[i] != o.v[i]) return false;
  }
  return true;
}

// Decides whether an instrument appears on the page, and remembers a yes for good. A refused one
// may still get in later, once it has an own order and there is room. With a limit of 3 and 5
// known instruments, those without own orders are refused even while places are free.
bool HtmlView::Draw(int32_t code, bool has_own, size_t known) {
  if (drawn_.count(code)) return true;
  if (drawn_list_.size() >= max_instruments_) return false;
  // While every instrument fits, all are drawn; beyond that only those
  // that carry own orders, so that a market day's page shows the orders.
  if (!has_own && known > max_instruments_) return false;
  drawn_.insert(code);
  drawn_list_.push_back(code);
  return true;
}

void HtmlView::OnTruth(const TruthSample& s) {
  has_truth_ = true;
  if (!Draw(s.code, true, instruments_.size())) return;
  // The code fills the upper half of the key and the order number the lower. Going through
  // uint32_t keeps a negative order number from spreading its sign into the code: code 1 and order
  // 2 give 0x100000002.
  uint64_t key = static_cast<uint64_t>(static_cast<uint32_t>(s.code)) << 32 |
                 static_cast<uint32_t>(s.ord_no);
  auto it = series_.find(key);
  if (it == series_.end()) {
    it = series_.emplace(key, Series()).first;
    it->second.code = s.code;
    it->second.ord_no = s.ord_no;
    // Keeps the orders in the sequence they first appeared, which SeriesJson follows.
    series_order_.push_back(key);
  }
  Point p;
  p.t = s.time;
  p.v[0] = static_cast<double>(s.truth);
  p.v[1] = s.engine;
  p.v[2] = s.risk_averse;
  p.v[3] = s.probabilistic;
  p.v[4] = s.estimate;
  p.v[5] = s.low;
  p.v[6] = s.high;
  // Bit i says that v[i] is present: 1 is the truth, 2 the engine, 12 the two baselines in v[2]
  // and v[3], and 0x70 the estimate with its low and high in v[4] to v[6].
  p.have = 1 | (s.engine_ok ? 2 : 0) | (s.baselines_ok ? 12 : 0) |
           (s.estimate_ok ? 0x70 : 0);
  Series& ser = it->second;
  // Only changes are stored, with end marking how far the last one holds. Truths of 50, 50 and 40
  // at times 1, 2 and 3, all else equal, leave points at 1 and 3.
  if (ser.points.empty() || !(ser.points.back() == p)) ser.points.push_back(p);
  ser.end = s.time;
}

// Estimates what a frame will add to the page, counting an instrument's text as free when the
// previous frame holds the same one. The result can be too high: Page also writes 0 for a text
// last written in an earlier frame.
size_t HtmlView::FrameBytes(size_t at, const Frame* previous) const {
  const Frame& f = frames_[at];
  size_t n = f.head.size() + 8;
  // Both lists are in code order.
  size_t j = 0;
  for (const auto& kv : f.insts) {
    bool same = false;
    if (previous) {
      // j moves forward only, so both lists are walked once; this needs the sort done in
      // AddReport.
      while (j < previous->insts.size() && previous->insts[j].first < kv.first)
        ++j;
      // Compares the pointers, not the texts, which is enough because AddReport reuses the pointer
      // while the text stays the same.
      same = j < previous->insts.size() &&
             previous->insts[j].first == kv.first &&
             previous->insts[j].second == kv.second;
    }
    n += kFrameEntryBytes + (same ? 0 : kv.second->size());
  }
  return n;
}

// Frame i holds report i * stride_, and keeping the even ones preserves that with the doubled
// stride. Frames of reports 0 to 4 at stride 1 become 0, 2 and 4 at stride 2, and report 6 is the
// next to be kept.
void HtmlView::Thin() {
  std::vector<Frame> kept;
  kept.reserve(frames_.size() / 2 + 1);
  for (size_t i = 0; i < frames_.size(); i += 2) {
    kept.push_back(std::move(frames_[i]));
  }
  frames_ = std::move(kept);
  stride_ *= 2;
  // The sizes are counted anew, since a kept frame now follows a different one and may have to
  // carry texts it could share before.
  frame_bytes_ = 0;
  for (size_t i = 0; i < frames_.size(); ++i) {
    frame_bytes_ += FrameBytes(i, i ? &frames_[i - 1] : nullptr);
  }
}

// Moves the waiting report into the frames and thins them until they fit the budget or a single
// frame is left.
void HtmlView::Commit() {
  if (!pending_) return;
  frames_.push_back(std::move(*pending_));
  pending_.reset();
  size_t at = frames_.size() - 1;
  frame_bytes_ += FrameBytes(at, at ? &frames_[at - 1] : nullptr);
  while (frame_bytes_ > kFramesBudget && frames_.size() >= 2) Thin();
}

void HtmlView::AddReport(const Report& r) {
  // The report in pending_ is number index - 1. The stride test below looks at pending_ first,
  // because at index 0 there is none and the subtraction would wrap around.
  uint64_t index = reports_++;
  for (const InstrumentView& in : r.instruments) {
    if (market_.emplace(in.code, in.market).second) {
      instruments_.push_back(in.code);
    } else {
      // The latest market text wins, while instruments_ keeps the order of first appearance.
      market_[in.code] = in.market;
    }
  }
  int32_t time = 0;
  for (const InstrumentView& in : r.instruments) {
    // Drawing is settled for the whole report before its frame is built, as the loop below leaves
    // out instruments that are not in drawn_.
    Draw(in.code, !in.own.empty(), r.instruments.size());
    time = std::max(time, in.time);
  }
  // The previous report becomes a frame if it falls on the stride; this one
  // waits, since the last report is kept whatever the stride.
  if (pending_ && (index - 1) % stride_ == 0) {
    Commit();
  } else {
    pending_.reset();
  }
  auto f = std::make_unique<Frame>();
  f->head = "\"w\":";
  Str(&f->head, r.when);
  f->head += ",\"n\":";
  Int(&f->head, static_cast<int64_t>(r.packets));
  f->head += ",\"t\":";
  Int(&f->head, time);
  for (const InstrumentView& in : r.instruments) {
    if (!drawn_.count(in.code)) continue;
    std::string text = InstrumentJson(in);
    Text& last = last_text_[in.code];
    if (!last || *last != text) {
      // A new string is made only when the text changed; otherwise the frame shares the earlier
      // one, which saves memory and lets Page write 0.
      last = std::make_shared<const std::string>(std::move(text));
    }
    f->insts.emplace_back(in.code, last);
  }
  std::sort(f->insts.begin(), f->insts.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  pending_ = std::move(f);
  if (drawn_list_.empty()) {
    // While nothing is drawn, a copy of the latest report is kept so that Page has something to
    // fall back on.
    undrawn_ = std::make_unique<Report>(r);
  } else {
    undrawn_.reset();
  }

  // Rebuilt by each report, so the page carries the details of the last one. The outer braces are
  // left to Page.
  meta_ = "\"source\":";
  Str(&meta_, r.source);
  meta_ += ",\"when\":";
  Str(&meta_, r.when);
  meta_ += ",\"records\":";
  Int(&meta_, static_cast<int64_t>(r.records));
  meta_ += ",\"packets\":";
  Int(&meta_, static_cast<int64_t>(r.packets));
  meta_ += ",\"fault\":";
  Str(&meta_, r.fault);
  meta_ += ",\"truth_fault\":";
  Str(&meta_, r.truth_fault);
  meta_ += ",\"missing\":[";
  for (size_t i = 0; i < r.missing.size(); ++i) {
    if (i) meta_ += ',';
    Str(&meta_, r.missing[i]);
  }
  meta_ += ']';

  // Left empty when the report has no truth, which Page turns into null.
  accuracy_.clear();
  if (r.has_truth) {
    has_truth_ = true;
    accuracy_ = "{\"overall\":";
    OrderAccuracyJson(&accuracy_, r.overall, r.has_queue_estimate);
    accuracy_ += ",\"orders\":[";
    bool first = true;
    for (const OrderAccuracy& a : r.orders) {
      // The overall figures above cover the report as a whole, but single orders are listed only
      // for drawn instruments.
      if (!drawn_.count(a.code)) continue;
      if (!first) accuracy_ += ',';
      first = false;
      accuracy_ += '[';
      Int(&accuracy_, a.code);
      accuracy_ += ',';
      Int(&accuracy_, a.ord_no);
      accuracy_ += ',';
      OrderAccuracyJson(&accuracy_, a, r.has_queue_estimate);
      accuracy_ += ']';
    }
    accuracy_ += "]}";
  }
}

std::string HtmlView::SeriesJson(size_t cap) const {
  std::string o = "[";
  bool first = true;
  for (uint64_t key : series_order_) {
    const Series& s = series_.at(key);
    std::vector<Point> pts;
    size_t n = s.points.size();
    if (n <= cap || cap < 2) {
      pts = s.points;
    } else {
      for (size_t k = 0; k < cap; ++k) {
        // Picks cap points spread evenly, rounding to the nearest index, with the first and last
        // included. For n = 10 and cap = 5 the indexes are 0, 2, 5, 7 and 9. A cap below 2 is
        // handled above, as it would make the divisor zero or wrap it.
        pts.push_back(s.points[(k * (n - 1) + (cap - 1) / 2) / (cap - 1)]);
      }
    }
    // A step holds until the last row: close the line there.
    if (!pts.empty() && s.end != pts.back().t) {
      // This closing point comes on top of the cap, so a series can hold cap + 1 points.
      pts.push_back(pts.back());
      pts.back().t = s.end;
    }
    // The estimate's three values only where the series has them.
    int values = kWithoutEstimate;
    for (const Point& p : pts) {
      // One point with an estimate is enough to widen the whole series, so its points all have the
      // same length; those without one get null.
      if (p.have >> kWithoutEstimate) values = kValues;
    }
    if (!first) o += ',';
    first = false;
    o += '[';
    Int(&o, s.code);
    o += ',';
    Int(&o, s.ord_no);
    o += ",[";
    for (size_t i = 0; i < pts.size(); ++i) {
      if (i) o += ',';
      o += '[';
      Int(&o, pts[i].t);
      for (int v = 0; v < values; ++v) {
        o += ',';
        OptNum(&o, pts[i].have >> v & 1, pts[i].v[v]);
      }
      o += ']';
    }
    o += "]]";
  }
  return o + "]";
}

// To be called after the last report, since it empties pending_ and may add a frame that lies off
// the stride.
std::string HtmlView::Page() {
  // The last report is kept whatever the stride.
  if (pending_) {
    // Added directly and not through Commit, which could thin the frames and drop this very
    // report.
    frames_.push_back(std::move(*pending_));
    pending_.reset();
  }
  if (drawn_list_.empty() && undrawn_ && !frames_.empty()) {
    // No own orders in a capture of many instruments: draw the first ones
    // at the end rather than nothing at all.
    Frame& f = frames_.back();
    for (const InstrumentView& in : undrawn_->instruments) {
      // Passing true and 0 gets round the own-order rule, leaving the instrument limit as the one
      // reason to stop.
      if (!Draw(in.code, true, 0)) break;
      f.insts.emplace_back(
          in.code, std::make_shared<const std::string>(InstrumentJson(in)));
    }
    // The instruments were added in the report's order, while frames are kept in code order.
    std::sort(f.insts.begin(), f.insts.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    undrawn_.reset();
  }

  std::string data = "{" + meta_;
  data += ",\"truth\":";
  data += has_truth_ ? "true" : "false";
  data += ",\"known\":";
  Int(&data, static_cast<int64_t>(instruments_.size()));
  data += ",\"limits\":{\"instruments\":";
  Int(&data, static_cast<int64_t>(max_instruments_));
  data += ",\"entries\":";
  Int(&data, static_cast<int64_t>(kEntriesShown));
  data += ",\"reports\":";
  Int(&data, static_cast<int64_t>(reports_));
  data += ",\"stride\":";
  Int(&data, static_cast<int64_t>(stride_));
  data += "},\"instruments\":[";
  bool first = true;
  for (int32_t code : instruments_) {
    if (!drawn_.count(code)) continue;
    if (!first) data += ',';
    first = false;
    data += '[';
    Int(&data, code);
    data += ',';
    Str(&data, market_[code]);
    data += ']';
  }
  data += "],\"frames\":[";
  // Maps a code to the text last written for it. It starts as null, so an instrument's first
  // appearance is written in full.
  std::unordered_map<int32_t, const std::string*> written;
  for (size_t i = 0; i < frames_.size(); ++i) {
    const Frame& f = frames_[i];
    data += i ? ",{" : "{";
    data += f.head;
    data += ",\"i\":{";
    for (size_t k = 0; k < f.insts.size(); ++k) {
      if (k) data += ',';
      data += '"';
      Int(&data, f.insts[k].first);
      data += "\":";
      // 0: as in the frame before.
      const std::string*& w = written[f.insts[k].first];
      if (w == f.insts[k].second.get()) {
        data += '0';
      } else {
        data += *f.insts[k].second;
        w = f.insts[k].second.get();
      }
    }
    data += "}}";
  }
  data += "],\"series\":";
  // The cap is halved, and the series rendered again, until the text fits its budget or the cap is
  // 8 or less. The cap finally used is written as series_points.
  size_t cap = kSeriesPoints;
  std::string series = SeriesJson(cap);
  while (series.size() > kSeriesBudget && cap > 8) {
    cap /= 2;
    series = SeriesJson(cap);
  }
  data += series;
  data += ",\"series_points\":";
  Int(&data, static_cast<int64_t>(cap));
  data += ",\"accuracy\":";
  data += accuracy_.empty() ? "null" : accuracy_;
  data += '}';

  std::string page;
  page.reserve(sizeof kPageHead + data.size() + sizeof kPageTail);
  page += kPageHead;
  page += data;
  page += kPageTail;
  return page;
}

}  // namespace sharep
