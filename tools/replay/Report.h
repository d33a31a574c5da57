// What a replay tells the user, and its two renderings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "replay/LevelClass.h"

namespace sharep {

struct EntryView {
  int32_t qty = 0;
  int32_t time = 0;
  bool lump = false;
  int32_t own = 0;  // order number linked here, 0 none, -1 unresolved link
};

struct LevelView {
  int side = 0;  // 1 ask, -1 bid
  int32_t price = 0;
  int32_t shown = 0;  // displayed quantity
  int32_t total = 0;  // modelled quantity
  int32_t count = 0;
  std::vector<EntryView> entries;  // head of the queue first
};

struct OwnView {
  std::string account;
  int32_t ord_no = 0;
  int side = 0;
  int32_t price = 0;
  int32_t remaining = 0;
  std::string position;  // "not located", "presumed", "captured", "?"
  int32_t seq_time = 0;
  bool has_ahead = false;
  int32_t qty_ahead = -1;
  int32_t orders_ahead = -1;
  bool has_truth = false;
  int64_t truth_qty = 0;
  int32_t truth_orders = 0;
  bool has_estimates = false;
  double risk_averse = 0;
  double probabilistic = 0;
  bool has_queue_estimate = false;  // the library's, while it locates it
  double estimate = 0, estimate_low = 0, estimate_high = 0;
};

struct PowerView {
  std::string unavailable;  // the export missing, empty when available
  int32_t filter = 0;
  int32_t ask = 0, bid = 0;
  int ratio = -1;
  int max_filter = 0;
};

struct FlowItem {
  std::string kind;  // new, cancel, amend
  int32_t time = 0, price = 0, qty = 0, to_price = 0;
};

struct FlowView {
  std::string unavailable;
  int32_t filter = 0;
  int32_t news = 0, cancels = 0, amends = 0;
  int32_t ask_sum = 0, bid_sum = 0;
  int io_ratio = -1;
  int ch_ratio = -1;
  std::vector<FlowItem> latest;
};

struct InstrumentView {
  int32_t code = 0;
  std::string market;
  bool has_module = false;
  int32_t time = 0, price = 0, vol = 0;
  std::vector<LevelView> levels;  // asks outermost first, then bids best first
  std::vector<OwnView> own;
  PowerView power;
  FlowView flow;
};

struct Accuracy {
  uint64_t samples = 0;
  uint64_t located = 0;
  double abs_error = 0;     // summed over located samples
  double signed_error = 0;  // estimate less truth, summed likewise
  uint64_t within = 0;      // located and within 10 percent
  bool ranged = false;      // the estimator gives a range [low, high]
  uint64_t in_range = 0;    // located with the truth inside the range

  void Add(bool ok, double estimate, double truth);
  void Add(bool ok, double estimate, double low, double high, double truth);
  double Mae() const { return located ? abs_error / double(located) : 0; }
  double Bias() const { return located ? signed_error / double(located) : 0; }
  double WithinShare() const {
    return samples ? double(within) / double(samples) : 0;
  }
  double InRangeShare() const {
    return samples ? double(in_range) / double(samples) : 0;
  }
  double LocatedShare() const {
    return samples ? double(located) / double(samples) : 0;
  }
};

struct OrderAccuracy {
  int32_t code = 0;
  int32_t ord_no = 0;
  Accuracy engine, risk_averse, probabilistic;
  Accuracy estimate;  // the library's queue estimate, with its range
};

struct Report {
  std::string source;
  std::string when;  // "end of capture", "at 091500", "after 1000 packets"
  uint64_t records = 0;
  uint64_t packets = 0;
  std::string fault;  // capture fault that ended the replay early
  std::string truth_fault;
  std::vector<std::string> missing;
  std::vector<std::pair<std::string, uint64_t>> skipped;
  std::vector<InstrumentView> instruments;
  bool has_truth = false;
  bool has_queue_estimate = false;  // the library exports one
  std::vector<OrderAccuracy> orders;
  OrderAccuracy overall;
  // The same table over the samples of each class (LevelClass.h).
  OrderAccuracy classes[kSampleClasses];
};

std::string RenderText(const Report& r, size_t max_entries);
std::string RenderJson(const Report& r);

}  // namespace sharep
