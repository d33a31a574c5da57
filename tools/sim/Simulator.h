// Generates a trading session as the host would have fed it to the library,
// from an order-level model that keeps every queue as ground truth.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/CaptureIo.h"
#include "formats/FlowRecorder.h"
#include "sha.h"
#include "sim/Book.h"
#include "sim/Profile.h"
#include "sim/Rng.h"
#include "sim/Ticks.h"
#include "formats/Truth.h"

namespace shasim {

// Where in a queue a cancellation strikes. kMixed gives every instrument a
// bias of its own (Config::bias_lo..bias_hi).
enum class CancelAt { kHead, kUniform, kBack, kMixed };

struct Config {
  uint64_t seed = 1;
  Profile profile = Profile::kDefault;
  int stocks = 1;
  int futures = 1;
  int options = 0;
  int start_time = 90000;  // HHMMSS
  int seconds = 60;
  double events_per_second = 4.0;  // mean per instrument
  CancelAt cancel_at = CancelAt::kBack;
  // Under kMixed, each instrument's bias is drawn uniformly from this range:
  // -1 strikes the back of the queue, 0 anywhere alike, +1 the head.
  double bias_lo = -0.95, bias_hi = 0.95;
  double partial = 0.2;     // chance a cancellation only reduces its order
  double round_lots = 0;    // share of sizes snapped to 1, 5, 10, 50, ... lots
  double amend = 0.04;      // share of events moving an order to another price
  int own_instruments = -1;  // instruments with own orders; -1 all
  int own_max = 3;           // own orders resting at once per instrument
  double own_rate = 0.02;    // chance per event of a new own order
  // Chance that an own order's fill is reported as two executions in the
  // same second, each with the remaining quantity after it.
  double own_split_fills = 0;
  // Each own order as the host reports it: sent (sha_set_order) and, unless
  // rejected, accepted (sha_set_jubsu) right before its acceptance or
  // confirmation event.
  bool host_order_calls = false;
  std::string account = "00012345678";
};

struct OwnOrder {
  int32_t ord_no = 0;
  int32_t price = 0;
  int side = 0;  // 1 sell (rests on the ask side), -1 buy
  int32_t qty = 0;
  int32_t order_qty = 0;
};

struct Instrument {
  int32_t code = 0;
  Market market = Market::kStock;
  Rng rng;
  Book book;
  int64_t cum_vol = 0;
  int32_t last_price = 0;
  double fair = 0;
  double rate = 1;
  double next_at = 0;  // seconds from the start
  bool has_own = false;
  int32_t lot = 1;          // the round quantity of the instrument
  double cancel_bias = 0;   // under CancelAt::kMixed
  std::vector<OwnOrder> own;
  int32_t min_price = 0, max_price = 0;  // range over the session
  _sha_hoga_item shown[10] = {};         // the last quote emitted
  int64_t shown_vol = -1;

  bool fo() const { return market != Market::kStock; }
  int levels() const { return fo() ? 5 : 10; }
};

// Sees every packet as it is emitted, with the book that produced it.
class Observer {
 public:
  virtual ~Observer() = default;
  virtual void OnPacket(const Instrument& inst,
                        const shacap::Record& packet) = 0;
};

struct Summary {
  uint64_t records = 0;
  uint64_t packets = 0;
  uint64_t own_orders = 0;
  uint64_t truth_rows = 0;
  int32_t widest_range_ticks = 0;
};

class Simulator {
 public:
  explicit Simulator(const Config& config);
  Summary Run(shacap::Writer* capture, TruthSink* truth,
              Observer* observer = nullptr);
  // Tells every event of the true books, order by order, to flow; null
  // (the default) for none. It changes nothing the session holds.
  void SetFlow(shafmt::FlowRecorder* flow) { flow_ = flow; }

 private:
  void Setup(Instrument* inst, int index);
  void Step(Instrument* inst);
  void LimitArrival(Instrument* inst, int side);
  // Where a new order of the side joins the book (an own one within the
  // ten best prices under the thin profile).
  int32_t JoinPrice(Instrument* inst, int side, bool own);
  void Cancellation(Instrument* inst);
  void Marketable(Instrument* inst, int side);
  void Amendment(Instrument* inst);
  void OwnAction(Instrument* inst);
  void Replenish(Instrument* inst);
  void EmitQuote(Instrument* inst);
  void EmitTrade(Instrument* inst, int32_t price, int32_t qty);
  void EmitReal(Instrument* inst, const char* gubun, int order_gubun,
                int32_t org_ord_no, int32_t ord_no, int side, int32_t price,
                int32_t order_qty, int32_t che_qty, int32_t remn);
  void EmitTruth(const Instrument& inst);
  void Emit(Instrument* inst, shacap::Kind kind, const void* p, size_t len);
  int32_t Size(Instrument* inst);
  // Snaps q to the nearest round size of the instrument, or leaves it as it
  // is unless a round-lot draw says otherwise.
  int32_t MaybeRound(Instrument* inst, int32_t q);
  size_t CancelPosition(Instrument* inst, size_t n, double u) const;
  int32_t Time() const;
  int64_t FlowTime() const;
  void FlowAdd(const Instrument& inst, int side, int32_t price,
               const RestingOrder& o);
  Queue* QueueAt(Instrument* inst, int side, int32_t price);
  int32_t Best(const Instrument& inst, int side) const;
  int32_t Step(const Instrument& inst, int32_t price, int ticks) const;
  void Execute(Instrument* inst, int side, int32_t price, int32_t qty);

  Config config_;
  std::vector<Instrument> insts_;
  double now_ = 0;
  int64_t next_id_ = 1;
  int32_t next_ord_no_ = 1001;
  shacap::Writer* capture_ = nullptr;
  TruthSink* truth_ = nullptr;
  Observer* observer_ = nullptr;
  shafmt::FlowRecorder* flow_ = nullptr;
  Summary summary_;
  shacap::Record scratch_;
};

// Parses "head", "uniform", "back" or "mixed".
bool ParseCancelAt(const std::string& s, CancelAt* out);
// Parses "LO:HI" with -1 < LO <= HI < 1.
bool ParseBiasRange(const std::string& s, double* lo, double* hi);
// The round size nearest to q (by ratio) among lot x 1, 5, 10, 50, 100, ...
int32_t RoundSize(int32_t lot, int32_t q);
int32_t SecondsToHhmmss(int64_t seconds_of_day);
// The code of the session's index-th instrument: stocks, then futures, then
// options.
int32_t InstrumentCode(const Config& config, int index);

}  // namespace shasim
