/*
 * Checks that captured sha calls pass between a binary and a text form without losing a byte, and
 * that damaged input in either form stops the reader with an error naming an offset or a line.
 * Small helpers build records, ToBinary writes them through a Writer, and ToTextForm and
 * FromTextForm carry the bytes to text and back. A reader's Next returns false both at a clean end
 * and at a fault, so the tests drain the reader first and then ask error(), which stays empty at a
 * clean end. Expected offsets are worked out by hand from the record layout.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "capture/CaptureText.h"
#include "base/LogTexts.h"
#include "sha.h"
#include "sim/Rng.h"

namespace {

using shacap::Kind;

// This list is kept by hand. A kind left out of it is never tried by the round-trip, all-zero and
// damage tests, and they still pass.
const Kind kAllKinds[] = {
    Kind::kCreate,         Kind::kCreateWithBlock,
    Kind::kCreateByHandle, Kind::kDelete,
    Kind::kDeleteByHandle, Kind::kDeleteAllByHandle,
    Kind::kCreateDummy,    Kind::kSet,
    Kind::kHoga,           Kind::kSise,
    Kind::kFoHoga,         Kind::kFoSise,
    Kind::kReal,           Kind::kOrder,
    Kind::kJubsu,          Kind::kMiche,
    Kind::kClearMiche,     Kind::kIoCreate,
    Kind::kIoDelete,       Kind::kIoSet,
};

// A record of every kind with arbitrary bytes everywhere, reserved bytes,
// texts and pointer fields included, so the text form must carry each byte.
std::vector<shacap::Record> EveryKind(uint64_t seed) {
  shasim::Rng rng(seed);
  std::vector<shacap::Record> out;
  for (Kind k : kAllKinds) {
    shacap::Record r;
    r.kind = k;
    // A kind with an item size gets three items behind its fixed part; any other kind is its fixed
    // part alone.
    size_t items = shacap::ItemSize(k) ? 3 : 0;
    r.payload.resize(shacap::FixedSize(k) + items * shacap::ItemSize(k));
    for (uint8_t& b : r.payload) b = static_cast<uint8_t>(rng.Next());
    if (k == Kind::kCreateWithBlock || k == Kind::kSet) {
      // A block is mostly zero, with stretches of data.
      for (size_t i = 4; i < r.payload.size(); ++i) {
        // One stretch of 1000 bytes in 7000 keeps its random values: i = 7200 gives 7 % 7 = 0 and
        // stays, i = 1500 gives 1 and is cleared. The loop starts at 4, so the first four bytes
        // stay random too.
        if ((i / 1000) % 7) r.payload[i] = 0;
      }
    }
    if (shacap::ItemSize(k)) {
      int32_t n = static_cast<int32_t>(items);
      // The random fill also hit the item count. It must be set back to 3, since a reader rejects
      // a record whose count disagrees with its length.
      std::memcpy(r.payload.data() + shacap::CountOffset(k), &n, 4);
    }
    out.push_back(r);
  }
  return out;
}

std::vector<uint8_t> ToBinary(const std::vector<shacap::Record>& records) {
  std::vector<uint8_t> bytes;
  shacap::Writer w(&bytes);
  for (const auto& r : records) w.Write(r);
  w.Finish();
  return bytes;
}

std::string ToTextForm(const std::vector<uint8_t>& bytes) {
  shacap::Reader reader(bytes.data(), bytes.size());
  std::string text, error;
  // ASSERT_TRUE needs a function returning void, so a failed conversion is only recorded here and
  // the caller goes on with whatever text came out.
  EXPECT_TRUE(shacap::BinaryToText(&reader, &text, &error)) << error;
  return text;
}

std::vector<uint8_t> FromTextForm(const std::string& text) {
  std::istringstream in(text);
  shacap::TextReader reader(&in);
  std::vector<uint8_t> bytes;
  shacap::Writer w(&bytes);
  std::string error;
  EXPECT_TRUE(shacap::TextToBinary(&reader, &w, &error)) << error;
  return bytes;
}

TEST(CaptureRoundTrip, EveryKindSurvivesBothFormsByteForByte) {
  for (uint64_t seed : {1, 2, 3}) {
    std::vector<uint8_t> binary = ToBinary(EveryKind(seed));
    std::string text = ToTextForm(binary);
    std::vector<uint8_t> again = FromTextForm(text);
    // Stops the test on a mismatch, since the text comparison below means nothing once the bytes
    // differ.
    ASSERT_EQ(again, binary) << "seed " << seed;
    EXPECT_EQ(ToTextForm(again), text);
  }
}

TEST(CaptureRoundTrip, AllZeroRecordsAndEmptyCapture) {
  std::vector<shacap::Record> zeros;
  for (Kind k : kAllKinds) {
    shacap::Record r;
    r.kind = k;
    // The fixed part alone is a complete record even for kinds with items: the zeroed count says
    // that none follow.
    r.payload.assign(shacap::FixedSize(k), 0);
    zeros.push_back(r);
  }
  std::vector<uint8_t> binary = ToBinary(zeros);
  EXPECT_EQ(FromTextForm(ToTextForm(binary)), binary);
  std::vector<uint8_t> empty = ToBinary({});
  // With no records the writer still puts out the file header, so an empty capture is not an empty
  // file.
  EXPECT_EQ(empty.size(), shacap::kFileHeaderSize);
  EXPECT_EQ(FromTextForm(ToTextForm(empty)), empty);
}

TEST(CaptureText, HandWrittenLinesGiveTheBoundaryBytes) {
  std::string text =
      "sha-capture version=1\n"
      "# comments and blank lines are ignored\n"
      "\n"
      "hoga code=10000010 time=90001 vol=77 ask=5010:30,5020:40 bid=5000:12\n"
      "real account=00012345678 gubun=@chegyul code=10000010 order_gubun=1 "
      "ord_no=1001 buy_sell_tp=2 price=5000 che_qty=5 rcv_time=90002\n"
      "miche account=00012345678\n"
      "+ code=10000010 ord_no=7 price=5000 order_qty=10 che_remn_qty=10 "
      "rcv_time=90000\n"
      "+ code=10000010 ord_no=8 price=5010 order_qty=3 che_remn_qty=3 "
      "rcv_time=90001\n";
  std::istringstream in(text);
  shacap::TextReader reader(&in);
  shacap::Record r;
  // The first record comes from the fourth line; the header, the comment and the blank line yield
  // none.
  ASSERT_TRUE(reader.Next(&r)) << reader.error();
  ASSERT_EQ(r.kind, Kind::kHoga);
  _sha_hoga_packet hp;
  std::memcpy(&hp, r.payload.data(), sizeof hp);
  EXPECT_EQ(hp.code, 10000010);
  EXPECT_EQ(hp.time, 90001);
  EXPECT_EQ(hp.vol, 77);
  EXPECT_EQ(hp.hoga[1].medo_price, 5020);
  EXPECT_EQ(hp.hoga[1].medo_qty, 40);
  EXPECT_EQ(hp.hoga[0].mesu_qty, 12);
  // The line gives one bid level only, and levels that are not written stay zero.
  EXPECT_EQ(hp.hoga[1].mesu_price, 0);

  ASSERT_TRUE(reader.Next(&r)) << reader.error();
  SHA_REAL_INFO e;
  std::memcpy(&e, r.payload.data(), sizeof e);
  EXPECT_EQ(std::string(e.gubun), sha::text::kGubunChegyul);
  // The account fills its 11 bytes, so the length is given rather than relying on a terminator.
  EXPECT_EQ(std::string(e.account, 11), "00012345678");
  EXPECT_EQ(e.che_qty, 5);

  ASSERT_TRUE(reader.Next(&r)) << reader.error();
  ASSERT_EQ(r.kind, Kind::kMiche);
  ASSERT_EQ(r.payload.size(), shacap::kMicheHead + 2 * shacap::kMicheSize);
  int32_t n;
  // The count follows the 11 account bytes. The text never states it; it comes from the number of
  // "+" lines.
  std::memcpy(&n, r.payload.data() + 11, 4);
  EXPECT_EQ(n, 2);
  SHA_MICHE_INFO m;
  // Skips the head and the first item, so m is the second "+" line, order 8.
  std::memcpy(&m, r.payload.data() + shacap::kMicheHead + shacap::kMicheSize,
              sizeof m);
  EXPECT_EQ(m.ord_no, 8);
  EXPECT_EQ(m.price, 5010);
  EXPECT_FALSE(reader.Next(&r));
  // False with an empty error is the ordinary end of the input, not a fault.
  EXPECT_EQ(reader.error(), "");
}

struct TextFault {
  const char* body;
  const char* error;
};

TEST(CaptureText, FaultsNameTheLine) {
  const TextFault cases[] = {
      {"hoga code=1 time=2\nbogus x=1\n",
       "line 3: unknown record kind \"bogus\""},
      {"hoga code=1 nosuch=2\n", "line 2: bad or unknown field \"nosuch\""},
      {"hoga code=abc\n", "line 2: bad or unknown field \"code\""},
      {"hoga ask=1:2,3\n", "line 2: bad or unknown field \"ask\""},
      {"+ code=1\n", "line 2: \"+\" line without a record before it"},
      {"sise code=1\n+ code=2\n", "line 3: a sise record has no \"+\" lines"},
      {"real account=123456789012\n",
       "line 2: bad or unknown field \"account\""},
  };
  for (const TextFault& c : cases) {
    std::istringstream in(std::string("sha-capture version=1\n") + c.body);
    shacap::TextReader reader(&in);
    shacap::Record r;
    // Reads past the good records before the fault: the first case yields its hoga record and
    // fails on the line after it.
    while (reader.Next(&r)) {
    }
    EXPECT_EQ(reader.error(), c.error) << c.body;
  }
  std::istringstream bad_header("sha-capture version=9\n");
  shacap::TextReader reader(&bad_header);
  shacap::Record r;
  EXPECT_FALSE(reader.Next(&r));
  EXPECT_NE(reader.error().find("line 1"), std::string::npos);
}

// A capture of three sise records: header 8 bytes, then 24 bytes each.
std::vector<uint8_t> ThreeTrades() {
  std::vector<shacap::Record> recs;
  for (int i = 0; i < 3; ++i) {
    shacap::Record r;
    r.kind = Kind::kSise;
    // The times 90000, 90001 and 90002 let a test tell which record it got back.
    _sha_sise_packet p = {10000010, 90000 + i, 5000, 10 * (i + 1)};
    r.payload.resize(sizeof p);
    std::memcpy(r.payload.data(), &p, sizeof p);
    recs.push_back(r);
  }
  return ToBinary(recs);
}

// One way to damage the ThreeTrades capture. The cut is made before the poke, so a case using both
// would have to poke inside what is left.
struct BinaryFault {
  const char* what;
  size_t cut;      // keep this many bytes (0: keep all)
  size_t poke_at;  // then overwrite 4 bytes here (0: none)
  uint32_t poke;
  size_t good;  // records read before the fault
  const char* error;
};

TEST(CaptureReader, CorruptCaptureStopsAtTheFaultWithItsOffset) {
  // Record n starts at 8 + 24 * n, its kind in the first four bytes and its length in the next
  // four. A cut at 8 + 24 + 5 leaves 5 bytes of the second header, and the error names 32, where
  // that record starts, not 37, where the data ends.
  const BinaryFault cases[] = {
      {"truncated header", 8 + 24 + 5, 0, 0, 1,
       "offset 32: truncated record header"},
      {"truncated payload", 8 + 24 + 8 + 10, 0, 0, 1,
       "offset 32: truncated sise record (needs 16 bytes)"},
      {"unknown kind", 0, 8 + 24 * 2, 99, 2,
       "offset 56: unknown record kind 99"},
      {"wrong length", 0, 8 + 24 + 4, 20, 1,
       "offset 32: sise: wrong record length (20 bytes)"},
      {"length of another kind", 0, 8 + 4, 12, 0,
       "offset 8: sise: wrong record length (12 bytes)"},
      {"huge length", 0, 8 + 24 + 4, 0xFFFFFFF0u, 1,
       "offset 32: record length 4294967280 too large"},
      {"bad magic", 0, 0 + 1, 0, 0, "offset 0: not a capture file (bad magic)"},
      {"bad version", 0, 4, 2, 0, "offset 4: unsupported capture version 2"},
      {"empty", 1, 0, 0, 0, "offset 0: truncated capture header"},
  };
  for (const BinaryFault& c : cases) {
    std::vector<uint8_t> bytes = ThreeTrades();
    if (c.cut) bytes.resize(c.cut);
    // Offset 0 means no poke in the table, so the one case that overwrites the start of the file
    // is picked out by its name.
    if (c.poke_at || c.what == std::string("bad magic")) {
      size_t at = c.what == std::string("bad magic") ? 0 : c.poke_at;
      std::memcpy(bytes.data() + at, &c.poke, 4);
    }
    shacap::Reader reader(bytes.data(), bytes.size());
    std::vector<shacap::Record> got;
    EXPECT_FALSE(shacap::ReadAll(&reader, &got)) << c.what;
    // ReadAll returns false at a fault but leaves the records read before it in got.
    EXPECT_EQ(got.size(), c.good) << c.what;
    EXPECT_EQ(reader.error(), c.error) << c.what;
    for (size_t i = 0; i < got.size(); ++i) {
      _sha_sise_packet p;
      std::memcpy(&p, got[i].payload.data(), sizeof p);
      EXPECT_EQ(p.time, 90000 + static_cast<int>(i)) << c.what;
    }
  }
}

TEST(CaptureReader, ItemCountMustAgreeWithLength) {
  shacap::Record r;
  r.kind = Kind::kMiche;
  r.payload.assign(shacap::kMicheHead + shacap::kMicheSize, 0);
  // The payload has room for one item, 95 bytes with the head, while the count claims two. The
  // writer accepts this; the reader refuses it.
  int32_t n = 2;
  std::memcpy(r.payload.data() + 11, &n, 4);
  std::vector<uint8_t> bytes = ToBinary({r});
  shacap::Reader reader(bytes.data(), bytes.size());
  shacap::Record got;
  EXPECT_FALSE(reader.Next(&got));
  EXPECT_EQ(reader.error(),
            "offset 8: miche: record length disagrees with its item count (95 "
            "bytes)");
}

TEST(CaptureReader, FileAndMemoryReadersAgree) {
  std::vector<uint8_t> bytes = ToBinary(EveryKind(9));
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  // The position is at the end after writing, and C requires a reposition between writing and
  // reading the same stream.
  std::rewind(f);
  shacap::Reader file_reader(f);
  shacap::Reader mem_reader(bytes.data(), bytes.size());
  std::vector<shacap::Record> a, b;
  EXPECT_TRUE(shacap::ReadAll(&file_reader, &a));
  EXPECT_TRUE(shacap::ReadAll(&mem_reader, &b));
  std::fclose(f);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].payload, b[i].payload);
    EXPECT_EQ(a[i].offset, b[i].offset);
  }
}

// Damaged captures never make the readers read outside what they were
// given: each stops at a fault or reads records that fit their kind.
TEST(CaptureReader, RandomDamageIsReportedNotTrusted) {
  std::vector<uint8_t> good = ToBinary(EveryKind(4));
  std::string text = ToTextForm(good);
  shasim::Rng rng(99);
  for (int round = 0; round < 300; ++round) {
    std::vector<uint8_t> bytes = good;
    int hits = static_cast<int>(rng.Between(1, 8));
    for (int i = 0; i < hits; ++i) {
      // Hits may land on the same byte or write the value already there, so a round can leave the
      // capture readable to its end.
      bytes[static_cast<size_t>(
          rng.Below(static_cast<int64_t>(bytes.size())))] =
          static_cast<uint8_t>(rng.Next());
    }
    if (rng.Chance(0.3)) {
      // The new size is below the old one and may cut anywhere, even inside the file header.
      bytes.resize(
          static_cast<size_t>(rng.Below(static_cast<int64_t>(bytes.size()))));
    }
    shacap::Reader reader(bytes.data(), bytes.size());
    shacap::Record r;
    while (reader.Next(&r)) {
      EXPECT_EQ(shacap::CheckLength(r.kind, r.payload.data(), r.payload.size()),
                nullptr);
      // The 8 is the record header: header and payload together must end inside the buffer.
      EXPECT_LE(r.offset + 8 + r.payload.size(), bytes.size());
    }
    if (!reader.error().empty()) {
      // The number starts after the seven characters of "offset ", and stoul stops at the colon.
      // An error worded otherwise would make it throw.
      size_t at = std::stoul(reader.error().substr(7));
      EXPECT_LE(at, bytes.size()) << reader.error();
    }
    std::string t = text;
    for (int i = 0; i < hits; ++i) {
      // Only printable characters are written, so a newline can be lost and two lines joined, but
      // no line is split.
      t[static_cast<size_t>(rng.Below(static_cast<int64_t>(t.size())))] =
          static_cast<char>(rng.Between(32, 126));
    }
    std::istringstream in(t);
    shacap::TextReader tr(&in);
    while (tr.Next(&r)) {
      EXPECT_EQ(shacap::CheckLength(r.kind, r.payload.data(), r.payload.size()),
                nullptr);
    }
  }
}

}  // namespace
