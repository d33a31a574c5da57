#include "replay/Replayer.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace sharep {
namespace {

using shacap::Kind;

int32_t I32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// An 11-byte account as the exports take it: NUL-terminated for safety.
struct AccountText {
  explicit AccountText(const std::string& s) {
    std::memset(text, 0, sizeof text);
    std::memcpy(text, s.data(), std::min(s.size(), sizeof text - 1));
  }
  char text[12];
};

const char* PositionName(int pos_kind) {
  switch (pos_kind) {
    case 0:
      return "not located";
    case 1:
      return "presumed";
    case 2:
      return "captured";
  }
  return "?";
}

std::string Hhmmss(int32_t t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06d", t);
  return buf;
}

void DrawBar(uint64_t done, uint64_t total) {
  if (total == 0) return;
  int pct = static_cast<int>(done * 100 / total);
  int bar = pct / 4;
  std::fprintf(stderr, "\r[%.*s%*s] %3d%%", bar, "#########################",
               25 - bar, "", pct);
  std::fflush(stderr);
}

}  // namespace

bool Replayer::Load(std::string* error) {
  return api_.Load(options_.library, error);
}

Replayer::Inst* Replayer::Note(int32_t code, const char* market) {
  auto it = index_.find(code);
  if (it != index_.end()) {
    Inst* in = &insts_[it->second];
    if (market && in->market == "unknown") in->market = market;
    return in;
  }
  index_[code] = insts_.size();
  Inst in;
  in.code = code;
  in.market = market ? market : "unknown";
  insts_.push_back(in);
  return &insts_.back();
}

void Replayer::NoteAccount(const char* account) {
  std::string a(account, shacap::kAccountSize);
  if (std::find(accounts_.begin(), accounts_.end(), a) == accounts_.end()) {
    accounts_.push_back(a);
  }
}

void Replayer::OpenWatch(Inst* in, const _sha_hoga_item* levels, int count) {
  if (in->watch) return;
  in->watch = true;
  int32_t filter = options_.filter;
  if (filter <= 0) {
    // A size that only the larger orders reach: twice the median shown.
    std::vector<int32_t> q;
    for (int i = 0; i < count; ++i) {
      if (levels[i].medo_qty > 0) q.push_back(levels[i].medo_qty);
      if (levels[i].mesu_qty > 0) q.push_back(levels[i].mesu_qty);
    }
    std::sort(q.begin(), q.end());
    filter = q.empty() ? 1 : std::max(1, q[q.size() / 2] / 2);
  }
  in->filter = filter;
  if (!api_.sha_io_create) {
    api_.Skipped("sha_io_create");
    return;
  }
  api_.sha_io_create(in->code, filter, kReplayHandle);
}

void Replayer::Apply(const shacap::Record& r) {
  ++records_;
  buf_ = r.payload;
  uint8_t* p = buf_.data();
  auto need = [&](auto fn, const char* name) {
    if (fn) return true;
    api_.Skipped(name);
    return false;
  };
#define SHA_CALL(fn, ...) \
  (need(api_.fn, #fn) ? (void)api_.fn(__VA_ARGS__) : (void)0)
  switch (r.kind) {
    case Kind::kCreate:
      Note(I32(p), nullptr);
      SHA_CALL(sha_create, I32(p), nullptr);
      break;
    case Kind::kCreateWithBlock:
      Note(I32(p), nullptr);
      SHA_CALL(sha_create, I32(p), reinterpret_cast<_sha_data*>(p + 4));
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
      SHA_CALL(sha_set, I32(p), reinterpret_cast<_sha_data*>(p + 4));
      break;
    case Kind::kHoga: {
      auto* pk = reinterpret_cast<_sha_hoga_packet*>(p);
      Inst* in = Note(pk->code, "stock");
      ++packets_;
      in->last_packet = records_ - 1;
      SHA_CALL(sha_set_hoga, pk);
      est_.OnQuote(pk->code, pk->hoga, 10);
      OpenWatch(in, pk->hoga, 10);
      break;
    }
    case Kind::kSise: {
      auto* pk = reinterpret_cast<_sha_sise_packet*>(p);
      Inst* in = Note(pk->code, "stock");
      ++packets_;
      in->last_packet = records_ - 1;
      SHA_CALL(sha_set_sise, pk);
      int64_t dv = static_cast<int64_t>(pk->vol) - in->vol;
      if (dv > 0) {
        est_.OnTrade(pk->code, pk->price, dv);
        in->vol = pk->vol;
      }
      break;
    }
    case Kind::kFoHoga:
    case Kind::kFoSise: {
      auto* pk = reinterpret_cast<_sha_fo_hoga_packet*>(p);
      Inst* in =
          Note(pk->code, pk->code / 10000000 == 5 ? "options" : "futures");
      ++packets_;
      in->last_packet = records_ - 1;
      if (r.kind == Kind::kFoHoga) {
        SHA_CALL(sha_set_fo_hoga, pk);
        est_.OnQuote(pk->code, pk->hoga, 5);
        OpenWatch(in, pk->hoga, 5);
      } else {
        SHA_CALL(sha_set_fo_sise, pk);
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
      auto* e = reinterpret_cast<SHA_REAL_INFO*>(p);
      NoteAccount(e->account);
      std::string acc(e->account, shacap::kAccountSize);
      ord_account_[e->ord_no] = acc;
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
      NoteAccount(reinterpret_cast<const char*>(p));
      AccountText acc(std::string(reinterpret_cast<const char*>(p), 11));
      int32_t n = I32(p + shacap::kAccountSize);
      auto* list = reinterpret_cast<SHA_MICHE_INFO*>(p + shacap::kMicheHead);
      for (int32_t i = 0; i < n; ++i) {
        ord_account_[list[i].ord_no] = std::string(acc.text, 11);
      }
      SHA_CALL(sha_set_miche, acc.text, n, list);
      break;
    }
    case Kind::kClearMiche: {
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
               reinterpret_cast<SHA_EVENT*>(p + shacap::kIoSetHead));
      break;
  }
#undef SHA_CALL
}

void Replayer::ApplyTruth(const shasim::TruthRow& row) {
  has_truth_ = true;
  last_truth_[row.ord_no] = row;
  auto it = ord_account_.find(row.ord_no);
  std::string account = it != ord_account_.end()
                            ? it->second
                            : (accounts_.empty() ? "" : accounts_[0]);
  bool ok = false;
  double engine = 0;
  if (api_.sha_get_remain_order_vol_by_orderno) {
    AccountText acc(account);
    SHA_REMAIN_ORDER_VOL out;
    if (api_.sha_get_remain_order_vol_by_orderno(acc.text, row.ord_no, &out) ==
            1 &&
        out.remain_vol >= 0) {
      ok = true;
      engine = out.remain_vol;
    }
  } else {
    api_.Skipped("sha_get_remain_order_vol_by_orderno");
  }
  double ra = 0, pr = 0;
  bool est = est_.Estimate(account, row.ord_no, &ra, &pr);
  double truth = static_cast<double>(row.qty_ahead);
  OrderAccuracy& a = acc_[{row.code, row.ord_no}];
  a.code = row.code;
  a.ord_no = row.ord_no;
  for (OrderAccuracy* t : {&a, &overall_}) {
    t->engine.Add(ok, engine, truth);
    t->risk_averse.Add(est, ra, truth);
    t->probabilistic.Add(est, pr, truth);
  }
}

void Replayer::Fill(Inst* in, InstrumentView* v) {
  v->code = in->code;
  v->market = in->market;
  _sha_data* d = nullptr;
  if (api_.sha_get) d = api_.sha_get(in->code);
  v->has_module = d != nullptr;
  if (!d) return;
  v->time = d->last.time;
  v->price = d->last.price;
  v->vol = d->last.vol;
  int shown = in->market == "stock" ? 10 : 5;
  auto level = [&](int side, int32_t price, int32_t qty) {
    LevelView lv;
    lv.side = side;
    lv.price = price;
    lv.shown = qty;
    for (const _sha_index& x : d->index) {
      if (x.price != price || x.price == 0) continue;
      lv.total = x.total_qty;
      int n = std::min(std::max(x.detail_cnt, 0), 500);
      lv.count = n;
      for (int j = n - 1; j >= 0; --j) {
        const _sha_detail& e = x.detail[j];
        EntryView ev;
        ev.qty = e.qty;
        ev.time = e.time;
        ev.lump = j == n - 1 && x.lump_flag;
        if (e.miche) {
          const SHA_MICHE_INFO* m = api_.sha_get_linked_miche
                                        ? api_.sha_get_linked_miche(&e)
                                        : nullptr;
          ev.own = m ? m->ord_no : -1;
        }
        lv.entries.push_back(ev);
      }
      break;
    }
    v->levels.push_back(lv);
  };
  for (int i = shown - 1; i >= 0; --i) {
    if (d->last.hoga[i].medo_price) {
      level(1, d->last.hoga[i].medo_price, d->last.hoga[i].medo_qty);
    }
  }
  for (int i = 0; i < shown; ++i) {
    if (d->last.hoga[i].mesu_price) {
      level(-1, d->last.hoga[i].mesu_price, d->last.hoga[i].mesu_qty);
    }
  }
  if (api_.sha_get_miche_account) {
    for (const std::string& a : accounts_) {
      AccountText acc(a);
      SHA_MICHE_INFO* list[300];
      int n = api_.sha_get_miche_account(acc.text, list);
      for (int i = 0; i < n && i < 300; ++i) {
        const SHA_MICHE_INFO* m = list[i];
        if (!m || m->code != in->code) continue;
        OwnView ov;
        ov.account = a;
        ov.ord_no = m->ord_no;
        ov.side = m->buy_sell_tp[0] == '1' ? 1 : -1;
        ov.price = m->price;
        ov.remaining = m->che_remn_qty;
        const SHA_TRACE_INFO* t =
            api_.sha_get_trace_info ? api_.sha_get_trace_info(m) : nullptr;
        ov.position = t ? PositionName(t->pos_kind) : "?";
        if (t) ov.seq_time = t->seq_time;
        if (api_.sha_get_remain_order_vol_by_orderno) {
          SHA_REMAIN_ORDER_VOL out;
          if (api_.sha_get_remain_order_vol_by_orderno(acc.text, m->ord_no,
                                                       &out) == 1) {
            ov.has_ahead = true;
            ov.qty_ahead = out.remain_vol;
            ov.orders_ahead = out.remain_cnt;
          }
        }
        auto tr = last_truth_.find(m->ord_no);
        if (tr != last_truth_.end() && tr->second.record == in->last_packet) {
          ov.has_truth = true;
          ov.truth_qty = tr->second.qty_ahead;
          ov.truth_orders = tr->second.orders_ahead;
        }
        ov.has_estimates =
            est_.Estimate(a, m->ord_no, &ov.risk_averse, &ov.probabilistic);
        v->own.push_back(ov);
      }
    }
  }
  v->power.filter = in->filter;
  if (!api_.sha_get_power || !api_.sha_get_power_ratio ||
      !api_.sha_get_max_filter) {
    v->power.unavailable = !api_.sha_get_power         ? "sha_get_power"
                           : !api_.sha_get_power_ratio ? "sha_get_power_ratio"
                                                       : "sha_get_max_filter";
  } else {
    SHA_POWER pw;
    std::memset(&pw, 0, sizeof pw);
    api_.sha_get_power(in->code, in->filter, &pw);
    v->power.ask = pw.power_item[20].power;
    v->power.bid = pw.power_item[21].power;
    v->power.ratio = api_.sha_get_power_ratio(in->code, in->filter);
    v->power.max_filter = api_.sha_get_max_filter(in->code, 3);
  }
  v->flow.filter = in->filter;
  const char* missing =
      !api_.sha_io_create            ? "sha_io_create"
      : !api_.sha_io_get_new         ? "sha_io_get_new"
      : !api_.sha_io_get_cancel      ? "sha_io_get_cancel"
      : !api_.sha_io_get_jj          ? "sha_io_get_jj"
      : !api_.sha_io_get_power       ? "sha_io_get_power"
      : !api_.sha_get_io_power_ratio ? "sha_get_io_power_ratio"
      : !api_.sha_get_ch_power_ratio ? "sha_get_ch_power_ratio"
                                     : nullptr;
  if (missing) {
    v->flow.unavailable = missing;
    return;
  }
  const SHA_IO_LIST* news =
      api_.sha_io_get_new(in->code, in->filter, kReplayHandle);
  const SHA_IO_LIST* cancels =
      api_.sha_io_get_cancel(in->code, in->filter, kReplayHandle);
  const SHA_IO_JJ_LIST* jj =
      api_.sha_io_get_jj(in->code, in->filter, kReplayHandle);
  auto count = [](int32_t n) { return std::min(std::max(n, 0), 100); };
  if (news) {
    v->flow.news = news->item_cnt;
    for (int i = 0; i < count(news->item_cnt) && i < 2; ++i) {
      v->flow.latest.push_back({"new", news->io_item[i].time,
                                news->io_item[i].price, news->io_item[i].qty,
                                0});
    }
  }
  if (cancels) {
    v->flow.cancels = cancels->item_cnt;
    for (int i = 0; i < count(cancels->item_cnt) && i < 2; ++i) {
      v->flow.latest.push_back({"cancel", cancels->io_item[i].time,
                                cancels->io_item[i].price,
                                cancels->io_item[i].qty, 0});
    }
  }
  if (jj) {
    v->flow.amends = jj->item_cnt;
    for (int i = 0; i < count(jj->item_cnt) && i < 2; ++i) {
      v->flow.latest.push_back({"amend", jj->io_item[i].time,
                                jj->io_item[i].from_price, jj->io_item[i].qty,
                                jj->io_item[i].to_price});
    }
  }
  SHA_IO_POWER pw;
  std::memset(&pw, 0, sizeof pw);
  pw.min_qty = in->filter;
  pw.level_cnt = 10;
  api_.sha_io_get_power(in->code, in->filter, kReplayHandle, &pw);
  v->flow.ask_sum = pw.medo_sum;
  v->flow.bid_sum = pw.mesu_sum;
  v->flow.io_ratio =
      api_.sha_get_io_power_ratio(in->code, in->filter, 10, kReplayHandle);
  v->flow.ch_ratio =
      api_.sha_get_ch_power_ratio(in->code, in->filter, 10, kReplayHandle);
}

Report Replayer::MakeReport(const std::string& source,
                            const std::string& when) {
  Report r;
  r.source = source;
  r.when = when;
  r.records = records_;
  r.packets = packets_;
  r.missing = api_.missing();
  r.skipped = api_.skipped();
  for (Inst& in : insts_) {
    r.instruments.emplace_back();
    Fill(&in, &r.instruments.back());
  }
  r.has_truth = has_truth_;
  for (const auto& kv : acc_) r.orders.push_back(kv.second);
  r.overall = overall_;
  return r;
}

void Replayer::Run(shacap::Reader* capture, shasim::TruthSource* truth,
                   const std::string& source,
                   const std::function<void(const Report&)>& emit) {
  shacap::Record rec;
  shasim::TruthRow row;
  bool have_row = truth && truth->Next(&row);
  bool bar = progress_.on && progress_.total_bytes > 0 && isatty(2);
  uint64_t since = 0;
  std::string when = "end of capture";
  std::string fault;
  while (true) {
    if (!capture->Next(&rec)) {
      fault = capture->error();
      if (!fault.empty()) when = "capture fault";
      break;
    }
    if (options_.at >= 0 && shacap::IsPacket(rec.kind) &&
        I32(rec.payload.data() + 4) >= options_.at) {
      when = "at " + Hhmmss(options_.at);
      break;
    }
    uint64_t index = records_;
    Apply(rec);
    while (have_row && row.record <= index) {
      if (row.record == index) ApplyTruth(row);
      have_row = truth->Next(&row);
    }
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
  Report r = MakeReport(source, when);
  r.fault = fault;
  if (options_.at >= 0 && when == "end of capture") {
    r.when = "end of capture, before " + Hhmmss(options_.at);
  }
  emit(r);
}

}  // namespace sharep
