// The replay as one self-contained page: the reports go into a compact JSON
// block, and a small script in the page draws the ladders, own orders,
// accuracy over time, power and flows from it. Nothing is fetched when the
// page is viewed.
//
// Limits, so that a whole market day stays a page of a few MB:
// - at most max_instruments ladders (own-order instruments first);
// - queue entries past kEntriesShown are merged into runs, own orders kept;
// - frames beyond kFramesBudget bytes are thinned to every other report,
//   the last report always kept;
// - each order's accuracy series is cut to its changes, then thinned until
//   all series fit kSeriesBudget bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "replay/Replayer.h"
#include "replay/Report.h"

namespace sharep {

class HtmlView : public TruthObserver {
 public:
  static constexpr size_t kDefaultInstruments = 20;
  static constexpr size_t kEntriesShown = 40;
  static constexpr size_t kFramesBudget = 3u << 20;
  static constexpr size_t kSeriesBudget = 1u << 20;
  static constexpr size_t kSeriesPoints = 400;

  explicit HtmlView(size_t max_instruments = kDefaultInstruments)
      : max_instruments_(max_instruments ? max_instruments : 1) {}

  // Each report becomes a frame of the time slider.
  void AddReport(const Report& r);
  void OnTruth(const TruthSample& s) override;
  // The whole page, the last report included; call it once, at the end.
  std::string Page();

  size_t frames() const { return frames_.size() + (pending_ ? 1 : 0); }
  size_t reports() const { return reports_; }
  size_t drawn() const { return drawn_list_.size(); }
  size_t known() const { return instruments_.size(); }
  uint64_t stride() const { return stride_; }

 private:
  using Text = std::shared_ptr<const std::string>;
  struct Frame {
    std::string head;                             // when, packets, time
    std::vector<std::pair<int32_t, Text>> insts;  // in code order
  };
  // truth, engine, risk-averse, probabilistic, estimate, low, high
  static constexpr int kValues = 7;
  static constexpr int kWithoutEstimate = 4;
  struct Point {
    int32_t t = 0;
    double v[kValues] = {};
    uint8_t have = 0;  // bit per value
    bool operator==(const Point& o) const;
  };
  struct Series {
    int32_t code = 0, ord_no = 0;
    std::vector<Point> points;  // a point only where a value changed
    int32_t end = 0;            // time of the last row seen
  };

  bool Draw(int32_t code, bool has_own, size_t known);
  void Commit();
  size_t FrameBytes(size_t at, const Frame* previous) const;
  void Thin();
  std::string SeriesJson(size_t cap) const;

  size_t max_instruments_;
  std::unordered_set<int32_t> drawn_;
  std::vector<int32_t> drawn_list_;
  std::unordered_map<int32_t, std::string> market_;
  std::vector<int32_t> instruments_;  // every code met, in report order
  std::unordered_map<int32_t, Text> last_text_;
  std::vector<Frame> frames_;
  std::unique_ptr<Frame> pending_;
  std::unique_ptr<Report> undrawn_;  // the last report while none is drawn
  size_t frame_bytes_ = 0;
  uint64_t reports_ = 0;
  uint64_t stride_ = 1;
  std::unordered_map<uint64_t, Series> series_;
  std::vector<uint64_t> series_order_;
  std::string meta_;      // source, faults, missing exports of the last report
  std::string accuracy_;  // of the last report
  bool has_truth_ = false;
};

}  // namespace sharep
