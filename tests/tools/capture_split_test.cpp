// sha-capture split --by-instrument: each instrument's share of a capture
// replays to exactly what the whole capture gives for that instrument.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "formats/CaptureIo.h"
#include "sha.h"
#include "support/TempDir.h"

namespace {

// Runs a command with its output in out.txt and err.txt; the exit status.
int Shell(const std::string& cmd) {
  // The redirections are appended to the command, so each call overwrites out.txt and err.txt; a
  // caller that needs the output must read it before the next Shell.
  int st = std::system((cmd + " >out.txt 2>err.txt").c_str());
  // A command ended by a signal has no exit status and gives -1, which equals none of the statuses
  // the tests expect.
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// The JSON object that starts with `head` in text, braces balanced ("" if
// none). The report's strings hold no braces.
std::string Object(const std::string& text, const std::string& head,
                   size_t from = 0) {
  // The scan below starts on the match itself, so head must begin with its opening brace for the
  // depth to count from 1.
  size_t at = text.find(head, from);
  if (at == std::string::npos) return "";
  int depth = 0;
  for (size_t i = at; i < text.size(); ++i) {
    if (text[i] == '{') ++depth;
    // In {"a":{"b":1}} the depth runs 1, 2, 1, 0, and the text is cut at the second closing brace.
    // An object that is never closed falls through to "".
    if (text[i] == '}' && --depth == 0) return text.substr(at, i - at + 1);
  }
  return "";
}

// Per-order accuracy objects of one instrument, in report order.
std::vector<std::string> Orders(const std::string& json, int32_t code) {
  std::vector<std::string> out;
  // Without an orders array, from is npos, the loop is skipped and the result is empty.
  size_t from = json.find("\"orders\":[");
  // The comma after the code keeps a shorter code from matching the start of a longer one, and
  // ord_no tells these objects from the instrument's own, which goes on with market.
  std::string head = "{\"code\":" + std::to_string(code) + ",\"ord_no\":";
  while (from != std::string::npos) {
    size_t at = json.find(head, from);
    if (at == std::string::npos) break;
    out.push_back(Object(json, head, at));
    // One past this match, so the next search finds the following order and the loop ends.
    from = at + 1;
  }
  return out;
}

// A failed replay is recorded but does not stop the test, since gtest's ASSERT macros need a
// function returning void; the caller then gets whatever out.txt holds.
std::string Replay(const std::string& capture, const std::string& truth) {
  EXPECT_EQ(Shell(std::string(SHA_REPLAY_PATH) + " --json --truth " + truth +
                " " + capture),
            0)
      << shatest::ReadFile("err.txt");
  return shatest::ReadFile("out.txt");
}

// A file that cannot be opened gives no records, so a missing part shows up as a wrong count in
// the callers.
std::vector<shacap::Record> ReadAll(const std::string& path) {
  std::vector<shacap::Record> out;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  shacap::Reader reader(f);
  shacap::ReadAll(&reader, &out);
  std::fclose(f);
  return out;
}

TEST(CaptureSplit, EachInstrumentReplaysAsInTheWholeCapture) {
  shatest::ScopedTempDir dir;
  ASSERT_EQ(Shell(std::string(SHA_SIM_PATH) +
                " --seed 3 --stocks 3 --futures 1 --options 1 --seconds 120"
                " day.cap day.truth"),
            0);
  ASSERT_EQ(Shell(std::string(SHA_CAPTURE_PATH) +
                " split --by-instrument day.cap parts --truth day.truth"),
            0)
      << shatest::ReadFile("err.txt");
  // Read now, because the Replay calls below overwrite out.txt.
  std::string listing = shatest::ReadFile("out.txt");
  std::string whole = Replay("day.cap", "day.truth");
  // Three stocks, one future and one option make five codes; the list must change together with
  // the simulator's options above.
  const int32_t codes[] = {10000010, 10000020, 10000030, 41010000, 52010000};
  size_t own_orders = 0;
  for (int32_t code : codes) {
    SCOPED_TRACE(code);
    std::string part = "parts/day." + std::to_string(code);
    EXPECT_NE(listing.find(part + ".cap: "), std::string::npos) << listing;
    std::string alone = Replay(part + ".cap", part + ".truth");
    std::string head = "{\"code\":" + std::to_string(code) + ",\"market\":";
    std::string expected = Object(whole, head);
    // Object gives "" for a code it cannot find, and two empty strings would compare equal below.
    ASSERT_FALSE(expected.empty());
    // Books, own orders with their truth, power and flows.
    EXPECT_EQ(Object(alone, head), expected);
    // Every order's accuracy, sample for sample.
    std::vector<std::string> orders = Orders(whole, code);
    // Two empty lists would also be equal, so the orders are summed and the total is checked after
    // the loop.
    EXPECT_EQ(Orders(alone, code), orders);
    own_orders += orders.size();
    // Nothing of the other instruments went along.
    size_t first = alone.find("\"market\":");
    EXPECT_EQ(alone.find("\"market\":", first + 1), std::string::npos);
  }
  EXPECT_GT(own_orders, 5u) << "the session must exercise the own orders";
}

TEST(CaptureSplit, OpenOrderListsAndAccountWideRecordsGoToEveryPart) {
  shatest::ScopedTempDir dir;
  std::vector<uint8_t> bytes;
  shacap::Writer w(&bytes);
  const int32_t a = 10000010, b = 10000020;
  for (int32_t code : {a, b}) {
    // Both codes are registered under handle 7, so the deletion by that handle further down
    // concerns both parts.
    int32_t reg[2] = {code, 7};
    w.Write(shacap::Kind::kCreateByHandle, reg, sizeof reg);
  }
  // One list with an order of a and two of b.
  std::vector<uint8_t> list(shacap::kMicheHead, 0);
  std::memcpy(list.data(), "00012345678", 11);
  // Must equal the number of entries appended below. It sits at offset 11, right after the
  // account, and is copied bytewise because that offset is not aligned for an int32_t.
  int32_t n = 3;
  std::memcpy(list.data() + 11, &n, 4);
  // The order of a stands between the two of b, so b's share is not one contiguous run and has to
  // be picked entry by entry.
  for (int32_t code : {b, a, b}) {
    SHA_MICHE_INFO m;
    std::memset(&m, 0, sizeof m);
    std::memcpy(m.account, "00012345678", 11);
    m.code = code;
    // The list grows with each pass, so its size serves as a distinct order number.
    m.ord_no = static_cast<int32_t>(list.size());
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&m);
    list.insert(list.end(), p, p + sizeof m);
  }
  w.Write(shacap::Kind::kMiche, list.data(), list.size());
  w.Write(shacap::Kind::kClearMiche, "00012345678", 11);
  int32_t handle = 7;
  w.Write(shacap::Kind::kDeleteAllByHandle, &handle, 4);
  w.Finish();
  std::FILE* f = std::fopen("hand.cap", "wb");
  ASSERT_TRUE(f);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);

  ASSERT_EQ(Shell(std::string(SHA_CAPTURE_PATH) +
                " split --by-instrument hand.cap ."),
            0)
      << shatest::ReadFile("err.txt");
  struct Case {
    int32_t code;
    int32_t orders;
  };
  for (const Case& c : {Case{a, 1}, Case{b, 2}}) {
    SCOPED_TRACE(c.code);
    std::vector<shacap::Record> recs =
        ReadAll("hand." + std::to_string(c.code) + ".cap");
    // The capture holds five records: two registrations, the list, the clearing and the deletion.
    // A part lacks only the other code's registration, which leaves four.
    ASSERT_EQ(recs.size(), 4u);
    EXPECT_EQ(recs[0].kind, shacap::Kind::kCreateByHandle);
    ASSERT_EQ(recs[1].kind, shacap::Kind::kMiche);
    // The count in the list's head has to be rewritten for the part, from 3 to 1 for a and to 2
    // for b.
    int32_t kept;
    std::memcpy(&kept, recs[1].payload.data() + 11, 4);
    EXPECT_EQ(kept, c.orders);
    // Fatal on a mismatch, since the loop below copies entries out of the payload by this count.
    ASSERT_EQ(recs[1].payload.size(),
              shacap::kMicheHead + kept * shacap::kMicheSize);
    for (int32_t i = 0; i < kept; ++i) {
      SHA_MICHE_INFO m;
      std::memcpy(&m, recs[1].payload.data() + shacap::kMicheHead + i * 80,
                  sizeof m);
      EXPECT_EQ(m.code, c.code);
    }
    EXPECT_EQ(recs[2].kind, shacap::Kind::kClearMiche);
    EXPECT_EQ(recs[3].kind, shacap::Kind::kDeleteAllByHandle);
  }
}

TEST(CaptureSplit, FaultsAreNamedAndThePartsHoldWhatCameBefore) {
  shatest::ScopedTempDir dir;
  // Two sessions with different seeds: o.truth serves below as the truth that belongs to another
  // capture.
  ASSERT_EQ(Shell(std::string(SHA_SIM_PATH) +
                " --seed 5 --stocks 2 --futures 0 --seconds 30 s.cap s.truth"),
            0);
  ASSERT_EQ(Shell(std::string(SHA_SIM_PATH) +
                " --seed 6 --stocks 2 --futures 0 --seconds 30 o.cap o.truth"),
            0);
  std::string whole = shatest::ReadFile("s.cap");
  std::FILE* f = std::fopen("cut.cap", "wb");
  ASSERT_TRUE(f);
  std::fwrite(whole.data(), 1, whole.size() - 5, f);  // into the last record
  std::fclose(f);
  std::vector<shacap::Record> all = ReadAll("s.cap");
  ASSERT_GT(all.size(), 10u);

  // Status 1 stands for input that cannot be read or does not fit, 2 for a wrong command line. The
  // first row also writes the cut directory that the end of the test reads.
  struct Case {
    const char* args;
    int status;
    const char* message;
  } cases[] = {
      {"cut.cap cut", 1, "cut.cap: offset "},
      {"s.cap other --truth o.truth", 1, "does not match the capture"},
      {"missing.cap gone", 1, "missing.cap"},
      {"s.cap", 2, "usage:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(Shell(std::string(SHA_CAPTURE_PATH) + " split --by-instrument " +
                  c.args),
              c.status);
    EXPECT_NE(shatest::ReadFile("err.txt").find(c.message), std::string::npos)
        << shatest::ReadFile("err.txt");
  }
  EXPECT_EQ(Shell(std::string(SHA_CAPTURE_PATH) + " split s.cap x"), 2)
      << "the way of splitting must be named";
  // Every record before the fault is in a part.
  size_t kept = ReadAll("cut/cut.10000010.cap").size() +
                ReadAll("cut/cut.10000020.cap").size();
  // Only the truncated record is lost. The sum works out because each remaining record lands in
  // exactly one of the two parts; a record copied to both would be counted twice.
  EXPECT_EQ(kept, all.size() - 1);
}

}  // namespace
