// Corrupt captures through every program that reads one: each run ends with
// an exit code of its own (0, 1 or 2) and no sanitizer report, whatever the
// bytes. Built with the asan preset, the programs are sanitized too, so a
// misaligned or out-of-bounds read of any record is a failure here.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/CaptureIo.h"
#include "capture/CaptureText.h"
#include "support/TempDir.h"

namespace {

// One record of every kind that carries items or a block, and the lists at
// offsets that are not a multiple of their alignment (a miche list starts
// at payload byte 15).
const char kSession[] =
    "sha-capture version=1\n"
    "create_by_handle code=10123400 handle=7\n"
    "create_block code=10123500\n+ at=16 hex=F4010000\n"
    "io_create code=10123400 filter=50 handle=7\n"
    "hoga code=10123400 time=90000 ask=10100:500,10110:300 "
    "bid=10090:400,10080:200 vol=0\n"
    "miche account=00012345678\n"
    "+ account=00012345678 code=10123400 ord_no=1001 order_gubun=1 "
    "buy_sell_tp=2 price=10090 order_qty=30 che_remn_qty=30 rcv_time=85959\n"
    "+ account=00012345678 code=10123400 ord_no=1002 order_gubun=1 "
    "buy_sell_tp=1 price=10110 order_qty=20 che_remn_qty=20 rcv_time=85959\n"
    "real account=00012345678 gubun=@jubsu code=10123400 order_gubun=1 "
    "ord_no=1003 buy_sell_tp=2 price=10080 order_qty=40 che_remn_qty=40 "
    "rcv_time=90001\n"
    "sise code=10123400 time=90002 price=10100 vol=25\n"
    "io_set code=10123400 filter=50\n"
    "+ time=90002 hoga_tp=1 price=10100 level=1 event_tp=1 qty=60\n"
    "+ time=90002 hoga_tp=2 price=10090 level=1 event_tp=2 qty=70\n"
    "fo_hoga code=40123400 time=90003 price=300 ask=301:5 bid=299:7\n"
    "clear_miche account=00012345678\n";

std::vector<uint8_t> SessionBytes() {
  std::istringstream in(kSession);
  shacap::TextReader text(&in);
  std::vector<uint8_t> bytes;
  shacap::Writer w(&bytes);
  std::string error;
  EXPECT_TRUE(shacap::TextToBinary(&text, &w, &error)) << error;
  return bytes;
}

// Offsets of the record headers, read back from the bytes.
std::vector<size_t> RecordStarts(const std::vector<uint8_t>& bytes) {
  shacap::Reader reader(bytes.data(), bytes.size());
  std::vector<size_t> at;
  shacap::Record r;
  while (reader.Next(&r)) at.push_back(static_cast<size_t>(r.offset));
  return at;
}

void PutU32(std::vector<uint8_t>* b, size_t at, uint32_t v) {
  if (at + 4 <= b->size()) std::memcpy(b->data() + at, &v, 4);
}

struct Corrupt {
  std::string name;
  std::vector<uint8_t> bytes;
};

// The faults a torn, mangled or hostile file shows: cuts inside every
// record, wrong kinds and lengths, counts that disagree with the length,
// and bytes flipped everywhere (from a fixed seed).
std::vector<Corrupt> Corpus(const std::vector<uint8_t>& good) {
  std::vector<Corrupt> out;
  out.push_back({"whole", good});
  out.push_back({"empty", {}});
  out.push_back({"half_header", {good.begin(), good.begin() + 5}});
  const std::vector<size_t> starts = RecordStarts(good);
  for (size_t i = 0; i < starts.size(); ++i) {
    const size_t at = starts[i];
    const size_t end = i + 1 < starts.size() ? starts[i + 1] : good.size();
    const std::string n = "record" + std::to_string(i);
    for (size_t cut : {at + 3, at + 8, at + 9, at + 15, at + 19, end - 1})
      if (cut < good.size())
        out.push_back({n + "_cut" + std::to_string(cut - at),
                       {good.begin(), good.begin() + cut}});
    for (uint32_t kind : {0u, 9u, 23u, 32u, 0xFFFFFFFFu}) {
      Corrupt c{n + "_kind" + std::to_string(kind), good};
      PutU32(&c.bytes, at, kind);
      out.push_back(c);
    }
    for (uint32_t len : {0u, 3u, 14u, 15u, 95u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
      Corrupt c{n + "_len" + std::to_string(len), good};
      PutU32(&c.bytes, at + 4, len);
      out.push_back(c);
    }
    // The item count of a list: at payload byte 11 (miche) or 8 (io_set).
    for (size_t count_at : {at + 8 + 11, at + 8 + 8})
      for (uint32_t count : {0u, 1u, 3u, 0x80000000u, 0xFFFFFFFFu}) {
        Corrupt c{n + "_count" + std::to_string(count_at - at) + "_" +
                      std::to_string(count),
                  good};
        PutU32(&c.bytes, count_at, count);
        out.push_back(c);
      }
  }
  uint32_t seed = 12345;
  for (int i = 0; i < 60; ++i) {
    Corrupt c{"flip" + std::to_string(i), good};
    for (int k = 0; k < 1 + i % 4; ++k) {
      seed = seed * 1103515245u + 12345u;
      c.bytes[(seed >> 8) % c.bytes.size()] ^=
          static_cast<uint8_t>(1u << ((seed >> 4) % 8));
    }
    out.push_back(c);
  }
  return out;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& b) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()),
          static_cast<std::streamsize>(b.size()));
}

// Every program over every file in one shell loop: one line per run, the
// file, the program and its exit code.
std::string RunAll(const std::vector<Corrupt>& corpus) {
  std::ofstream script("run.sh");
  const std::string cap = SHA_CAPTURE_PATH, rep = SHA_REPLAY_PATH;
  script << "for f in";
  for (const Corrupt& c : corpus) script << " " << c.name;
  script << "; do\n"
         << "  " << cap << " check $f.cap >/dev/null; echo \"$f check $?\"\n"
         << "  " << cap << " to-text $f.cap >/dev/null; echo \"$f to-text $?\"\n"
         << "  " << cap << " lint $f.cap >/dev/null; echo \"$f lint $?\"\n"
         << "  rm -rf parts; " << cap
         << " split --by-instrument $f.cap parts >/dev/null; "
            "echo \"$f split $?\"\n"
         << "  " << rep << " $f.cap >/dev/null; echo \"$f replay $?\"\n"
         << "  " << rep
         << " --json --every 1 $f.cap >/dev/null; echo \"$f json $?\"\n"
         << "done\n";
  script.close();
  std::string lines;
  std::FILE* p = popen("sh run.sh 2>stderr.txt", "r");
  if (p == nullptr) return lines;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, p) != nullptr) lines += buf;
  pclose(p);
  return lines;
}

TEST(CorruptCaptures, EveryProgramEndsWithItsOwnExitCode) {
  shatest::ScopedTempDir dir;
  const std::vector<Corrupt> corpus = Corpus(SessionBytes());
  ASSERT_GT(corpus.size(), 300u);
  for (const Corrupt& c : corpus) WriteFile(c.name + ".cap", c.bytes);
  const std::string out = RunAll(corpus);
  std::istringstream lines(out);
  std::string line;
  size_t runs = 0;
  while (std::getline(lines, line)) {
    const std::string code = line.substr(line.rfind(' ') + 1);
    ++runs;
    EXPECT_TRUE(code == "0" || code == "1" || code == "2") << line;
  }
  EXPECT_GE(runs, corpus.size() * 6);
  const std::string err = shatest::ReadFile("stderr.txt");
  EXPECT_EQ(err.find("Sanitizer"), std::string::npos) << err.substr(0, 4000);
  EXPECT_EQ(err.find("runtime error"), std::string::npos)
      << err.substr(0, 4000);
  // The whole file replays; a list at an odd offset is read all the same.
  EXPECT_NE(out.find("whole replay 0"), std::string::npos);
  EXPECT_NE(out.find("whole check 0"), std::string::npos);
}

}  // namespace
