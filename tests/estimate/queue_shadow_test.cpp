// The estimator's parts on their own: the cancellation law and its shapes,
// the size book, and one order's cloud of hypotheses fed short queue
// histories whose answer is known.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <vector>

#include "estimate/CancelLaw.h"
#include "estimate/QueueShadow.h"
#include "estimate/SizeBook.h"

namespace {

using namespace sha::est;

// Index of the grid shape with Kumaraswamy parameters (a, b).
int Shape(double a, double b) {
  const double as[] = {0.125, 0.25, 0.5, 1, 2, 4, 8};
  const double bs[] = {0.125, 0.25, 0.5, 1, 2, 4, 8, 16, 64};
  int i = 0, j = 0;
  while (as[i] != a) ++i;
  while (bs[j] != b) ++j;
  return i * sha::kLawShapesB + j;
}

TEST(LawShapes, EveryShapeRisesFromNoneToAll) {
  const LawShapes& s = LawShapes::Get();
  for (int g = 0; g < sha::kLawShapes; ++g) {
    EXPECT_EQ(s.F(g, 0), 0);
    EXPECT_EQ(s.F(g, 1), 1);
    double last = 0;
    for (int k = 1; k <= 20; ++k) {
      const double v = s.F(g, k / 20.0);
      EXPECT_GE(v, last) << g;
      last = v;
    }
    EXPECT_GT(s.Mean(g), 0);
    EXPECT_LT(s.Mean(g), 1);
  }
}

TEST(LawShapes, HeadUniformAndBackLieOnTheGrid) {
  const LawShapes& s = LawShapes::Get();
  const int uniform = Shape(1, 1), head = Shape(1, 64), back = Shape(8, 1);
  EXPECT_NEAR(s.F(uniform, 0.3), 0.3, 1e-6);
  EXPECT_NEAR(s.Mean(uniform), 0.5, 1e-3);
  EXPECT_GT(s.F(head, 0.1), 0.9);  // nearly all at the head
  EXPECT_LT(s.Mean(head), 0.05);
  EXPECT_LT(s.F(back, 0.8), 0.2);  // nearly all at the back
  EXPECT_GT(s.Mean(back), 0.85);
}

// Observations that one shape explains best pull the law to it.
TEST(CancelLaw, EvidenceMovesTheLawAndTheBackShare) {
  LawPrior prior;
  CancelLaw law;
  law.Refresh(prior);
  EXPECT_NEAR(law.BackShare(), 0.5, 0.1);
  const LawShapes& s = LawShapes::Get();
  const int head = Shape(1, 16);
  // A cancellation ahead of an order with 1 of 10 orders before it, again
  // and again: only head-heavy shapes make that likely.
  double like[sha::kLawShapes];
  for (int g = 0; g < sha::kLawShapes; ++g) like[g] = s.F(g, 0.1);
  for (int i = 0; i < 40; ++i) law.Observe(like);
  law.Refresh(prior);
  EXPECT_LT(law.BackShare(), 0.15);
  EXPECT_GT(law.F(0.1), 0.7);
  EXPECT_EQ(law.evidence(), 40);
  double post[sha::kLawShapes];
  law.Posterior(prior, post);
  double sum = 0;
  for (double v : post) sum += v;
  EXPECT_NEAR(sum, 1, 1e-9);
  EXPECT_LT(post[Shape(8, 1)], post[head]);
}

TEST(CancelLaw, LikelihoodThatVanishesEverywhereStartsOver) {
  LawPrior prior;
  CancelLaw law;
  double zero[sha::kLawShapes] = {};
  law.Observe(zero);
  law.Refresh(prior);
  EXPECT_NEAR(law.BackShare(), 0.5, 0.1);
  EXPECT_TRUE(std::isfinite(law.F(0.5)));
}

TEST(CancelLaw, PriorFollowsTheInstrumentsButKeepsEveryShape) {
  LawPrior prior;
  CancelLaw a, b, quiet;
  const LawShapes& s = LawShapes::Get();
  double back[sha::kLawShapes];
  for (int g = 0; g < sha::kLawShapes; ++g) back[g] = 1 - s.F(g, 0.9);
  for (int i = 0; i < 30; ++i) {
    a.Observe(back);
    b.Observe(back);
  }
  CancelLaw* laws[] = {&a, &b, &quiet, nullptr};
  const uint32_t v = prior.version;
  RefitPrior(&prior, laws, 4);
  EXPECT_EQ(prior.version, v + 1);
  // An instrument without evidence now starts from the market's law.
  quiet.Refresh(prior);
  EXPECT_GT(quiet.BackShare(), 0.7);
  for (double w : prior.w) EXPECT_GT(w, 0);
}

TEST(SizeBook, CountedSizesOutweighThePrior) {
  SizeBook book;
  EXPECT_EQ(book.Mean(), 0);
  for (int i = 0; i < 30; ++i) book.Add(100);
  for (int i = 0; i < 10; ++i) book.Add(37);
  EXPECT_NEAR(book.Mean(), (3000 + 370) / 40.0, 1e-9);
  EXPECT_GT(book.Pmf(100), 0.6);
  EXPECT_GT(book.Pmf(37), 0.2);
  EXPECT_LT(book.Pmf(41), 0.02);
  // A cut of 50 can come only from the orders of 100.
  EXPECT_NEAR(book.Cut(50), 30.0 / 99 / 40, 1e-9);
  EXPECT_EQ(book.Cut(100), 0);
  book.Add(0);  // not a size
  EXPECT_EQ(book.count(), 40);
}

TEST(SizeBook, FullBookForgetsTheRarestSize) {
  SizeBook book;
  for (int s = 1; s <= sha::kSizeBookSlots; ++s) book.Add(s * 10);
  for (int i = 0; i < 5; ++i) book.Add(20);
  book.Add(7);  // no slot left: one count-1 size gives way
  EXPECT_GT(book.Pmf(7), book.Pmf(13));
  EXPECT_GT(book.Pmf(20), 0.05);
}

TEST(SizeBook, SharesFollowTheirEvidenceWithBoundedMemory) {
  SizeBook book;
  for (int i = 0; i < 1000; ++i) book.LearnPartial(0.6);
  EXPECT_NEAR(book.partial(), 0.6, 0.01);
  for (int i = 0; i < 400; ++i) book.LearnPartial(0.1);
  EXPECT_LT(book.partial(), 0.2);  // it still moves after long agreement
  book.LearnUnseenAhead(1, 0);     // no weight, no change
  EXPECT_NEAR(book.unseen_ahead(), 0.15, 1e-12);
}

// One order's queue, fed as the engine feeds it.
class Shadow : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = NewScratch();
    ASSERT_NE(scratch_, nullptr);
    ctx_ = Context{&law_, &prior_, &sizes_, scratch_};
    for (int s : {70, 130, 90, 250, 40}) sizes_.Add(s);
  }
  void TearDown() override { FreeScratch(scratch_); }
  // Places the order behind entries (head first) summing to `ahead`.
  void Place(std::vector<int32_t> entries, bool lump = false) {
    int64_t ahead = 0;
    for (int32_t q : entries) ahead += q;
    others_ = ahead;
    sh_.Place(ahead, entries.data(), static_cast<int>(entries.size()), lump,
              sizes_.Mean());
  }
  void Show(int64_t delta) {
    others_ += delta;
    sh_.Quote(others_, ctx_);
  }
  void ExpectAhead(double median) { EXPECT_NEAR(sh_.Median(), median, 1e-9); }

  LawPrior prior_;
  CancelLaw law_;
  SizeBook sizes_;
  Scratch* scratch_ = nullptr;
  Context ctx_;
  QueueShadow sh_;
  int64_t others_ = 0;
};

TEST_F(Shadow, PlacedOrderStandsBehindEverythingShown) {
  Place({120, 80, 50});
  EXPECT_TRUE(sh_.placed());
  ExpectAhead(250);
  double lo, hi;
  sh_.Range(&lo, &hi);
  EXPECT_EQ(lo, 250);
  EXPECT_EQ(hi, 250);
  EXPECT_NEAR(sh_.OrdersAhead(), 3, 1e-9);
}

TEST_F(Shadow, ArrivalsJoinBehindAndTheirExactCancellationLeavesAheadAlone) {
  Place({120, 80, 50});
  Show(+333);  // a size no order ahead has
  ExpectAhead(250);
  Show(-333);
  ExpectAhead(250);
}

TEST_F(Shadow, CancellationOfAKnownOrderAheadComesOffAhead) {
  Place({120, 80, 50});
  Show(+400);
  Show(-80);  // only the order of 80 ahead has that size
  ExpectAhead(170);
  EXPECT_NEAR(sh_.OrdersAhead(), 2, 1e-9);
}

TEST_F(Shadow, EqualOrdersOnBothSidesLeaveOneAtATime) {
  // Five orders of 100, three ahead and two behind, at adjoining ranks:
  // a cancellation of 100 takes at most one known order ahead, and takes
  // its quantity with it (an order no entry shows may take the quantity
  // alone), so no hypothesis ever holds more than 100 per known order.
  Place({100, 100, 100});
  Show(+100);
  Show(+100);
  for (int i = 0; i < 4; ++i) {
    Show(-100);
    EXPECT_LE(sh_.Mean(), 100 * sh_.OrdersAhead() + 1e-9) << i;
    EXPECT_LE(sh_.Median(), 300 - 100 * std::max(0, i - 1)) << i;
  }
}

// Another own order ahead leaves by its own events only: a decrease of its
// size is some other order's, here the one behind.
TEST_F(Shadow, OwnOrderAheadIsNeverTakenForACancellation) {
  const int32_t entries[] = {200, 60};
  const bool own[] = {true, false};
  sh_.Place(260, entries, 2, false, sizes_.Mean(), own);
  others_ = 260;
  Show(+333);
  Show(-200);  // as large as the own order ahead, which did not leave
  double lo, hi;
  sh_.Range(&lo, &hi);
  EXPECT_EQ(lo, 260) << "nothing may have left from ahead but unseen orders";
  EXPECT_GE(sh_.Mean(), 200);
}

// A trade that partly executes the first known order ahead leaves it
// queued with what is left, and a cancellation of exactly that is matched
// to it, as an order ahead.
TEST_F(Shadow, PartlyExecutedOrderAheadMatchesByWhatIsLeft) {
  Place({120, 80});
  Show(+333);
  sh_.Trade(50);
  others_ -= 50;
  Show(0);  // not reached
  ExpectAhead(150);
  Show(-70);  // the rest of the first order; nothing behind is of 70
  ExpectAhead(80);
  EXPECT_NEAR(sh_.OrdersAhead(), 1, 0.1) << "the first order, nearly always";
}

// Placed inside a lump: spread evenly over it, the lump behind it as
// uncertain as the lump ahead; a trade that does not reach it rules out
// the places it would have reached.
TEST_F(Shadow, OrderInsideALumpIsSpreadOverItUntilTradesTellMore) {
  sh_.PlaceInLump(0, 320, 320, 80);
  others_ = 320;
  EXPECT_TRUE(sh_.in_lump());
  ExpectAhead(160);
  double lo, hi;
  sh_.Range(&lo, &hi);
  EXPECT_NEAR(lo, 35, 1);
  EXPECT_NEAR(hi, 285, 1);
  sh_.Trade(100);
  others_ -= 100;
  Show(0);  // not reached: at least 100 stood ahead
  sh_.Range(&lo, &hi);
  EXPECT_GE(lo, 0);
  EXPECT_LE(hi, 220);
  EXPECT_GT(sh_.Median(), 40) << "what is left stays spread, not at 0";
  EXPECT_TRUE(sh_.in_lump());
  // The second of two own orders of one lump stands in its back half.
  QueueShadow second;
  second.PlaceInLump(0, 300, 300, 80, 1, 2);
  EXPECT_GT(second.Median(), 150);
  second.Range(&lo, &hi);
  EXPECT_GT(lo, 50);
}

// Where arrivals are often cancelled at once (the instrument's echo), a
// decrease of exactly the size that just joined is that order leaving
// again; where they seldom are, the law of positions decides, and two
// equal orders ahead outweigh the one behind.
TEST_F(Shadow, OrderThatJustJoinedAndLeftAgainIsTheEcho) {
  struct Case {
    bool echoes;
    double median;
  } cases[] = {{true, 200}, {false, 100}};
  for (const Case& c : cases) {
    SizeBook sizes;
    for (int s : {100, 100, 100, 50}) sizes.Add(s);
    for (int i = 0; i < 300; ++i) sizes.LearnEcho(c.echoes);
    const Context ctx{&law_, &prior_, &sizes, scratch_};
    QueueShadow sh;
    const int32_t entries[] = {100, 100};
    sh.Place(200, entries, 2, false, sizes.Mean());
    sh.Quote(300, ctx);  // 100 joins behind
    sh.Quote(200, ctx);  // and 100 leaves
    EXPECT_EQ(sh.Median(), c.median) << (c.echoes ? "echoes" : "seldom");
  }
  // Counted at the change right after an arrival, and only then.
  SizeBook sizes;
  const double start = sizes.echo();
  const Context ctx{&law_, &prior_, &sizes, scratch_};
  QueueShadow sh;
  const int32_t entries[] = {100};
  sh.Place(100, entries, 1, false, sizes.Mean());
  sh.Quote(150, ctx);  // 50 joins
  sh.Quote(100, ctx);  // and leaves: an echo
  EXPECT_GT(sizes.echo(), start);
  const double after = sizes.echo();
  sh.Quote(70, ctx);   // a cancellation with no arrival before it
  EXPECT_EQ(sizes.echo(), after);
}

TEST_F(Shadow, NothingBehindLeavesOnlyAheadToCancel) {
  Place({300}, /*lump=*/true);
  Show(-17);  // no order behind at all
  ExpectAhead(283);
}

TEST_F(Shadow, TradesTakeFromTheHeadAndTheOwnFillEndsTheQueue) {
  Place({120, 80, 50});
  Show(+60);
  sh_.Trade(150);
  others_ -= 150;
  Show(0);  // no execution came: the order was not reached
  ExpectAhead(100);
  sh_.Trade(130);  // reaches the order: 100 ahead, 30 of its own
  sh_.Fill(30, 50, ctx_);
  ExpectAhead(0);
  EXPECT_EQ(law_.evidence(), 0) << "no cancellation to learn from";
}

TEST_F(Shadow, AFillRevealsHowMuchTheCancellationsTookAhead) {
  Place({120, 80, 50});
  Show(+90);
  Show(-40);  // ambiguous: ahead or behind
  const int before = law_.evidence();
  sh_.Trade(250);  // the order was reached after 210 ahead
  sh_.Fill(40, 100, ctx_);
  EXPECT_EQ(law_.evidence(), before + 1);
  ExpectAhead(0);
}

TEST_F(Shadow, TradeThatShouldHaveReachedTheOrderButDidNotRaisesAhead) {
  Place({100, 100, 100});
  Show(+100);
  Show(-100);  // ahead or behind: the cloud splits
  double lo, hi;
  sh_.Range(&lo, &hi);
  EXPECT_EQ(lo, 200);
  EXPECT_EQ(hi, 300);
  sh_.Trade(250);
  others_ -= 250;
  Show(0);  // no execution: more than 250 stood ahead, so 300 did
  ExpectAhead(50);
  sh_.Range(&lo, &hi);
  EXPECT_EQ(lo, 50);
}

TEST_F(Shadow, OwnOrderAheadCutIsKnownExactly) {
  Place({100, 200});
  sh_.OwnAheadCut(60);
  others_ -= 60;
  Show(0);
  ExpectAhead(240);
}

TEST_F(Shadow, AheadNeverExceedsWhatTheQuoteShows) {
  Place({100, 200});
  Show(-250);  // nothing behind: all from ahead
  ExpectAhead(50);
  Show(-200);  // more than the order's queue could lose: clipped
  EXPECT_GE(sh_.Median(), 0);
  EXPECT_LE(sh_.Median(), static_cast<double>(std::max<int64_t>(0, others_)));
}

TEST_F(Shadow, UnplacedShadowIgnoresEverything) {
  sh_.Trade(10);
  sh_.Quote(100, ctx_);
  sh_.Fill(5, 10, ctx_);
  EXPECT_FALSE(sh_.placed());
  EXPECT_EQ(sh_.Median(), 0);
}

// A queue whose cancellations strike by a known law, many orders long:
// the executions that end each round teach where they strike, and the
// cloud keeps the truth in its range.
struct Synthetic {
  explicit Synthetic(double back, uint64_t seed) : back_(back), x_(seed) {}
  double Uniform() {
    x_ ^= x_ << 13;
    x_ ^= x_ >> 7;
    x_ ^= x_ << 17;
    return static_cast<double>(x_ >> 11) * 0x1.0p-53;
  }
  int32_t Size() {
    const int32_t sizes[] = {10, 50, 100, 100, 500, 37, 73, 260, 410, 1000};
    return sizes[static_cast<int>(Uniform() * 10)];
  }
  // Position (from the head) of the order a cancellation strikes.
  size_t Strike(size_t n) {
    const double u = Uniform();
    const double x = back_ > 0.5 ? std::pow(u, (1 - back_) / back_)
                                 : 1 - std::pow(u, back_ / (1 - back_));
    return std::min(n - 1, static_cast<size_t>(x * n));
  }
  double back_;
  uint64_t x_;
};

double RunSynthetic(double back, double* learned, double* in_range) {
  LawPrior prior;
  CancelLaw law;
  SizeBook sizes;
  Scratch* scratch = NewScratch();
  Context ctx{&law, &prior, &sizes, scratch};
  Synthetic syn(back, 7);
  double err = 0;
  int samples = 0, covered = 0;
  for (int round = 0; round < 60; ++round) {
    std::deque<int32_t> q;  // the true queue, head first; -1 is the order
    for (int i = 0; i < 8; ++i) q.push_back(syn.Size());
    for (int32_t s : q) sizes.Add(s);
    std::vector<int32_t> entries(q.begin(), q.end());
    int64_t ahead = 0;
    for (int32_t s : q) ahead += s;
    QueueShadow sh;
    sh.Place(ahead, entries.data(), static_cast<int>(entries.size()), false,
             sizes.Mean());
    q.push_back(-1);
    int64_t others = ahead;
    for (int step = 0; step < 40; ++step) {
      if (syn.Uniform() < 0.5) {
        const int32_t s = syn.Size();
        q.push_back(s);
        others += s;
      } else if (q.size() > 1) {
        const size_t at = syn.Strike(q.size());
        if (q[at] < 0) continue;
        others -= q[at];
        q.erase(q.begin() + static_cast<long>(at));
      }
      sh.Quote(others, ctx);
      int64_t truth = 0;
      for (int32_t s : q) {
        if (s < 0) break;
        truth += s;
      }
      err += std::fabs(sh.Median() - static_cast<double>(truth));
      double lo, hi;
      sh.Range(&lo, &hi);
      covered += lo <= truth && truth <= hi;
      ++samples;
    }
    // Trades then reach the order: its execution shows what stood ahead.
    int64_t truth = 0;
    for (int32_t s : q) {
      if (s < 0) break;
      truth += s;
    }
    sh.Trade(truth + 5);
    sh.Fill(5, 10, ctx);
    CancelLaw* laws[] = {&law};
    RefitPrior(&prior, laws, 1);
  }
  law.Refresh(prior);
  *learned = law.BackShare();
  *in_range = static_cast<double>(covered) / samples;
  FreeScratch(scratch);
  return err / samples;
}

TEST(ShadowLearning, LearnsWhereCancellationsStrikeAndStaysClose) {
  double head_share, head_range, back_share, back_range;
  const double head_mae = RunSynthetic(0.1, &head_share, &head_range);
  const double back_mae = RunSynthetic(0.85, &back_share, &back_range);
  EXPECT_LT(head_share, 0.3);
  EXPECT_GT(back_share, 0.7);
  // Mean order size is 254: the estimate stays well within one order.
  EXPECT_LT(head_mae, 60);
  EXPECT_LT(back_mae, 60);
  EXPECT_GT(head_range, 0.8);
  EXPECT_GT(back_range, 0.8);
}

}  // namespace
