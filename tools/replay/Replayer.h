// Replays a capture into the library, loaded as a host loads it, and asks
// it what a user wants to know.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formats/CaptureIo.h"
#include "formats/HostLint.h"
#include "formats/NumberMap.h"
#include "replay/AccountText.h"
#include "replay/CallLatency.h"
#include "replay/Estimators.h"
#include "replay/LevelClass.h"
#include "replay/Report.h"
#include "replay/ShaApi.h"
#include "formats/Truth.h"

namespace sharep {

using shacap::NumberMap;

struct ReplayOptions {
  std::string library = DefaultLibraryPath();
  int32_t at = -1;     // stop at the first packet of this time or later
  uint64_t every = 0;  // also report every this many packets
  int32_t filter = 0;  // size filter; 0 chooses one per instrument
  double exponent = Estimators::kDefaultExponent;
  bool flow = true;  // open a flow watch per instrument
  bool latency = false;  // time each library call the capture makes
  bool estimate = true;  // false switches the library's queue estimate off
};

// The handle under which the replay opens its own flow watches.
inline constexpr int32_t kReplayHandle = 0x5E9;

// The market of an instrument no packet has named yet.
inline constexpr char kUnknownMarket[] = "unknown";

// One ground-truth row with what every estimate said at that moment, for
// views that follow an order over time. A false flag means that estimate
// had no answer there.
struct TruthSample {
  int32_t code = 0;
  int32_t ord_no = 0;
  int32_t time = 0;  // HHMMSS of the packet the row follows
  int64_t truth = 0;
  bool engine_ok = false;
  double engine = 0;
  bool baselines_ok = false;
  double risk_averse = 0, probabilistic = 0;
  bool estimate_ok = false;  // the library's queue estimate, where it has one
  double estimate = 0, low = 0, high = 0;
};

class TruthObserver {
 public:
  virtual ~TruthObserver() = default;
  virtual void OnTruth(const TruthSample& s) = 0;
};

class Replayer {
 public:
  explicit Replayer(const ReplayOptions& options)
      : options_(options), est_(options.exponent), latency_(ShaApi::Names()) {}
  bool Load(std::string* error);
  // A progress bar on a terminal, for a capture of the given size.
  struct Progress {
    bool on = false;
    uint64_t total_bytes = 0;
  };
  void SetProgress(const Progress& p) { progress_ = p; }
  // Told of every truth row as it is scored; null (the default) costs
  // nothing.
  void SetTruthObserver(TruthObserver* o) { truth_observer_ = o; }
  // Replays the whole capture, calling emit for each report; the last one
  // is at the end, at the requested time, or at the capture's fault.
  // Why the ground truth did not match the capture, "" when it did.
  const std::string& truth_fault() const { return truth_fault_; }
  void Run(shacap::Reader* capture, shasim::TruthSource* truth,
           const std::string& source,
           const std::function<void(const Report&)>& emit);
  uint64_t packets() const { return packets_; }
  // The loaded library's version, null for a library older than the
  // export.
  const SHA_VERSION_INFO* library_version() const {
    return api_.sha_version ? api_.sha_version() : nullptr;
  }
  // The times of the calls Apply made, when the options asked for them.
  const CallLatency& latency() const { return latency_; }
  // After Run: one "warning: offset N: ..." line per call of the capture
  // that a host should not have made, empty when there was none.
  const std::string& lint_warnings() const { return lint_warnings_; }

  void Apply(const shacap::RecordView& r);
  void Apply(const shacap::Record& r) {
    Apply(shacap::RecordView{r.kind, r.payload.data(), r.payload.size(),
                             r.offset});
  }
  void ApplyTruth(const shasim::TruthRow& row);
  Report MakeReport(const std::string& source, const std::string& when);

 private:
  struct Inst {
    int32_t code = 0;
    const char* market = kUnknownMarket;  // a name Apply gives, never freed
    int32_t filter = 0;
    bool watch = false;
    int64_t vol = 0;
    uint64_t last_packet = 0;
    ShownPrices shown;  // by its last quote
  };
  Inst* Note(int32_t code, const char* market);
  // A packet's instrument is found before the library's call and touched
  // after it: its entry, seldom still in cache once the library has worked
  // on the packets before, is fetched while the library works on this one.
  // Locate adds a new instrument at once and returns its number; Packet
  // counts the packet against it.
  uint32_t Locate(int32_t code, const char* market);
  Inst* Packet(uint32_t at, const char* market);
  // The account's number in accounts_, added if new.
  uint32_t NoteAccount(const char* account);
  void OpenWatch(Inst* in, const _sha_hoga_item* levels, int count);
  void Fill(Inst* in, InstrumentView* view);
  // The library's queue estimate of an order: false when the library has
  // none or does not locate the order.
  bool QueueEstimate(const std::string& account, int32_t ord_no,
                     double* ahead, double* low, double* high);

  ReplayOptions options_;
  Progress progress_;
  TruthObserver* truth_observer_ = nullptr;
  ShaApi api_;
  std::vector<Inst> insts_;
  NumberMap<int32_t, uint32_t> index_;  // code -> insts_ index
  std::vector<std::string> accounts_;
  std::vector<AccountText> account_texts_;  // as the exports take them
  // Order number -> its account's number in accounts_.
  NumberMap<int32_t, uint32_t> ord_account_;
  // Order number -> its side (1 ask, -1 bid) by the last record naming it.
  NumberMap<int32_t, int8_t> ord_side_;
  NumberMap<int32_t, shasim::TruthRow> last_truth_;  // by order number
  Estimators est_;
  // By (code << 32 | order number); sorted when reported.
  NumberMap<uint64_t, OrderAccuracy> acc_;
  OrderAccuracy overall_;
  OrderAccuracy classes_[kSampleClasses];
  bool has_truth_ = false;
  // Aligned copies of the record being replayed, as the exports take them.
  std::unique_ptr<_sha_data> block_ = std::make_unique<_sha_data>();
  _sha_hoga_packet hoga_{};
  _sha_sise_packet sise_{};
  _sha_fo_hoga_packet fo_{};
  SHA_REAL_INFO real_{};
  std::vector<SHA_MICHE_INFO> miche_;
  std::vector<SHA_EVENT> events_;
  shacap::HostLint lint_;
  std::string lint_warnings_;
  std::string truth_fault_;  // why the truth stopped being applied
  uint64_t records_ = 0;
  uint64_t packets_ = 0;
  CallLatency latency_;
};

}  // namespace sharep
