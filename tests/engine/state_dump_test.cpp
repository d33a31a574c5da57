#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "base/Link.h"
#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"
#include "sha.h"
#include "support/TempDir.h"

namespace {

// The readable form of every text, to compare with the decoded dump.
namespace readable {
#define SHA_TEXT(name, text, bytes) constexpr char name[] = text;
#include "base/LogTexts.def"
#undef SHA_TEXT
}  // namespace readable

constexpr int kCode = 12345678;
constexpr int kHandle = 77;
const std::string kDumpFile = "12345678.txt";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find('\n', start)) != std::string::npos;
       start = at + 1)
    lines.push_back(text.substr(start, at - start));
  lines.push_back(text.substr(start));
  return lines;
}

std::string Format(const char* fmt, int a, int b = 0) {
  char buf[256];
  std::snprintf(buf, sizeof buf, fmt, a, b);
  return buf;
}

std::string Slot(const std::string& label, int qty, int time) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "[ %s, %d, %06d ]\t", label.c_str(), qty,
                time);
  return buf;
}

// One level line as the dump should print it: every one of the 500 slots,
// labels[j] for slot j and `rest` for the slots beyond the list.
std::string LevelLine(const _sha_index& level,
                      const std::vector<std::string>& labels,
                      const std::string& rest) {
  std::string line = Format("[ %8d %3d ]\t", level.price, level.detail_cnt);
  for (int j = 0; j < 500; ++j) {
    const std::string& label =
        j < static_cast<int>(labels.size()) ? labels[j] : rest;
    line += Slot(label, level.detail[j].qty, level.detail[j].time);
  }
  return line;
}

struct Flow {
  std::string label;
  int qty;
};

std::string FlowLine(const SHA_IO_PRICE& at, const std::vector<Flow>& flows) {
  std::string line = Format("[%8d, %3d]\t", at.price, at.flow_cnt);
  for (const Flow& flow : flows) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "[%s, %d]\t", flow.label.c_str(), flow.qty);
    line += buf;
  }
  return line;
}

// The dump as text: the power header, one line per level, the flow header
// of `filter`, one line per flow price.
std::string Dump(const std::vector<std::string>& levels, int filter,
                 const std::vector<std::string>& flows) {
  std::string text = readable::kDumpPowerHeader;
  for (const std::string& line : levels) text += line + "\n";
  text += Format(readable::kDumpFlowHeader, filter);
  for (const std::string& line : flows) text += line + "\n";
  return text;
}

class StateDump : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = TheEngine().CreateSHAModule(kCode);
    ASSERT_NE(module_, nullptr);
  }

  void TearDown() override {
    TheEngine().DeleteSHAModule(kCode);
    for (SHA_MICHE_INFO* rec : orders_) {
      sha::link::FreeTrace(sha::link::Trace(rec));
      sha::link::FreeOrder(rec);
    }
  }

  _sha_index& Level(int i) { return module_->m_pIndex[i]; }

  static void Fill(_sha_index& level, int price, int side,
                   std::vector<std::pair<int, int>> entries_newest_first) {
    level.price = price;
    level.hoga_tp = side;
    level.detail_cnt = static_cast<int>(entries_newest_first.size());
    level.total_qty = 0;
    for (std::size_t j = 0; j < entries_newest_first.size(); ++j) {
      level.detail[j].qty = entries_newest_first[j].first;
      level.detail[j].time = entries_newest_first[j].second;
      level.total_qty += entries_newest_first[j].first;
    }
  }

  // Links an own order located as (track_state, pos_kind) to the entry.
  SHA_MICHE_INFO* LinkOrder(_sha_detail& entry, int track_state, int pos_kind) {
    SHA_MICHE_INFO* rec = sha::link::NewOrder();
    if (rec == nullptr) return nullptr;
    orders_.push_back(rec);
    SHA_TRACE_INFO* trace = sha::link::NewTrace();
    if (trace == nullptr) return nullptr;
    sha::link::SetTrace(rec, trace);
    trace->track_state = track_state;
    trace->pos_kind = pos_kind;
    sha::link::SetOrder(entry, rec);
    return rec;
  }

  static void SetFlow(SHA_IO_PRICE& at, int j, int io_tp, int qty) {
    at.flow[j].io_tp = io_tp;
    at.flow[j].time = 90000 + j;
    at.flow[j].qty = qty;
    at.flow[j].seq = j + 1;
  }

  std::string DecodedDump() {
    const std::string bytes = shatest::ReadFile(kDumpFile);
    const std::string text = shatest::Cp949ToUtf8(bytes);
    EXPECT_FALSE(bytes.empty());
    return text;
  }

  shatest::ScopedTempDir dir_;
  TStockHogaModule* module_ = nullptr;
  std::vector<SHA_MICHE_INFO*> orders_;
};

void ExpectLines(const std::string& got, const std::string& want) {
  const std::vector<std::string> got_lines = Lines(got);
  const std::vector<std::string> want_lines = Lines(want);
  for (std::size_t i = 0; i < want_lines.size() && i < got_lines.size(); ++i)
    EXPECT_EQ(got_lines[i], want_lines[i]) << "line " << i;
  EXPECT_EQ(got_lines.size(), want_lines.size());
}

// The headers as a reader sees them: a blank line, then the title bar.
TEST(StateDumpTexts, HeadersAreTitleBarsOfFixedWidth) {
  for (const std::string& header : {std::string(readable::kDumpPowerHeader),
                                    Format(readable::kDumpFlowHeader, 0)}) {
    ASSERT_GE(header.size(), 80u);
    EXPECT_EQ(header.substr(0, 6), "\n===[ ");
    EXPECT_EQ(header.substr(header.size() - 76),
              " ]" + std::string(73, '=') + "\n");
  }
  EXPECT_NE(Format(readable::kDumpFlowHeader, 0).find("(0) ]"),
            std::string::npos);
}

TEST_F(StateDump, QueuesPrintEverySlotWithItsLabel) {
  // An unanalysed level on top: no label has been chosen yet.
  Fill(Level(0), 10200, 0, {{10, 90300}});
  // Asks: the head is a lump that a trade has cut, so its quantity no longer
  // matches lump_qty; slot 2 was emptied by an execution and keeps its time.
  Fill(Level(1), 10100, 1, {{30, 90105}, {50, 90100}});
  Level(1).lump_flag = 1;
  Level(1).lump_qty = 80;
  Level(1).detail[2].time = 90050;
  // Bids: a captured, a presumed and a lost own order, and a lump head.
  Fill(Level(2), 10000, -1,
       {{40, 90102}, {25, 90101}, {70, 90101}, {15, 90010}, {200, 90000}});
  Level(2).lump_flag = 1;
  Level(2).lump_qty = 200;
  ASSERT_NE(LinkOrder(Level(2).detail[0], 1, 2), nullptr);
  ASSERT_NE(LinkOrder(Level(2).detail[2], 1, 1), nullptr);
  ASSERT_NE(LinkOrder(Level(2).detail[3], 0, 2), nullptr);
  // A side-0 level below carries the last bid label on.
  Fill(Level(3), 9900, 0, {{5, 90400}});
  // A level of price 0 is never printed, whatever it holds.
  Fill(Level(4), 0, 1, {{99, 90500}});

  // The watch of filter 5 for this handle: its per-price records follow the
  // table, so slot 1 is the ask price and slot 2 the bid price.
  SHA_IO* io = module_->CreateShaIo(5, sha::HandleFromInt(kHandle));
  ASSERT_NE(io, nullptr);
  ASSERT_EQ(io->io_price[1].price, 10100);
  SHA_IO_PRICE& ask = io->io_price[1];
  ask.flow_cnt = 5;
  SetFlow(ask, 0, 0, 8);  // no kind of its own, nothing chosen before
  SetFlow(ask, 1, 1, 30);
  SetFlow(ask, 2, -1, 0);  // empty slots are skipped
  SetFlow(ask, 3, 2, -20);
  SetFlow(ask, 4, 0, -7);  // carries the execution label on
  SHA_IO_PRICE& bid = io->io_price[2];
  bid.flow_cnt = 5;
  SetFlow(bid, 0, 9, 12);  // carries on across prices
  SetFlow(bid, 1, -1, 40);
  SetFlow(bid, 2, -2, -15);
  SetFlow(bid, 3, -3, -5);
  SetFlow(bid, 4, 3, -6);
  SetFlow(bid, 60, -1, 3);  // beyond flow_cnt, still printed
  // A record without a price is never printed.
  SetFlow(io->io_price[7], 0, 1, 99);
  // Another handle's watch of another filter stays out of the dump.
  SHA_IO* other = module_->CreateShaIo(6, sha::HandleFromInt(kHandle + 1));
  ASSERT_NE(other, nullptr);
  SetFlow(other->io_price[1], 0, 1, 55);

  sha_set_logging(kCode, 5, kHandle, 1);

  const std::string medo = readable::kLabelMedo;
  const std::string mesu = readable::kLabelMesu;
  const std::string want = Dump(
      {
          LevelLine(Level(0), {}, ""),
          LevelLine(Level(1), {medo, medo}, medo),
          LevelLine(Level(2),
                    {readable::kLabelCaptured, mesu, readable::kLabelPresumed,
                     mesu, readable::kLabelLump},
                    mesu),
          LevelLine(Level(3), {}, mesu),
      },
      5,
      {
          // A price with nothing recorded still has its line.
          FlowLine(io->io_price[0], {}),
          FlowLine(ask, {{"", 8},
                         {medo, 30},
                         {readable::kLabelMedoChe, -20},
                         {readable::kLabelMedoChe, -7}}),
          FlowLine(bid, {{readable::kLabelMedoChe, 12},
                         {mesu, 40},
                         {readable::kLabelMesuChe, -15},
                         {readable::kLabelMesuChe, -5},
                         {readable::kLabelMedoChe, -6},
                         {mesu, 3}}),
          FlowLine(io->io_price[3], {}),
      });
  ExpectLines(DecodedDump(), want);
}

TEST_F(StateDump, LumpHeadOfAnAskLevelAndATrailingSideZeroLevel) {
  Fill(Level(0), 10100, 1, {{30, 90105}, {80, 90000}});
  Level(0).lump_flag = 1;
  Level(0).lump_qty = 80;
  ASSERT_NE(LinkOrder(Level(0).detail[0], 1, 1), nullptr);
  Fill(Level(1), 10000, 0, {{5, 90400}, {6, 90300}, {7, 90200}});
  // A link whose order has been released names nothing any more.
  SHA_MICHE_INFO* gone = LinkOrder(Level(1).detail[1], 1, 2);
  ASSERT_NE(gone, nullptr);
  orders_.pop_back();
  sha::link::FreeTrace(sha::link::Trace(gone));
  sha::link::FreeOrder(gone);

  sha_set_logging(kCode, 1, kHandle, 1);

  const std::string medo = readable::kLabelMedo;
  const std::string lump = readable::kLabelLump;
  const std::string want = Dump(
      {
          LevelLine(Level(0), {readable::kLabelPresumed, lump}, medo),
          // The side-0 level has no label of its own: slot 499 of the ask
          // level was the last one chosen.
          LevelLine(Level(1), {}, medo),
      },
      1, {});
  ExpectLines(DecodedDump(), want);
}

// A filter of 0 or less reaches the watch of filter 1, yet the header shows
// the filter as passed.
TEST_F(StateDump, FilterUpToZeroDumpsTheWatchOfOne) {
  Fill(Level(0), 10100, 1, {{30, 90105}});
  SHA_IO* io = module_->CreateShaIo(1, sha::HandleFromInt(kHandle));
  ASSERT_NE(io, nullptr);
  io->io_price[0].flow_cnt = 1;
  SetFlow(io->io_price[0], 0, -2, -30);
  const std::string level = LevelLine(Level(0), {}, readable::kLabelMedo);
  const std::string flow =
      FlowLine(io->io_price[0], {{readable::kLabelMesuChe, -30}});

  for (int filter : {0, -7, 1}) {
    sha_set_logging(kCode, filter, kHandle, 1);
    ExpectLines(DecodedDump(), Dump({level}, filter, {flow}));
  }
}

TEST_F(StateDump, WithoutAWatchTheDumpEndsAfterTheFlowHeader) {
  Fill(Level(0), 10100, 1, {{30, 90105}});
  ASSERT_NE(module_->CreateShaIo(1, sha::HandleFromInt(kHandle)), nullptr);
  const std::string level = LevelLine(Level(0), {}, readable::kLabelMedo);

  sha_set_logging(kCode, 1, kHandle + 1, 1);
  ExpectLines(DecodedDump(), Dump({level}, 1, {}));
  sha_set_logging(kCode, 2, kHandle, 1);
  ExpectLines(DecodedDump(), Dump({level}, 2, {}));
}

TEST_F(StateDump, FlagZeroLeavesAnExistingDumpUntouched) {
  Fill(Level(0), 10100, 1, {{30, 90105}});
  {
    std::FILE* f = std::fopen(kDumpFile.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("kept", f);
    std::fclose(f);
  }
  sha_set_logging(kCode, 1, kHandle, 0);
  EXPECT_EQ(shatest::ReadFile(kDumpFile), "kept");
  sha_set_logging(kCode, 1, kHandle, 1);
  ExpectLines(DecodedDump(),
              Dump({LevelLine(Level(0), {}, readable::kLabelMedo)}, 1, {}));
}

TEST_F(StateDump, CodeWithoutModuleWritesNothing) {
  sha_set_logging(kCode + 1, 1, kHandle, 1);
  TheEngine().SetLogging(kCode + 1, 1, nullptr, 1);
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

TEST_F(StateDump, UncreatableFileWritesNothing) {
  // A directory in the file's place cannot be opened for writing.
  ASSERT_TRUE(std::filesystem::create_directory(kDumpFile));
  sha_set_logging(kCode, 1, kHandle, 1);
  EXPECT_TRUE(std::filesystem::is_directory(kDumpFile));
  EXPECT_TRUE(std::filesystem::is_empty(kDumpFile));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()),
                          std::filesystem::directory_iterator()),
            1);
}

}  // namespace
