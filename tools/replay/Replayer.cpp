/*
 * Feeds a capture's records one by one to the library's exports and scores its queue answers
 * against ground truth. Run checks a record with the lint, passes it to Apply, then gives
 * ApplyTruth the truth rows of that record, so a row is judged against the state right after it.
 * Apply also keeps what the scoring needs later: instruments with their last quotes, and the
 * account and side of orders. An export that is null is noted as skipped and the replay goes on.
 * Load must come before Run, which sends its reports through emit.
 */
#include "replay/Replayer.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "replay/AccountText.h"

namespace sharep {
namespace {

using shacap::Kind;

int32_t I32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

std::string Hhmmss(int32_t t) {
  char buf[16];
  // Padding keeps the leading zero of morning hours: 90000 becomes "090000".
  std::snprintf(buf, sizeof buf, "%06d", t);
  return buf;
}

void DrawBar(uint64_t done, uint64_t total) {
  if (total == 0) return;
  int pct = static_cast<int>(done * 100 / total);
  // The bar is 25 characters wide, one per 4%: 50% gives 12 marks and 13 blanks.
  int bar = pct / 4;
  std::fprintf(stderr, "\r[%.*s%*s] %3d%%", bar, "#########################",
               25 - bar, "", pct);
  std::fflush(stderr);
}

// '1' is a sell order, resting as an ask; anything else a bid.
int8_t SideOf(const char* buy_sell_tp) {
  return buy_sell_tp[0] == '1' ? SHA_SIDE_ASK : SHA_SIDE_BID;
}

// The reader has checked each record's length against its kind and count.
template <typename T>
T* CopyOne(T* into, const uint8_t* at) {
  std::memcpy(into, at, sizeof *into);
  return into;
}

template <typename T>
T* CopyItems(std::vector<T>* into, const uint8_t* at, int32_t n) {
  // At least one element is kept, so the export gets a real pointer even for an empty list; the
  // count passed beside it still says there are no items.
  into->resize(n > 0 ? static_cast<size_t>(n) : 1);
  if (n > 0) std::memcpy(into->data(), at, sizeof(T) * static_cast<size_t>(n));
  return into->data();
}

}  // namespace

bool Replayer::Load(std::string* error) {
  if (!api_.Load(options_.library, error)) return false;
  // The estimate is switched off before any record is replayed. A library without the switch still
  // loads; the missing export is only noted.
  if (!options_.estimate) {
    if (api_.sha_set_queue_estimate)
      api_.sha_set_queue_estimate(0);
    else
      api_.Skipped(ShaApi::k_sha_set_queue_estimate);
  }
  return true;
}

// The pointer returned points into insts_ and is good only until the next new instrument, which
// may move the vector. A null market leaves the name unknown, and the first real name given stays.
Replayer::Inst* Replayer::Note(int32_t code, const char* market) {
  if (const uint32_t* at = index_.Find(code)) {
    Inst* in = &insts_[*at];
    if (market && in->market == kUnknownMarket) in->market = market;
    return in;
  }
  // The size before push_back is the index the new entry will get.
  index_[code] = static_cast<uint32_t>(insts_.size());
  Inst in;
  in.code = code;
  if (market) in.market = market;
  insts_.push_back(in);
  return &insts_.back();
}

uint32_t Replayer::Locate(int32_t code, const char* market) {
  const uint32_t* at = index_.Find(code);
  if (at == nullptr) {
    Note(code, market);
    return static_cast<uint32_t>(insts_.size() - 1);
  }
#if defined(__GNUC__)
  const char* line = reinterpret_cast<const char*>(&insts_[*at]);
  // The first and last bytes are both fetched because an entry can span more than one cache line;
  // the 1 asks for the line with intent to write.
  __builtin_prefetch(line, 1);
  __builtin_prefetch(line + sizeof(Inst) - 1, 1);
#endif
  return *at;
}

Replayer::Inst* Replayer::Packet(uint32_t at, const char* market) {
  Inst* in = &insts_[at];
  if (in->market == kUnknownMarket) in->market = market;
  ++packets_;
  // Apply has already counted this record, so records_ - 1 is its own number, counted from 0.
  in->last_packet = records_ - 1;
  return in;
}

// The raw bytes are compared at full field width, padding included. accounts_ and account_texts_
// grow together, so one number serves for both.
uint32_t Replayer::NoteAccount(const char* account) {
  for (size_t i = 0; i < accounts_.size(); ++i)
    if (std::memcmp(accounts_[i].data(), account, shacap::kAccountSize) == 0)
      return static_cast<uint32_t>(i);
  accounts_.emplace_back(account, shacap::kAccountSize);
  account_texts_.emplace_back(accounts_.back());
  return static_cast<uint32_t>(accounts_.size() - 1);
}

void Replayer::OpenWatch(Inst* in, const _sha_hoga_item* levels, int count) {
  if (in->watch) return;
  // Set before the flow and export checks, so an instrument gets one attempt, at its first quote,
  // whether or not a watch is opened.
  in->watch = true;
  if (!options_.flow) return;
  int32_t filter = options_.filter;
  if (filter <= 0) {
    // Half the median size shown, so the larger orders pass the filter.
    std::vector<int32_t> q;
    for (int i = 0; i < count; ++i) {
      if (levels[i].medo_qty > 0) q.push_back(levels[i].medo_qty);
      if (levels[i].mesu_qty > 0) q.push_back(levels[i].mesu_qty);
    }
    std::sort(q.begin(), q.end());
    // With an even count the upper middle size is taken: 10, 20, 30, 40 gives 30 / 2 = 15. A
    // median of 1 would halve to 0, hence the floor of 1.
    filter = q.empty() ? 1 : std::max(1, q[q.size() / 2] / 2);
  }
  in->filter = filter;
  if (!api_.sha_io_create) {
    api_.Skipped(ShaApi::k_sha_io_create);
    return;
  }
  api_.sha_io_create(in->code, filter, kReplayHandle);
}

void Replayer::Apply(const shacap::RecordView& r) {
  ++records_;
  // The exports may write into what they are given; the reader's bytes
  // stay as read. A record's items start wherever its fixed part ends (an
  // open-order list at byte 15), so each is copied into storage of its own
  // type: the copies are aligned whatever the payload's offsets. The
  // numbers read here are read from the payload itself, so a record is
  // copied once, into what the export takes.
  const uint8_t* p = r.payload;
  auto need = [&](auto fn, ShaApi::Export e) {
    if (fn) return true;
    api_.Skipped(e);
    return false;
  };
  // Only the call itself is timed: the copy above and the bookkeeping
  // around it are the replay's, not the library's.
  const bool timed = options_.latency;
  auto timed_call = [&](ShaApi::Export e, auto&& call) {
    if (!timed) {
      call();
      return;
    }
    const auto t0 = CallLatency::Clock::now();
    call();
    latency_.Add(e, CallLatency::Clock::now() - t0);
  };
// The export's name is pasted into both the function pointer and its k_ number, so the two cannot
// drift apart. The arguments are evaluated inside the lambda, so not at all when the export is
// null.
#define SHA_CALL(fn, ...)                                             \
  (need(api_.fn, ShaApi::k_##fn)                                      \
       ? timed_call(ShaApi::k_##fn, [&] { (void)api_.fn(__VA_ARGS__); }) \
       : (void)0)
  switch (r.kind) {
    case Kind::kCreate:
      Note(I32(p), nullptr);
      SHA_CALL(sha_create, I32(p), nullptr);
      break;
    case Kind::kCreateWithBlock:
      Note(I32(p), nullptr);
      SHA_CALL(sha_create, I32(p), CopyOne(block_.get(), p + 4));
      break;
    case Kind::kCreateByHandle:
      Note(I32(p), nullptr);
      SHA_CALL(sha_create_by_handle, I32(p), I32(p + 4));
      break;
    case Kind::kDelete:
      SHA_CALL(sha_delete, I32(p));
      break;
    case Kind::kDeleteByHandle:
      SHA_CALL(sha_delete_by_handle, I32(p), I32(p + 4));
      break;
    case Kind::kDeleteAllByHandle:
      SHA_CALL(sha_delete_all_by_handle, I32(p));
      break;
    case Kind::kCreateDummy:
      Note(I32(p), nullptr);
      SHA_CALL(sha_create_dummy, I32(p));
      break;
    case Kind::kSet:
      SHA_CALL(sha_set, I32(p), CopyOne(block_.get(), p + 4));
      break;
    case Kind::kHoga: {
      _sha_hoga_packet* pk = CopyOne(&hoga_, p);
      // An index is held across the library's call rather than a pointer, and Packet turns it back
      // into an entry afterwards.
      const uint32_t at = Locate(pk->code, "stock");
      SHA_CALL(sha_set_hoga, pk);
      Inst* in = Packet(at, "stock");
      in->shown.Take(pk->hoga, 10);
      est_.OnQuote(pk->code, pk->hoga, 10);
      OpenWatch(in, pk->hoga, 10);
      break;
    }
    case Kind::kSise: {
      _sha_sise_packet* pk = CopyOne(&sise_, p);
      const uint32_t at = Locate(pk->code, "stock");
      SHA_CALL(sha_set_sise, pk);
      Inst* in = Packet(at, "stock");
      // vol is taken as a running total, so the trade is the difference: 100 then 130 feeds a
      // trade of 30. A repeated or lower total feeds nothing and leaves the stored one alone. The
      // stored total starts at 0, so the first packet's whole volume counts as one trade.
      int64_t dv = static_cast<int64_t>(pk->vol) - in->vol;
      if (dv > 0) {
        est_.OnTrade(pk->code, pk->price, dv);
        in->vol = pk->vol;
      }
      break;
    }
    case Kind::kFoHoga:
    case Kind::kFoSise: {
      _sha_fo_hoga_packet* pk = CopyOne(&fo_, p);
      // The market follows from the leading digit of an eight-digit code: 50000001 / 10000000 is
      // 5, so options; 10000001 gives 1, so futures.
      const char* market =
          pk->code / 10000000 == 5 ? "options" : "futures";
      const uint32_t at = Locate(pk->code, market);
      // Quotes and trades share one packet type here, so the record kind decides which part is
      // used; the quote has 5 levels a side, not 10.
      if (r.kind == Kind::kFoHoga) {
        SHA_CALL(sha_set_fo_hoga, pk);
        Inst* in = Packet(at, market);
        in->shown.Take(pk->hoga, 5);
        est_.OnQuote(pk->code, pk->hoga, 5);
        OpenWatch(in, pk->hoga, 5);
      } else {
        SHA_CALL(sha_set_fo_sise, pk);
        Inst* in = Packet(at, market);
        int64_t dv = static_cast<int64_t>(pk->vol) - in->vol;
        if (dv > 0) {
          est_.OnTrade(pk->code, pk->price, dv);
          in->vol = pk->vol;
        }
      }
      break;
    }
    case Kind::kReal:
    case Kind::kOrder:
    case Kind::kJubsu: {
      SHA_REAL_INFO* e = CopyOne(&real_, p);
      const uint32_t acc = NoteAccount(e->account);
      // Account and side are noted for all three kinds, and a later record naming the same order
      // number replaces them. Only kReal also goes to the baseline estimators.
      ord_account_[e->ord_no] = acc;
      ord_side_[e->ord_no] = SideOf(e->buy_sell_tp);
      if (r.kind == Kind::kReal) {
        SHA_CALL(sha_set_real, e);
        est_.OnReal(*e);
      } else if (r.kind == Kind::kOrder) {
        SHA_CALL(sha_set_order, e);
      } else {
        SHA_CALL(sha_set_jubsu, e);
      }
      break;
    }
    case Kind::kMiche: {
      const uint32_t acc = NoteAccount(reinterpret_cast<const char*>(p));
      int32_t n = I32(p + shacap::kAccountSize);
      SHA_MICHE_INFO* list = CopyItems(&miche_, p + shacap::kMicheHead, n);
      // The orders are noted before the call, since the export may write into the list.
      for (int32_t i = 0; i < n; ++i) {
        ord_account_[list[i].ord_no] = acc;
        ord_side_[list[i].ord_no] = SideOf(list[i].buy_sell_tp);
      }
      SHA_CALL(sha_set_miche, account_texts_[acc].text, n, list);
      break;
    }
    case Kind::kClearMiche: {
      // Only the library is told to clear. ord_account_ and ord_side_ keep their entries, so later
      // truth rows can still find an order's account.
      AccountText acc(std::string(reinterpret_cast<const char*>(p), 11));
      SHA_CALL(sha_clear_miche, acc.text);
      break;
    }
    case Kind::kIoCreate:
      SHA_CALL(sha_io_create, I32(p), I32(p + 4), I32(p + 8));
      break;
    case Kind::kIoDelete:
      SHA_CALL(sha_io_delete, I32(p), I32(p + 4), I32(p + 8));
      break;
    case Kind::kIoSet:
      SHA_CALL(sha_io_set, I32(p), I32(p + 4), I32(p + 8),
               CopyItems(&events_, p + shacap::kIoSetHead, I32(p + 8)));
      break;
  }
#undef SHA_CALL
}

// Asks the engine, the baselines and the queue estimate about one order, then adds their answers
// to the scores. It must run before the next record is applied, because all of them answer for the
// present state.
void Replayer::ApplyTruth(const shasim::TruthRow& row) {
  has_truth_ = true;
  last_truth_[row.ord_no] = row;
  static const std::string kNoAccount;
  static const AccountText kNoAccountText(kNoAccount);
  const uint32_t* known = ord_account_.Find(row.ord_no);
  const bool any = known != nullptr || !accounts_.empty();
  // An order no record has named falls back to account 0, the first one met.
  const uint32_t a_at = known != nullptr ? *known : 0;
  const std::string& account = any ? accounts_[a_at] : kNoAccount;
  const AccountText& acc = any ? account_texts_[a_at] : kNoAccountText;
  bool ok = false;
  double engine = 0;
  if (api_.sha_get_remain_order_vol_by_orderno) {
    SHA_REMAIN_ORDER_VOL out;
    // A negative volume counts as no answer, even when the call returns 1.
    if (api_.sha_get_remain_order_vol_by_orderno(acc.text, row.ord_no, &out) ==
            1 &&
        out.remain_vol >= 0) {
      ok = true;
      engine = out.remain_vol;
    }
  } else {
    api_.Skipped(ShaApi::k_sha_get_remain_order_vol_by_orderno);
  }
  double ra = 0, pr = 0;
  bool est = est_.Estimate(account, row.ord_no, &ra, &pr);
  double qe = 0, qlo = 0, qhi = 0;
  bool queue = QueueEstimate(account, row.ord_no, &qe, &qlo, &qhi);
  double truth = static_cast<double>(row.qty_ahead);
  OrderAccuracy& a =
      acc_[static_cast<uint64_t>(static_cast<uint32_t>(row.code)) << 32 |
           static_cast<uint32_t>(row.ord_no)];
  a.code = row.code;
  a.ord_no = row.ord_no;
  const uint32_t* at = index_.Find(row.code);
  const int8_t* side = ord_side_.Find(row.ord_no);
  // An order of unknown side is looked up among the bids, and an unknown instrument counts as not
  // displayed.
  const SampleClass level =
      at != nullptr ? LevelClassOf(insts_[*at].shown,
                                   side != nullptr ? *side : int{SHA_SIDE_BID},
                                   row.price)
                    : kNotDisplayed;
  OrderAccuracy* ahead = row.qty_ahead > 0 ? &classes_[kSomethingAhead] : nullptr;
  // A row with 50 ahead at the best price is scored four times: for its order, overall, at best,
  // and something ahead. With 0 ahead the last is null and skipped.
  for (OrderAccuracy* t : {&a, &overall_, &classes_[level], ahead}) {
    if (t == nullptr) continue;
    t->engine.Add(ok, engine, truth);
    t->risk_averse.Add(est, ra, truth);
    t->probabilistic.Add(est, pr, truth);
    // Without the export the estimate is not scored at all; an export that gives no answer is
    // still passed on, with queue false.
    if (api_.sha_get_queue_estimate) t->estimate.Add(queue, qe, qlo, qhi, truth);
  }
  if (truth_observer_) {
    const _sha_data* d = api_.sha_get ? api_.sha_get(row.code) : nullptr;
    TruthSample ts;
    ts.code = row.code;
    ts.ord_no = row.ord_no;
    ts.time = d ? d->last.time : 0;
    ts.truth = row.qty_ahead;
    ts.engine_ok = ok;
    ts.engine = engine;
    ts.baselines_ok = est;
    ts.risk_averse = ra;
    ts.probabilistic = pr;
    ts.estimate_ok = queue;
    ts.estimate = qe;
    ts.low = qlo;
    ts.high = qhi;
    truth_observer_->OnTruth(ts);
  }
}

bool Replayer::QueueEstimate(const std::string& account, int32_t ord_no,
                             double* ahead, double* low, double* high) {
  if (!api_.sha_get_queue_estimate) return false;
  AccountText acc(account);
  SHA_QUEUE_ESTIMATE out;
  std::memset(&out, 0, sizeof out);
  out.size = sizeof out;
  // On failure the outputs are left untouched, so the caller's zeros stand.
  if (api_.sha_get_queue_estimate(acc.text, ord_no, &out) != 1) return false;
  *ahead = out.ahead;
  *low = out.ahead_low;
  *high = out.ahead_high;
  return true;
}

void Replayer::Run(shacap::Reader* capture, shasim::TruthSource* truth,
                   const std::string& source,
                   const std::function<void(const Report&)>& emit) {
  shacap::RecordView rec;
  shasim::TruthRow row;
  bool have_row = truth && truth->Next(&row);
  bool bar = progress_.on && progress_.total_bytes > 0 && isatty(2);
  uint64_t since = 0;
  std::string when = "end of capture";
  std::string fault, truth_fault;
  while (true) {
    if (!capture->Next(&rec)) {
      fault = capture->error();
      if (!fault.empty()) when = "capture fault";
      break;
    }
    // Tested before Apply, so the packet that reaches the time is not replayed: with 93000, one at
    // 92959 is applied and one at 93000 ends the run.
    if (options_.at >= 0 && shacap::IsPacket(rec.kind) &&
        I32(rec.payload + 4) >= options_.at) {
      when = "at " + Hhmmss(options_.at);
      break;
    }
    // Taken before Apply raises the count, this is the number truth rows use for the record.
    uint64_t index = records_;
    lint_.Check(rec);
    Apply(rec);
    // Several rows may belong to one record, and a later row waits. After record 7, rows for 7, 7
    // and 9 give two scores and leave the third pending.
    while (have_row && row.record <= index) {
      // Truth rows follow packets of their own instrument; anything else
      // means the file belongs to another capture.
      if (row.record < index || !shacap::IsPacket(rec.kind) ||
          I32(rec.payload) != row.code) {
        truth_fault = "ground truth row for record " +
                      std::to_string(row.record) +
                      " does not match the capture; truth ignored from there";
        // Only the scoring stops here; the records after this are still replayed.
        have_row = false;
        break;
      }
      ApplyTruth(row);
      have_row = truth->Next(&row);
    }
    // Reports come after the record's truth rows, so they include them. Records that are not
    // packets do not advance the count.
    if (shacap::IsPacket(rec.kind) && options_.every &&
        ++since == options_.every) {
      since = 0;
      emit(
          MakeReport(source, "after " + std::to_string(packets_) + " packets"));
    }
    if (bar && (records_ & 0xFFFF) == 0)
      DrawBar(capture->offset(), progress_.total_bytes);
  }
  if (bar) {
    DrawBar(progress_.total_bytes, progress_.total_bytes);
    std::fprintf(stderr, "\n");
  }
  lint_warnings_ = shacap::RenderLint(lint_.Finish(), lint_, "warning: ");
  Report r = MakeReport(source, when);
  r.fault = fault;
  r.truth_fault = truth_fault;
  truth_fault_ = truth_fault;
  // The requested time was never reached, so the heading says that the capture ended first.
  if (options_.at >= 0 && when == "end of capture") {
    r.when = "end of capture, before " + Hhmmss(options_.at);
  }
  emit(r);
}

}  // namespace sharep
