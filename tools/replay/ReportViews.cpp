// The report's picture of each instrument, read from the library.
#include <algorithm>
#include <cstring>

#include "replay/AccountText.h"
#include "replay/Replayer.h"

namespace sharep {
namespace {

// A kind outside the three gives "?", the same mark Fill uses when it has no trace for the order.
const char* PositionName(int pos_kind) {
  switch (pos_kind) {
    case SHA_POS_NONE:
      return "not located";
    case SHA_POS_PRESUMED:
      return "presumed";
    case SHA_POS_CAPTURED:
      return "captured";
  }
  return "?";
}

}  // namespace

// Reads the library's present state of one instrument: the book, the own orders, then power and
// flow. Optional exports are tested before they are called, and what cannot be had is left at its
// default with its flag false or its reason set.
void Replayer::Fill(Inst* in, InstrumentView* v) {
  v->code = in->code;
  v->market = in->market;
  _sha_data* d = nullptr;
  if (api_.sha_get) d = api_.sha_get(in->code);
  v->has_module = d != nullptr;
  // Everything below depends on the module, so the view keeps its defaults and has_module tells
  // the renderers why.
  if (!d) return;
  v->time = d->last.time;
  v->price = d->last.price;
  v->vol = d->last.vol;
  int shown = std::strcmp(in->market, "stock") == 0 ? 10 : 5;
  // Builds one level by pairing the displayed quantity with the library's modelled queue at the
  // same price. If no queue has that price, the model total and count stay 0 and the level is
  // still listed.
  auto level = [&](int side, int32_t price, int32_t qty) {
    LevelView lv;
    lv.side = side;
    lv.price = price;
    lv.shown = qty;
    for (const _sha_index& x : d->index) {
      // Entries of price 0 are passed over, so an empty slot is never taken for a queue.
      if (x.price != price || x.price == 0) continue;
      lv.total = x.total_qty;
      // Holds the count between 0 and 500 before it is used as an index: -3 becomes 0 and 620
      // becomes 500.
      int n = std::min(std::max(x.detail_cnt, 0), 500);
      lv.count = n;
      // The head of the queue is the last detail in use, while the view wants it first, so the
      // walk runs backwards.
      for (int j = n - 1; j >= 0; --j) {
        const _sha_detail& e = x.detail[j];
        EntryView ev;
        ev.qty = e.qty;
        ev.time = e.time;
        // The lump flag belongs to the whole queue and is put on its head alone, the first entry
        // pushed.
        ev.lump = j == n - 1 && x.lump_flag;
        if (e.miche) {
          const SHA_MICHE_INFO* m = api_.sha_get_linked_miche
                                        ? api_.sha_get_linked_miche(&e)
                                        : nullptr;
          // A linked entry whose order cannot be looked up gets -1, which keeps it apart from 0,
          // no link.
          ev.own = m ? m->ord_no : -1;
        }
        lv.entries.push_back(ev);
      }
      break;
    }
    v->levels.push_back(lv);
  };
  // Asks run from the outermost inwards and bids from the best outwards, so the list reads like a
  // ladder from high to low. Slots without a price are left out.
  for (int i = shown - 1; i >= 0; --i) {
    if (d->last.hoga[i].medo_price) {
      level(SHA_SIDE_ASK, d->last.hoga[i].medo_price, d->last.hoga[i].medo_qty);
    }
  }
  for (int i = 0; i < shown; ++i) {
    if (d->last.hoga[i].mesu_price) {
      level(SHA_SIDE_BID, d->last.hoga[i].mesu_price, d->last.hoga[i].mesu_qty);
    }
  }
  if (api_.sha_get_miche_account) {
    for (const std::string& a : accounts_) {
      AccountText acc(a);
      SHA_MICHE_INFO* list[300];
      int n = api_.sha_get_miche_account(acc.text, list);
      // The array holds 300 pointers, so the loop stops there even if the returned count is
      // larger.
      for (int i = 0; i < n && i < 300; ++i) {
        const SHA_MICHE_INFO* m = list[i];
        // The list is the account's, across instruments; only the orders of this one belong in the
        // view.
        if (!m || m->code != in->code) continue;
        OwnView ov;
        ov.account = a;
        ov.ord_no = m->ord_no;
        ov.side = m->buy_sell_tp[0] == '1' ? SHA_SIDE_ASK : SHA_SIDE_BID;
        ov.price = m->price;
        ov.remaining = m->che_remn_qty;
        const SHA_TRACE_INFO* t =
            api_.sha_get_trace_info ? api_.sha_get_trace_info(m) : nullptr;
        ov.position = t ? PositionName(t->pos_kind) : "?";
        if (t) ov.seq_time = t->seq_time;
        if (api_.sha_get_remain_order_vol_by_orderno) {
          SHA_REMAIN_ORDER_VOL out;
          // Only a result of 1 counts as an answer; after any other, out is not read.
          if (api_.sha_get_remain_order_vol_by_orderno(acc.text, m->ord_no,
                                                       &out) == 1) {
            ov.has_ahead = true;
            ov.qty_ahead = out.remain_vol;
            ov.orders_ahead = out.remain_cnt;
          }
        }
        const shasim::TruthRow* tr = last_truth_.Find(m->ord_no);
        // A truth row is used only if it was taken at the instrument's latest packet. An older one
        // would describe an earlier queue than the book read above.
        if (tr != nullptr && tr->record == in->last_packet) {
          ov.has_truth = true;
          ov.truth_qty = tr->qty_ahead;
          ov.truth_orders = tr->orders_ahead;
        }
        ov.has_estimates =
            est_.Estimate(a, m->ord_no, &ov.risk_averse, &ov.probabilistic);
        ov.has_queue_estimate =
            QueueEstimate(a, m->ord_no, &ov.estimate, &ov.estimate_low,
                          &ov.estimate_high);
        v->own.push_back(ov);
      }
    }
  }
  v->power.filter = in->filter;
  if (!api_.sha_get_power || !api_.sha_get_power_ratio ||
      !api_.sha_get_max_filter) {
    // Names the first absent export in the order tested, though more than one may be absent.
    v->power.unavailable = !api_.sha_get_power         ? "sha_get_power"
                           : !api_.sha_get_power_ratio ? "sha_get_power_ratio"
                                                       : "sha_get_max_filter";
  } else {
    SHA_POWER pw;
    // Zeroed first, so ask and bid read 0 if the call writes nothing.
    std::memset(&pw, 0, sizeof pw);
    api_.sha_get_power(in->code, in->filter, &pw);
    v->power.ask = pw.power_item[20].power;
    v->power.bid = pw.power_item[21].power;
    v->power.ratio = api_.sha_get_power_ratio(in->code, in->filter);
    v->power.max_filter = api_.sha_get_max_filter(in->code, 3);
  }
  v->flow.filter = in->filter;
  // The flow view is all or nothing: one absent export is enough to leave it out, and the first in
  // this order is named.
  const char* missing =
      !api_.sha_io_create            ? "sha_io_create"
      : !api_.sha_io_get_new         ? "sha_io_get_new"
      : !api_.sha_io_get_cancel      ? "sha_io_get_cancel"
      : !api_.sha_io_get_jj          ? "sha_io_get_jj"
      : !api_.sha_io_get_power       ? "sha_io_get_power"
      : !api_.sha_get_io_power_ratio ? "sha_get_io_power_ratio"
      : !api_.sha_get_ch_power_ratio ? "sha_get_ch_power_ratio"
                                     : nullptr;
  // The option wins over an absent export. Its leading dash makes RenderText say "not watched"
  // instead of "unavailable".
  if (!options_.flow) missing = "--no-flow";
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
  // Bounds the index to 100 items. The totals shown keep the library's own count, and at most two
  // items of each kind are listed as samples.
  auto count = [](int32_t n) { return std::min(std::max(n, 0), 100); };
  if (news) {
    v->flow.news = news->item_cnt;
    for (int i = 0; i < count(news->item_cnt) && i < 2; ++i) {
      // The braces follow FlowItem's field order: kind, time, price, qty, to_price.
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
  // The structure carries the request as well as the result, so the quantity and level count are
  // set after the clearing and before the call.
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

// Queries the library while it runs, so it must be called while the library is loaded and shows
// the state at that moment. It does not set fault or truth_fault.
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
    // Filled in place; the pointer holds because Fill does not touch the list of instruments.
    Fill(&in, &r.instruments.back());
  }
  r.has_truth = has_truth_;
  // True when the export exists, even if it located no order; it decides whether the renderers
  // show that estimator's rows.
  r.has_queue_estimate = api_.sha_get_queue_estimate != nullptr;
  acc_.ForEach([&r](const OrderAccuracy& a) { r.orders.push_back(a); });
  // Sorting by code and then order number fixes the output order, and with it which orders make
  // the text form's short list.
  std::sort(r.orders.begin(), r.orders.end(),
            [](const OrderAccuracy& a, const OrderAccuracy& b) {
              return a.code != b.code ? a.code < b.code : a.ord_no < b.ord_no;
            });
  r.overall = overall_;
  for (int c = 0; c < kSampleClasses; ++c) r.classes[c] = classes_[c];
  return r;
}

}  // namespace sharep
