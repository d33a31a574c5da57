/*
 * Turns a Report into plain text for a reader or JSON for a program, and keeps the accuracy counts
 * that both print. The two renderers walk the report in much the same order, from the run's header
 * through the instruments to the accuracy tables, and append to one string without changing the
 * report. The has_ and unavailable fields steer them: a part that was not obtained is left out or
 * marked instead of shown as a zero. The Add methods only count and sum. Means and shares are
 * worked out at rendering, so samples may be added until then.
 */
#include "replay/Report.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace sharep {
namespace {

// The attribute lets the compiler check the arguments against the format: argument 1 is the
// format, the variable ones start at 2. It sits on a separate declaration because GCC does not
// accept it on a definition.
std::string Fmt(const char* f, ...) __attribute__((format(printf, 1, 2)));
std::string Fmt(const char* f, ...) {
  // One call yields at most 511 characters; vsnprintf cuts the rest and still ends the string.
  // Text of open length is better appended with +, as the fault lines are.
  char buf[512];
  va_list ap;
  va_start(ap, f);
  std::vsnprintf(buf, sizeof buf, f, ap);
  va_end(ap);
  return buf;
}

std::string Side(int side) { return side > 0 ? "ask" : "bid"; }

std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      out += Fmt("\\u%04x", c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Three decimals, so 2.5 gives 2.500. The Accuracy means and shares return 0 on an empty count,
// which keeps a division by zero, and with it a nan that JSON cannot hold, out of here.
std::string Num(double v) { return Fmt("%.3f", v); }

// Mae() is 0 both for a perfect estimator and for one that located nothing; the dash tells the two
// apart.
std::string MaeText(const Accuracy& a) {
  return a.located ? Fmt("%.1f", a.Mae()) : std::string("-");
}

// The column widths belong with the heading line in RenderText, so change both together. Bias
// carries its sign: plus means the estimates lie above the truth on average. The c_str() pointers
// stay valid because their temporaries live until the whole return expression is done.
std::string AccuracyText(const char* name, const Accuracy& a) {
  return Fmt("  %-14s %8llu %9.1f%% %10s %9s %10.1f%% %9s\n", name,
             static_cast<unsigned long long>(a.samples), 100 * a.LocatedShare(),
             a.located ? Fmt("%.2f", a.Mae()).c_str() : "-",
             a.located ? Fmt("%+.2f", a.Bias()).c_str() : "-",
             100 * a.WithinShare(),
             a.ranged ? Fmt("%.1f%%", 100 * a.InRangeShare()).c_str() : "-");
}

// Limits the per-order list of the text form only; the JSON form writes every order.
constexpr size_t kOrdersShown = 20;

// The estimators' rows of one table.
std::string TableText(const OrderAccuracy& a, bool estimate) {
  std::string o = AccuracyText("engine", a.engine);
  o += AccuracyText("risk-averse", a.risk_averse);
  o += AccuracyText("probabilistic", a.probabilistic);
  // The flag is the report's, not the table's, so the overall table and those of the classes have
  // the same rows.
  if (estimate) o += AccuracyText("estimate", a.estimate);
  return o;
}

// Shares are fractions from 0 to 1 here, while the text form multiplies them by 100. With located
// at 0, mae and bias read 0.000, so a consumer has to look at located first. An estimator that
// gives no range has null for in_range.
std::string AccuracyJson(const Accuracy& a) {
  return Fmt(
      "{\"samples\":%llu,\"located\":%llu,\"mae\":%s,\"bias\":%s,"
      "\"within_10pct\":%s,\"in_range\":%s}",
      static_cast<unsigned long long>(a.samples),
      static_cast<unsigned long long>(a.located), Num(a.Mae()).c_str(),
      Num(a.Bias()).c_str(), Num(a.WithinShare()).c_str(),
      a.ranged ? Num(a.InRangeShare()).c_str() : "null");
}

}  // namespace

// A sample that was not located counts in samples and nowhere else, so it lowers the shares but
// leaves the mean errors alone. With 10 samples, 8 located and 6 within, WithinShare is 60%, while
// Mae divides by 8.
void Accuracy::Add(bool ok, double estimate, double truth) {
  ++samples;
  if (!ok) return;
  ++located;
  double err = estimate - truth;
  abs_error += std::fabs(err);
  signed_error += err;
  // The tolerance follows the truth: at 200 an estimate of 220 still counts and 221 does not. At a
  // truth of 0 practically only 0 counts. The tiny addend absorbs rounding at the edge.
  if (std::fabs(err) <= 0.1 * truth + 1e-9) ++within;
}

void Accuracy::Add(bool ok, double estimate, double low, double high,
                   double truth) {
  // Set even when the sample is not located, so an estimator with a range shows 0.0% and not a
  // dash if it never finds an order. The call below counts the sample; calling both overloads for
  // one sample would count it twice.
  ranged = true;
  Add(ok, estimate, truth);
  if (ok && low <= truth && truth <= high) ++in_range;
}

// max_entries limits the queue entries printed for each price level, not the levels themselves.
std::string RenderText(const Report& r, size_t max_entries) {
  std::string o;
  o += Fmt("sha replay of %s, %s: %llu records, %llu packets\n",
           r.source.c_str(), r.when.c_str(),
           static_cast<unsigned long long>(r.records),
           static_cast<unsigned long long>(r.packets));
  if (!r.fault.empty()) o += "capture fault, replay stopped: " + r.fault + "\n";
  if (!r.truth_fault.empty()) o += r.truth_fault + "\n";
  if (!r.missing.empty()) {
    o += "exports missing from the library:";
    for (const auto& m : r.missing) o += " " + m;
    o += "\n";
  }
  for (const auto& s : r.skipped) {
    o += Fmt("  %llu calls skipped for want of %s\n",
             static_cast<unsigned long long>(s.second), s.first.c_str());
  }
  for (const InstrumentView& in : r.instruments) {
    o += Fmt("\n== %d %s", in.code, in.market.c_str());
    // Without a module the remaining fields hold only their defaults, so the heading line is
    // closed and the instrument ends here.
    if (!in.has_module) {
      o += ": no module in the library\n";
      continue;
    }
    // The six digits keep a leading zero: 91500 is printed as 091500.
    o += Fmt("  time %06d  last %d  volume %d\n", in.time, in.price, in.vol);
    o += "  book (queue head first; L lump, *N own order N):\n";
    for (const LevelView& lv : in.levels) {
      o += Fmt("    %s %9d shown %8d model %8d %4d |", Side(lv.side).c_str(),
               lv.price, lv.shown, lv.total, lv.count);
      size_t n = 0;
      for (const EntryView& e : lv.entries) {
        // The count is compared before it is raised, so exactly max_entries are printed. With 12
        // entries and a limit of 8, eight appear and then "+4". The subtraction cannot wrap, since
        // this branch is reached only when there are more entries than the limit.
        if (n++ == max_entries) {
          o += Fmt(" ... +%zu", lv.entries.size() - max_entries);
          break;
        }
        o += Fmt(" %d", e.qty);
        if (e.lump) o += "L";
        if (e.own > 0) o += Fmt("*%d", e.own);
        // A negative number is a link to an own order that could not be resolved, so the mark is
        // kept without a number.
        if (e.own < 0) o += "*?";
      }
      o += "\n";
    }
    if (!in.own.empty()) o += "  own orders:\n";
    for (const OwnView& ov : in.own) {
      o += Fmt("    ord %d %s %d rem %d %s (from %06d)", ov.ord_no,
               Side(ov.side).c_str(), ov.price, ov.remaining,
               ov.position.c_str(), ov.seq_time);
      if (ov.has_ahead) {
        o += Fmt(": ahead %d qty in %d orders", ov.qty_ahead, ov.orders_ahead);
      } else {
        // Said outright, because an order with 0 ahead is at the front, which is a different
        // answer.
        o += ": ahead unknown";
      }
      if (ov.has_truth) {
        o += Fmt("; truth %lld in %d", static_cast<long long>(ov.truth_qty),
                 ov.truth_orders);
      }
      if (ov.has_estimates) {
        o += Fmt("; risk-averse %.0f, probabilistic %.0f", ov.risk_averse,
                 ov.probabilistic);
      }
      if (ov.has_queue_estimate) {
        o += Fmt("; estimate %.0f [%.0f, %.0f]", ov.estimate, ov.estimate_low,
                 ov.estimate_high);
      }
      o += "\n";
    }
    if (!in.power.unavailable.empty()) {
      o += "  power: unavailable (" + in.power.unavailable + " missing)\n";
    } else {
      o +=
          Fmt("  power (filter %d): ask %d bid %d, bid share %d; largest "
              "useful filter %d\n",
              in.power.filter, in.power.ask, in.power.bid, in.power.ratio,
              in.power.max_filter);
    }
    if (!in.flow.unavailable.empty()) {
      // The reason is either the name of an export or an option that starts with a dash, such as
      // the "--no-flow" set by Replayer::Fill; the first character decides the wording. Indexing
      // it is valid because the string is known not to be empty.
      o += "  flow: " +
           (in.flow.unavailable[0] == '-'
                ? std::string("not watched (") + in.flow.unavailable + ")\n"
                : "unavailable (" + in.flow.unavailable + " missing)\n");
    } else {
      o += Fmt(
          "  flow (filter %d): %d new, %d cancelled, %d amended; large "
          "flow ask %d bid %d, bid share %d; buyer share of executions %d\n",
          in.flow.filter, in.flow.news, in.flow.cancels, in.flow.amends,
          in.flow.ask_sum, in.flow.bid_sum, in.flow.io_ratio, in.flow.ch_ratio);
      for (const FlowItem& f : in.flow.latest) {
        o += Fmt("    %06d %-6s %d at %d", f.time, f.kind.c_str(), f.qty,
                 f.price);
        // Only amendments carry a second price; Fill leaves it 0 for the other kinds. The
        // comparison depends on the exact word Fill stores.
        if (f.kind == "amend") o += Fmt(" to %d", f.to_price);
        o += "\n";
      }
    }
  }
  if (r.has_truth) {
    o += "\n== quantity ahead against the ground truth\n";
    o += "  estimator       samples   located        MAE      bias  within 10%"
         "  in range\n";
    o += TableText(r.overall, r.has_queue_estimate);
    o += "  by level class:\n";
    for (int c = 0; c < kSampleClasses; ++c) {
      o += Fmt("  %s\n", SampleClassHeading(c));
      o += TableText(r.classes[c], r.has_queue_estimate);
    }
    // The heading names the fourth estimator under the same flag that adds its column below, so
    // the two stay in step.
    o += r.has_queue_estimate
             ? "  per order (MAE / within 10%: engine, risk-averse, "
               "probabilistic, estimate):\n"
             : "  per order (MAE / within 10%: engine, risk-averse, "
               "probabilistic):\n";
    size_t shown = 0;
    for (const OrderAccuracy& a : r.orders) {
      // Works like the entry limit above: with 25 orders, 20 lines are printed and then "5 more".
      if (shown++ == kOrdersShown) {
        o += Fmt("    ... %zu more orders (all of them with --json)\n",
                 r.orders.size() - kOrdersShown);
        break;
      }
      // The sample count of the line is the engine's; the other estimators' own counts are not
      // printed here.
      o += Fmt(
          "    %d ord %d: %llu samples, %s / %.0f%%, %s / %.0f%%, "
          "%s / %.0f%%",
          a.code, a.ord_no, static_cast<unsigned long long>(a.engine.samples),
          MaeText(a.engine).c_str(), 100 * a.engine.WithinShare(),
          MaeText(a.risk_averse).c_str(), 100 * a.risk_averse.WithinShare(),
          MaeText(a.probabilistic).c_str(),
          100 * a.probabilistic.WithinShare());
      if (r.has_queue_estimate) {
        o += Fmt(", %s / %.0f%%", MaeText(a.estimate).c_str(),
                 100 * a.estimate.WithinShare());
      }
      o += "\n";
    }
  }
  return o;
}

// Writes one object on a single line, ended by a newline. Unlike the text form it has no limit on
// entries or orders.
std::string RenderJson(const Report& r) {
  std::string o = "{";
  o += "\"source\":" + Quote(r.source) + ",\"when\":" + Quote(r.when);
  o += Fmt(",\"records\":%llu,\"packets\":%llu",
           static_cast<unsigned long long>(r.records),
           static_cast<unsigned long long>(r.packets));
  o += ",\"fault\":" + (r.fault.empty() ? std::string("null") : Quote(r.fault));
  o += ",\"truth_fault\":" +
       (r.truth_fault.empty() ? std::string("null") : Quote(r.truth_fault));
  o += ",\"missing_exports\":[";
  for (size_t i = 0; i < r.missing.size(); ++i) {
    // The comma goes before each element except the first, so an empty list needs no special case.
    // The other lists below do the same.
    o += (i ? "," : "") + Quote(r.missing[i]);
  }
  o += "],\"skipped_calls\":{";
  for (size_t i = 0; i < r.skipped.size(); ++i) {
    o += (i ? "," : "") + Quote(r.skipped[i].first) +
         Fmt(":%llu", static_cast<unsigned long long>(r.skipped[i].second));
  }
  o += "},\"instruments\":[";
  for (size_t k = 0; k < r.instruments.size(); ++k) {
    const InstrumentView& in = r.instruments[k];
    o += k ? "," : "";
    // An instrument without a module still gets every key, with zeros, empty lists and shares of
    // -1, so "module" must be read before the rest.
    o += Fmt("{\"code\":%d,\"market\":%s,\"module\":%s", in.code,
             Quote(in.market).c_str(), in.has_module ? "true" : "false");
    o += Fmt(",\"time\":%d,\"price\":%d,\"volume\":%d,\"levels\":[", in.time,
             in.price, in.vol);
    for (size_t i = 0; i < in.levels.size(); ++i) {
      const LevelView& lv = in.levels[i];
      o += i ? "," : "";
      o +=
          Fmt("{\"side\":%s,\"price\":%d,\"shown\":%d,\"model\":%d,"
              "\"entries\":[",
              Quote(Side(lv.side)).c_str(), lv.price, lv.shown, lv.total);
      for (size_t j = 0; j < lv.entries.size(); ++j) {
        const EntryView& e = lv.entries[j];
        // "own" is passed on raw: 0 for no link, -1 for an unresolved one.
        o += Fmt("%s{\"qty\":%d,\"time\":%d,\"lump\":%s,\"own\":%d}",
                 j ? "," : "", e.qty, e.time, e.lump ? "true" : "false", e.own);
      }
      o += "]}";
    }
    o += "],\"own_orders\":[";
    for (size_t i = 0; i < in.own.size(); ++i) {
      const OwnView& ov = in.own[i];
      o += i ? "," : "";
      o +=
          Fmt("{\"ord_no\":%d,\"side\":%s,\"price\":%d,\"remaining\":%d,"
              "\"position\":%s,\"seq_time\":%d",
              ov.ord_no, Quote(Side(ov.side)).c_str(), ov.price, ov.remaining,
              Quote(ov.position).c_str(), ov.seq_time);
      // From here on a value that is not known has no key at all, so the -1 defaults of qty_ahead
      // and orders_ahead never stand in for an answer.
      if (ov.has_ahead) {
        o += Fmt(",\"qty_ahead\":%d,\"orders_ahead\":%d", ov.qty_ahead,
                 ov.orders_ahead);
      }
      if (ov.has_truth) {
        o += Fmt(",\"truth_qty_ahead\":%lld,\"truth_orders_ahead\":%d",
                 static_cast<long long>(ov.truth_qty), ov.truth_orders);
      }
      if (ov.has_estimates) {
        o += ",\"risk_averse\":" + Num(ov.risk_averse) +
             ",\"probabilistic\":" + Num(ov.probabilistic);
      }
      if (ov.has_queue_estimate) {
        o += ",\"estimate\":" + Num(ov.estimate) +
             ",\"estimate_low\":" + Num(ov.estimate_low) +
             ",\"estimate_high\":" + Num(ov.estimate_high);
      }
      o += "}";
    }
    o += "],\"power\":";
    if (!in.power.unavailable.empty()) {
      o += "{\"unavailable\":" + Quote(in.power.unavailable) + "}";
    } else {
      o +=
          Fmt("{\"filter\":%d,\"ask\":%d,\"bid\":%d,\"bid_share\":%d,"
              "\"max_filter\":%d}",
              in.power.filter, in.power.ask, in.power.bid, in.power.ratio,
              in.power.max_filter);
    }
    o += ",\"flow\":";
    if (!in.flow.unavailable.empty()) {
      o += "{\"unavailable\":" + Quote(in.flow.unavailable) + "}";
    } else {
      o += Fmt(
          "{\"filter\":%d,\"new\":%d,\"cancelled\":%d,\"amended\":%d,"
          "\"ask_sum\":%d,\"bid_sum\":%d,\"bid_share\":%d,"
          "\"buyer_share\":%d}",
          in.flow.filter, in.flow.news, in.flow.cancels, in.flow.amends,
          in.flow.ask_sum, in.flow.bid_sum, in.flow.io_ratio, in.flow.ch_ratio);
    }
    o += "}";
  }
  o += "]";
  if (r.has_truth) {
    o += ",\"accuracy\":{\"engine\":" + AccuracyJson(r.overall.engine) +
         ",\"risk_averse\":" + AccuracyJson(r.overall.risk_averse) +
         ",\"probabilistic\":" + AccuracyJson(r.overall.probabilistic);
    if (r.has_queue_estimate)
      o += ",\"estimate\":" + AccuracyJson(r.overall.estimate);
    o += ",\"by_class\":{";
    for (int c = 0; c < kSampleClasses; ++c) {
      const OrderAccuracy& a = r.classes[c];
      // The class key goes between the quotes without passing through Quote, so it must hold no
      // character that JSON would need escaped.
      o += Fmt("%s\"%s\":{\"engine\":", c ? "," : "", SampleClassKey(c)) +
           AccuracyJson(a.engine) +
           ",\"risk_averse\":" + AccuracyJson(a.risk_averse) +
           ",\"probabilistic\":" + AccuracyJson(a.probabilistic);
      if (r.has_queue_estimate)
        o += ",\"estimate\":" + AccuracyJson(a.estimate);
      o += "}";
    }
    o += "},\"orders\":[";
    for (size_t i = 0; i < r.orders.size(); ++i) {
      const OrderAccuracy& a = r.orders[i];
      o += Fmt("%s{\"code\":%d,\"ord_no\":%d,\"engine\":", i ? "," : "", a.code,
               a.ord_no) +
           AccuracyJson(a.engine) +
           ",\"risk_averse\":" + AccuracyJson(a.risk_averse) +
           ",\"probabilistic\":" + AccuracyJson(a.probabilistic);
      if (r.has_queue_estimate)
        o += ",\"estimate\":" + AccuracyJson(a.estimate);
      o += "}";
    }
    o += "]}";
  }
  return o + "}\n";
}

}  // namespace sharep
