// A simulated session fed through the exports as a host feeds it, own
// orders included: at the end the open-order registry holds exactly the
// orders the host's events leave open, however the fills fell within a
// second, and each acceptance has taken its sent order with it.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "formats/CaptureIo.h"
#include "sha.h"
#include "sha_gubun.h"
#include "sim/Simulator.h"
#include "support/EngineInvariants.h"
#include "support/OwnOrderWorld.h"

namespace {

using shacap::Kind;

// Copies the event out of the raw payload, which has no alignment guarantee for the struct. The
// payload must hold at least sizeof e bytes.
SHA_REAL_INFO EventOf(const shacap::Record& r) {
  SHA_REAL_INFO e;
  std::memcpy(&e, r.payload.data(), sizeof e);
  return e;
}

bool Is(const SHA_REAL_INFO& e, const char* gubun) {
  return std::strcmp(e.gubun, gubun) == 0;
}

// The host's view of its open orders, from the events alone: number to
// what is left.
class OpenOrders {
 public:
  // Follows an order through acceptance, fills and confirmations. Fills and confirmations for a
  // number that is not open are passed over.
  void Apply(const SHA_REAL_INFO& e) {
    if (Is(e, SHA_GUBUN_JUBSU)) left_[e.ord_no] = e.order_qty;
    if (Is(e, SHA_GUBUN_CHEGYUL)) {
      auto at = left_.find(e.ord_no);
      if (at == left_.end()) return;
      at->second -= e.che_qty;
      // A first fill finds the 0 that operator[] has just inserted, so it is not counted unless
      // its own time is 0. Counting starts with the second fill at an equal time.
      if (last_fill_[e.ord_no] == e.rcv_time) ++same_second_fills_;
      last_fill_[e.ord_no] = e.rcv_time;
      if (at->second <= 0) left_.erase(at);
    }
    if (Is(e, SHA_GUBUN_HWAKIN)) {
      auto at = left_.find(e.org_ord_no);
      if (at == left_.end()) return;
      // Worked out before the erase, which makes the iterator invalid.
      const int rest = at->second - e.order_qty;
      left_.erase(at);
      // With 3 the old number goes and the new one opens with order_qty. With 4 the old number
      // stays for what was not cancelled: an order with 10 left and 4 cancelled is put back with
      // 6, and with all 10 cancelled it is gone.
      if (e.order_gubun == 3) left_[e.ord_no] = e.order_qty;
      if (e.order_gubun == 4 && rest > 0) left_[e.org_ord_no] = rest;
    }
  }
  const std::map<int, int>& left() const { return left_; }
  int same_second_fills() const { return same_second_fills_; }

 private:
  std::map<int, int> left_;
  std::map<int, int> last_fill_;
  int same_second_fills_ = 0;
};

struct Fed {
  OpenOrders host;
  std::map<int, int> registry;  // ord_no to che_remn_qty
  int sent = 0, accepted = 0;   // sha_set_order and sha_set_jubsu calls
};

// Runs the simulator into memory, reads the records back and makes the matching export call for
// each, in order. It works on the one shared engine and does not reset it, so the caller must do
// that first or orders of an earlier session would show up in the registry.
Fed Feed(const shasim::Config& c) {
  std::vector<uint8_t> bytes;
  shacap::Writer w(&bytes);
  shasim::Simulator(c).Run(&w, nullptr);
  shacap::Reader reader(bytes.data(), bytes.size());
  std::vector<shacap::Record> recs;
  EXPECT_TRUE(shacap::ReadAll(&reader, &recs)) << reader.error();
  Fed fed;
  for (const shacap::Record& r : recs) {
    const uint8_t* p = r.payload.data();
    switch (r.kind) {
      case Kind::kCreateByHandle: {
        int v[2];
        std::memcpy(v, p, sizeof v);
        sha_create_by_handle(v[0], v[1]);
        break;
      }
      case Kind::kHoga: {
        _sha_hoga_packet q;
        std::memcpy(&q, p, sizeof q);
        sha_set_hoga(&q);
        break;
      }
      case Kind::kSise: {
        _sha_sise_packet q;
        std::memcpy(&q, p, sizeof q);
        sha_set_sise(&q);
        break;
      }
      // Both kinds carry the same packet struct, so the record kind alone decides which export
      // gets it.
      case Kind::kFoHoga:
      case Kind::kFoSise: {
        _sha_fo_hoga_packet q;
        std::memcpy(&q, p, sizeof q);
        (r.kind == Kind::kFoHoga ? sha_set_fo_hoga : sha_set_fo_sise)(&q);
        break;
      }
      case Kind::kReal: {
        SHA_REAL_INFO e = EventOf(r);
        // The host's view takes in the event before the engine is handed a pointer to the same
        // copy.
        fed.host.Apply(e);
        sha_set_real(&e);
        break;
      }
      case Kind::kOrder: {
        SHA_REAL_INFO e = EventOf(r);
        sha_set_order(&e);
        ++fed.sent;
        break;
      }
      case Kind::kJubsu: {
        SHA_REAL_INFO e = EventOf(r);
        sha_set_jubsu(&e);
        ++fed.accepted;
        break;
      }
      default:
        break;
    }
  }
  // Read once, after the last record, so it is the final state that gets compared and not the
  // steps towards it.
  const TzList& open = *sha::core::OpenList(TheEngine());
  for (int i = 0; i < open.Count; ++i) {
    const auto* rec = static_cast<const SHA_MICHE_INFO*>(open.GetItem(i));
    fed.registry[rec->ord_no] = rec->che_remn_qty;
  }
  return fed;
}

struct SessionCase {
  double split_fills;
  bool host_order_calls;
};

// The three cases add one difficulty at a time: whole fills, then split fills, then split fills
// with the sent and accepted calls as well.
TEST(SimOwnOrders, TheRegistryEndsWithTheOrdersTheHostHasOpen) {
  for (const SessionCase& k :
       {SessionCase{0, false}, SessionCase{0.5, false}, SessionCase{0.5, true}}) {
    SCOPED_TRACE("split fills " + std::to_string(k.split_fills) +
                 (k.host_order_calls ? ", orders sent and accepted" : ""));
    shasim::Config c;
    c.seed = 41;
    c.stocks = 3;
    c.futures = 1;
    c.seconds = 1800;
    c.own_rate = 0.1;
    c.own_split_fills = k.split_fills;
    c.host_order_calls = k.host_order_calls;
    shatest::own::ResetEngine();
    const Fed fed = Feed(c);
    if (k.split_fills > 0) {
      // Shows that the session really has several fills of one order within a second, the case the
      // split is there to produce.
      EXPECT_GT(fed.host.same_second_fills(), 50);
    }
    // Compares whole maps, so a missing order, an extra one or a wrong remainder each fail.
    EXPECT_EQ(fed.registry, fed.host.left());
    // Only the orders the exchange refused wait for an acceptance.
    const TShaEngine& e = TheEngine();
    if (k.host_order_calls) {
      EXPECT_GT(fed.accepted, 500);
    }
    // With 600 sent and 580 accepted, 20 must still be waiting. In a session without these calls
    // both counts are 0 and both lists must be empty.
    EXPECT_EQ(sha::core::SentList(e)->Count, fed.sent - fed.accepted);
    EXPECT_EQ(sha::core::AcceptedList(e)->Count, fed.accepted);
    EXPECT_EQ(shatest::CheckEngine(), "");
    shatest::own::ResetEngine();
  }
}

}  // namespace
