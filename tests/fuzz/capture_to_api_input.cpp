// Turns a capture into an api_fuzz input that makes the same calls, so
// simulated sessions seed the fuzzer with realistic books and own orders.
// Blocks are left out: the fuzzer builds its blocks from sha_get. Each
// FILTER given opens a flow watch of that filter with every registration.
//
//   capture_to_api_input CAPTURE OUTPUT [FILTER...]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "formats/CaptureIo.h"
#include "fuzz/ApiInput.h"
#include "sha.h"

namespace {

using shacap::Kind;
using shafuzz::Writer;

// Reads a capture record by record and writes each state-changing call in the byte order that
// Session::Call of api_fuzz.cpp reads. Convert takes fields out of a payload by offset, through
// Int for single numbers and As for whole structures, and appends them to one Writer. The order of
// its Op, Value, Text, Write and Byte calls must match the draws there, or everything after the
// first mismatch is read as something else. The output is opened only once the whole capture has
// been read without a fault.
std::int32_t Int(const shacap::Record& r, std::size_t at) {
  std::int32_t v = 0;
  // A field that would run past the payload reads as 0: with 12 bytes, offset 8 is read and offset
  // 9 is not. Copying bytes also allows unaligned offsets such as 11.
  if (at + 4 <= r.payload.size()) std::memcpy(&v, r.payload.data() + at, 4);
  return v;
}

template <class T>
T As(const shacap::Record& r, std::size_t at = 0) {
  // All or nothing: a payload too short for the whole structure gives one that is all zero, never
  // a partly filled one.
  T v{};
  if (at + sizeof v <= r.payload.size())
    std::memcpy(&v, r.payload.data() + at, sizeof v);
  return v;
}

// Set by main from the command line before the first record is converted, and only read
// afterwards.
std::vector<int> g_watch_filters;

// Every call but sha_get and the queries; false for a record left out.
bool Convert(const shacap::Record& r, Writer& w) {
  // The watches are written ahead of the registration itself, each with the code and handle of
  // that registration, so one record can become several calls.
  if (r.kind == Kind::kCreateByHandle) {
    for (int filter : g_watch_filters) {
      w.Op(shafuzz::kIoCreate);
      w.Value(Int(r, 0));
      w.Value(filter);
      w.Value(Int(r, 4));
    }
  }
  switch (r.kind) {
    case Kind::kCreate:
      w.Op(shafuzz::kCreate);
      w.Value(Int(r, 0));
      return true;
    case Kind::kCreateByHandle:
    case Kind::kDeleteByHandle:
      w.Op(r.kind == Kind::kCreateByHandle ? shafuzz::kCreateByHandle
                                           : shafuzz::kDeleteByHandle);
      w.Value(Int(r, 0));
      w.Value(Int(r, 4));
      return true;
    case Kind::kDelete:
    case Kind::kCreateDummy:
      w.Op(r.kind == Kind::kDelete ? shafuzz::kDelete : shafuzz::kCreateDummy);
      w.Value(Int(r, 0));
      return true;
    case Kind::kDeleteAllByHandle:
      w.Op(shafuzz::kDeleteAllByHandle);
      w.Value(Int(r, 0));
      return true;
    case Kind::kHoga:
      w.Op(shafuzz::kSetHoga);
      Write(w, As<_sha_hoga_packet>(r));
      w.Byte(1);  // not a null packet
      return true;
    case Kind::kSise:
      w.Op(shafuzz::kSetSise);
      Write(w, As<_sha_sise_packet>(r));
      w.Byte(1);  // keep the captured volume
      // The second byte answers the null test of the fuzzer: 1 % 32 is not 0, so the packet is
      // passed on.
      w.Byte(1);
      return true;
    case Kind::kFoHoga:
    case Kind::kFoSise:
      w.Op(r.kind == Kind::kFoHoga ? shafuzz::kSetFoHoga : shafuzz::kSetFoSise);
      Write(w, As<_sha_fo_hoga_packet>(r));
      w.Byte(1);
      return true;
    case Kind::kReal:
    case Kind::kOrder:
    case Kind::kJubsu:
      w.Op(r.kind == Kind::kReal    ? shafuzz::kSetReal
           : r.kind == Kind::kOrder ? shafuzz::kSetOrder
                                    : shafuzz::kSetJubsu);
      Write(w, As<SHA_REAL_INFO>(r));
      w.Byte(1);
      return true;
    case Kind::kMiche: {
      char account[11] = {};
      // The account takes the first 11 bytes of the payload. A shorter payload leaves the
      // remaining characters zero.
      std::memcpy(account, r.payload.data(),
                  std::min<std::size_t>(11, r.payload.size()));
      const std::int32_t n = Int(r, 11);
      w.Op(shafuzz::kSetMiche);
      w.Text(account, sizeof account);
      w.Value(n);
      // The count sits at offset 11 and the records follow from 15, 80 bytes each, so record 2
      // starts at 175. One cut off by the end of the payload is written as zeros, which keeps the
      // number of records equal to the count before them.
      for (std::int32_t i = 0; i < n; ++i)
        Write(w, As<SHA_MICHE_INFO>(r, 15 + 80 * static_cast<std::size_t>(i)));
      return true;
    }
    case Kind::kClearMiche: {
      char account[11] = {};
      std::memcpy(account, r.payload.data(),
                  std::min<std::size_t>(11, r.payload.size()));
      w.Op(shafuzz::kClearMiche);
      w.Text(account, sizeof account);
      return true;
    }
    case Kind::kIoCreate:
    case Kind::kIoDelete:
      w.Op(r.kind == Kind::kIoCreate ? shafuzz::kIoCreate : shafuzz::kIoDelete);
      w.Value(Int(r, 0));
      w.Value(Int(r, 4));
      w.Value(Int(r, 8));
      return true;
    case Kind::kIoSet: {
      const std::int32_t n = Int(r, 8);
      w.Op(shafuzz::kIoSet);
      w.Value(Int(r, 0));
      w.Value(Int(r, 4));
      w.Value(n);
      // Events follow three 4-byte numbers, so they start at 12 and take 32 bytes each: event 1 is
      // at 44.
      for (std::int32_t i = 0; i < n; ++i)
        Write(w, As<SHA_EVENT>(r, 12 + 32 * static_cast<std::size_t>(i)));
      return true;
    }
    // Nothing is appended for such a record; main only counts it as left out.
    default:
      return false;
  }
}

}  // namespace

// Returns 2 for a wrong command line, 1 when a file or the capture fails, and 0 once the output is
// written.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: capture_to_api_input CAPTURE OUTPUT [FILTER...]\n");
    return 2;
  }
  for (int i = 3; i < argc; ++i) g_watch_filters.push_back(std::atoi(argv[i]));
  std::FILE* in = std::fopen(argv[1], "rb");
  if (in == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  shacap::Reader reader(in);
  Writer w;
  shacap::Record r;
  int kept = 0, left = 0;
  while (reader.Next(&r)) (Convert(r, w) ? kept : left)++;
  std::fclose(in);
  // The loop ends the same way at the end of the capture and at a fault, so only the error text
  // tells them apart.
  if (!reader.error().empty()) {
    std::fprintf(stderr, "%s: %s\n", argv[1], reader.error().c_str());
    return 1;
  }
  std::FILE* out = std::fopen(argv[2], "wb");
  // The null test comes first, so fwrite runs only on an open file. Writing fewer bytes than asked
  // counts as failure too.
  if (out == nullptr || std::fwrite(w.Bytes().data(), 1, w.Bytes().size(),
                                    out) != w.Bytes().size()) {
    std::perror(argv[2]);
    return 1;
  }
  std::fclose(out);
  std::printf("%d calls written, %d records left out\n", kept, left);
  return 0;
}
