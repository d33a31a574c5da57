/*
 * Scans the capture once for the instrument codes it names, then rereads it once per batch of
 * codes and writes that batch's parts. The parts are laid out in the order the scan found the
 * codes, and a pass works on an index range of that list. During a pass the truth file is read in
 * step with the capture, so its rows must come in record order. Each part's running record count
 * also gives its truth rows their new numbers.
 */
#include "capture/CaptureSplit.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "formats/CaptureIo.h"
#include "formats/Truth.h"

namespace shacap {
namespace {

// Parts written in one pass over the capture: a market day names
// thousands of instruments, more than a process may hold open at once.
constexpr size_t kPartsPerPass = 256;

int32_t I32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// The instrument a record names, false for the account-wide and
// handle-wide kinds.
bool CodeOf(const Record& r, int32_t* code) {
  // The order-event kinds hold the code 24 bytes in, the others that name an instrument hold it
  // first. A new kind with its code elsewhere needs its own case, since the default would read the
  // wrong four bytes.
  switch (r.kind) {
    case Kind::kReal:
    case Kind::kOrder:
    case Kind::kJubsu:
      *code = I32(r.payload.data() + 24);
      return true;
    case Kind::kMiche:
    case Kind::kClearMiche:
    case Kind::kDeleteAllByHandle:
      return false;
    default:
      *code = I32(r.payload.data());
      return true;
  }
}

// "out/a.b.cap" gives "a.b". A leading dot is part of the name, so ".cap" stays whole.
std::string Stem(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Members are destroyed last to first, so the writer and the sink go before the files whose raw
// pointers they were given.
struct OpenPart {
  SplitPart* part;
  File cap, truth;
  std::unique_ptr<Writer> writer;
  std::unique_ptr<shasim::TruthSink> sink;
};

// The codes a capture names, in order of first mention.
bool ListCodes(const std::string& path, std::vector<int32_t>* codes,
               std::string* error) {
  File in(std::fopen(path.c_str(), "rb"));
  if (!in) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  std::unordered_map<int32_t, bool> seen;
  auto add = [&](int32_t c) {
    if (seen.emplace(c, true).second) codes->push_back(c);
  };
  Reader reader(in.get());
  Record r;
  while (reader.Next(&r)) {
    int32_t code;
    if (CodeOf(r, &code)) {
      add(code);
    } else if (r.kind == Kind::kMiche) {
      // An instrument found in nothing but an open-order list still gets a part. The count follows
      // the account, and each item has its code at byte 20.
      int32_t n = I32(r.payload.data() + kAccountSize);
      for (int32_t i = 0; i < n; ++i)
        add(I32(r.payload.data() + kMicheHead + i * kMicheSize + 20));
    }
  }
  // A fault is reported by the pass that writes.
  return true;
}

// One pass: writes the parts of [first, last) of the codes. False when a
// file cannot be opened or written; a fault of the capture or the truth
// is left in *error and the pass still completes its parts up to it.
bool Pass(const std::string& capture_path, const std::string& truth_path,
          std::vector<SplitPart>* parts, size_t first, size_t last,
          std::string* error) {
  std::unordered_map<int32_t, OpenPart> open;
  for (size_t i = first; i < last; ++i) {
    SplitPart* part = &(*parts)[i];
    OpenPart o;
    o.part = part;
    o.cap.reset(std::fopen(part->capture.c_str(), "wb"));
    if (!o.cap) {
      *error = part->capture + ": " + std::strerror(errno);
      return false;
    }
    o.writer = std::make_unique<Writer>(o.cap.get());
    if (!part->truth.empty()) {
      o.truth.reset(std::fopen(part->truth.c_str(), "wb"));
      if (!o.truth) {
        *error = part->truth + ": " + std::strerror(errno);
        return false;
      }
      o.sink = std::make_unique<shasim::TruthSink>(o.truth.get());
    }
    open.emplace(part->code, std::move(o));
  }
  File in(std::fopen(capture_path.c_str(), "rb"));
  File tin;
  if (!in) {
    *error = capture_path + ": " + std::strerror(errno);
    return false;
  }
  if (!truth_path.empty()) {
    tin.reset(std::fopen(truth_path.c_str(), "rb"));
    if (!tin) {
      *error = truth_path + ": " + std::strerror(errno);
      return false;
    }
  }
  std::setvbuf(in.get(), nullptr, _IOFBF, 1 << 20);
  Reader reader(in.get());
  shasim::TruthSource truth(tin.get());
  shasim::TruthRow row;
  // Testing tin first keeps Next from being called when there is no truth file.
  bool have_row = tin && truth.Next(&row);
  bool ok = true;
  Record r;
  std::vector<uint8_t> list;
  uint64_t index = 0;
  std::string fault;
  while (ok && fault.empty() && reader.Next(&r)) {
    int32_t code = 0;
    bool named = CodeOf(r, &code);
    OpenPart* target = nullptr;
    if (named) {
      auto it = open.find(code);
      if (it != open.end()) {
        target = &it->second;
        ok = target->writer->Write(r);
        ++target->part->records;
        if (IsPacket(r.kind)) ++target->part->packets;
      }
    } else if (r.kind == Kind::kMiche) {
      const uint8_t* p = r.payload.data();
      int32_t n = I32(p + kAccountSize);
      // Each part of the pass gets a list, even an empty one. With items for codes 5, 7 and 5,
      // part 5 keeps two, part 7 one and part 9 none.
      for (auto& kv : open) {
        list.assign(p, p + kMicheHead);
        int32_t kept = 0;
        for (int32_t i = 0; i < n; ++i) {
          const uint8_t* item = p + kMicheHead + i * kMicheSize;
          if (I32(item + 20) != kv.first) continue;
          list.insert(list.end(), item, item + kMicheSize);
          ++kept;
        }
        // The count is patched in once the filter is done, through a fresh data() because the
        // inserts may have moved the buffer.
        std::memcpy(list.data() + kAccountSize, &kept, 4);
        // Write stands left of && so that a failure in one part does not skip the others.
        ok = kv.second.writer->Write(Kind::kMiche, list.data(), list.size()) &&
             ok;
        ++kv.second.part->records;
      }
    } else {
      for (auto& kv : open) {
        ok = kv.second.writer->Write(r) && ok;
        ++kv.second.part->records;
      }
    }
    // Truth rows follow a packet of their own instrument.
    while (have_row && row.record <= index) {
      // A row below index belongs to a record already passed, so the rows are out of order. The
      // check covers rows of instruments outside this batch too, which makes each pass stop at the
      // same row.
      if (row.record < index || !IsPacket(r.kind) || code != row.code) {
        fault = truth_path + ": ground truth row for record " +
                std::to_string(row.record) + " does not match the capture";
        break;
      }
      if (target && target->sink) {
        shasim::TruthRow local = row;
        // records already counts this packet: if it is the fourth record of the part, the row gets
        // 3.
        local.record = target->part->records - 1;
        target->sink->Put(local);
        ++target->part->truth_rows;
      }
      have_row = truth.Next(&row);
    }
    ++index;
  }
  for (auto& kv : open) {
    // The writer and the sink finish before the stream is checked and closed, as a late write
    // error may show up at fclose. release() keeps the deleter from closing the file a second
    // time.
    ok = kv.second.writer->Finish() && ok;
    if (kv.second.sink) kv.second.sink->Finish();
    ok = !std::ferror(kv.second.cap.get()) && ok;
    ok = std::fclose(kv.second.cap.release()) == 0 && ok;
    if (kv.second.truth) {
      ok = !std::ferror(kv.second.truth.get()) && ok;
      ok = std::fclose(kv.second.truth.release()) == 0 && ok;
    }
  }
  if (!ok) {
    *error = "write failed";
    return false;
  }
  if (fault.empty() && !reader.error().empty())
    fault = capture_path + ": " + reader.error();
  if (fault.empty() && !truth.error().empty())
    fault = truth_path + ": " + truth.error();
  // Looked at last, since a capture that broke off would leave rows over as well.
  if (fault.empty() && have_row) {
    fault = truth_path + ": ground truth row for record " +
            std::to_string(row.record) + " beyond the capture";
  }
  // A fault of the files is the same in every pass: each pass writes its
  // parts up to it.
  if (!fault.empty() && error->empty()) *error = fault;
  // A fault still counts as a completed pass, so the caller goes on with the remaining batches.
  return true;
}

}  // namespace

SplitResult SplitByInstrument(const std::string& capture_path,
                              const std::string& truth_path,
                              const std::string& out_dir) {
  SplitResult result;
  std::vector<int32_t> codes;
  if (!ListCodes(capture_path, &codes, &result.error)) return result;
  std::string base = out_dir + "/" + Stem(capture_path) + ".";
  for (int32_t code : codes) {
    SplitPart p;
    p.code = code;
    p.capture = base + std::to_string(code) + ".cap";
    if (!truth_path.empty()) p.truth = base + std::to_string(code) + ".truth";
    result.parts.push_back(p);
  }
  // With 600 codes the passes cover 0 to 255, 256 to 511 and 512 to 599.
  for (size_t first = 0; first < codes.size(); first += kPartsPerPass) {
    size_t last = std::min(codes.size(), first + kPartsPerPass);
    if (!Pass(capture_path, truth_path, &result.parts, first, last,
              &result.error)) {
      break;
    }
  }
  if (codes.empty() && result.error.empty()) {
    // Nothing names an instrument: report the capture's own fault, if any.
    File in(std::fopen(capture_path.c_str(), "rb"));
    Reader reader(in.get());
    Record r;
    while (reader.Next(&r)) {
    }
    if (!reader.error().empty())
      result.error = capture_path + ": " + reader.error();
  }
  return result;
}

}  // namespace shacap
