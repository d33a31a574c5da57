// The first-quote times of the timing lists: after every quote packet,
// exactly the records a walk of the lists would stamp carry the packet's
// time, whatever mix of sent orders, acceptances, matched acceptances,
// zero quantities and changes made behind the engine's back came before.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/SelfCheck.h"
#include "ownorders/OrderRecords.h"
#include "support/OwnOrderWorld.h"
#include "support/Packets.h"

using namespace shatest::own;
namespace text = sha::text;

namespace {

constexpr int kCodes[] = {kCode, kOtherCode, 10999900};

std::vector<int> Times(const TzList& list) {
  std::vector<int> out;
  for (int i = 0; i < list.Count; ++i) {
    auto* rec = static_cast<const SHA_MICHE_INFO*>(list.GetItem(i));
    out.push_back(rec == nullptr ? -1 : rec->inspect_time);
  }
  return out;
}

// What a quote of code at time does to one list, computed by walking it.
std::vector<int> Stamped(const TzList& list, int code, int time,
                         bool need_qty) {
  std::vector<int> out = Times(list);
  for (int i = 0; i < list.Count; ++i) {
    auto* rec = static_cast<const SHA_MICHE_INFO*>(list.GetItem(i));
    if (rec != nullptr && rec->code == code && rec->inspect_time == 0 &&
        (!need_qty || rec->order_qty > 0))
      out[i] = time;
  }
  return out;
}

TEST(WaitingForFirstQuote, QuotesStampWhatAWalkOfTheListsWould) {
  ResetEngine();
  TShaEngine& e = TheEngine();
  for (int code : kCodes) sha_create(code, nullptr);
  std::mt19937 rng(5);
  SHA_MICHE_INFO stray{};
  // The stray record is no live order: the sanitizer build's own checks of
  // the lists would stop the test at its next call.
  const sha::core::SelfCheckPause pause;
  int next_no = 1;
  for (int step = 0; step < 4000 && !HasFailure(); ++step) {
    const int code = kCodes[rng() % 3];
    const int r = static_cast<int>(rng() % 100);
    if (r < 30) {
      // A quote, now and then stamped 0, which leaves records waiting.
      const int time = rng() % 10 == 0 ? 0 : 90000 + step;
      const std::vector<int> sent =
          Stamped(*sha::core::SentList(e), code, time, false);
      const std::vector<int> accepted =
          Stamped(*sha::core::AcceptedList(e), code, time, true);
      shatest::Side asks = {{5010, 100 + step % 7}};
      shatest::Side bids = {{5000, 100}};
      _sha_hoga_packet p = shatest::Quote(code, time, asks, bids, 0);
      sha_set_hoga(&p);
      ASSERT_EQ(Times(*sha::core::SentList(e)), sent) << "step " << step;
      ASSERT_EQ(Times(*sha::core::AcceptedList(e)), accepted)
          << "step " << step;
    } else if (r < 60) {
      SHA_REAL_INFO ev = Accept(next_no++, 5000, 10 * (rng() % 3), 90000,
                                kAcctA, code);
      ev.org_ord_no = -1;
      sha_set_order(&ev);
      if (rng() % 4 != 0) sha_set_jubsu(&ev);
    } else if (r < 80 && next_no > 1) {
      // The acceptance's own event takes its record out of the list.
      const int no = 1 + static_cast<int>(rng() % (next_no - 1));
      SHA_REAL_INFO ev = Accept(no, 5000, 10, 90000, kAcctA, code);
      e.UpdateJubsuByRealData(&ev);
    } else if (r < 83) {
      // Behind the engine's back: a slot swapped for another.
      if (sha::core::AcceptedList(e)->Count > 0) {
        auto* gone = static_cast<SHA_MICHE_INFO*>(
            sha::core::AcceptedList(e)->GetItem(0));
        sha::core::AcceptedList(e)->Delete(0);
        if (gone != &stray) sha::own::FreeRecord(gone);
      }
      stray.code = code;
      stray.order_qty = 10;
      stray.inspect_time = 0;
      sha::core::AcceptedList(e)->Add(&stray);
    } else if (r < 84) {
      for (int i = sha::core::AcceptedList(e)->Count - 1; i >= 0; --i)
        if (sha::core::AcceptedList(e)->GetItem(i) == &stray)
          sha::core::AcceptedList(e)->Delete(i);
      e.ClearList(sha::core::SentList(e));
    }
  }
  for (int i = sha::core::AcceptedList(e)->Count - 1; i >= 0; --i)
    if (sha::core::AcceptedList(e)->GetItem(i) == &stray)
      sha::core::AcceptedList(e)->Delete(i);
  ResetEngine();
}

}  // namespace
