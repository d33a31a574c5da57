/*
 * Converts between the bytes of a capture and a list of calls. ReadCalls checks each size before
 * it reads, and on a fault returns the calls gathered so far along with a message; WriteCalls lays
 * the same fields out again without padding.
 */
#include "support/CaptureCalls.h"

#include <cstring>

namespace shatest {
namespace {

// Copies the bytes because a record can start at an unaligned offset. The caller must have checked
// that four bytes remain.
std::uint32_t U32(const std::string& b, std::size_t at) {
  std::uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

}  // namespace

std::vector<Call> ReadCalls(const std::string& bytes, std::string* error) {
  std::vector<Call> calls;
  error->clear();
  if (bytes.size() < sizeof(SHA_CAPTURE_HEADER) ||
      U32(bytes, 0) != SHA_CAPTURE_MAGIC ||
      U32(bytes, 4) != SHA_CAPTURE_VERSION) {
    *error = "no capture header";
    return calls;
  }
  std::size_t at = sizeof(SHA_CAPTURE_HEADER);
  while (at < bytes.size()) {
    // A kind of 0: where a running (or killed) recording has not written
    // yet; the capture ends there.
    if (bytes.size() - at >= 4 && U32(bytes, at) == 0) break;
    if (bytes.size() - at < sizeof(SHA_CAPTURE_RECORD)) {
      *error = "record header cut at offset " + std::to_string(at);
      break;
    }
    const std::uint32_t length = U32(bytes, at + 4);
    // Subtracting from what remains avoids an overflow in at + length, and the header check above
    // keeps the result from going below zero. With 20 bytes left and an 8-byte header, a length of
    // 12 fits and 13 is cut.
    if (length > SHA_CAPTURE_MAX_PAYLOAD ||
        bytes.size() - at - sizeof(SHA_CAPTURE_RECORD) < length) {
      *error = "record cut at offset " + std::to_string(at);
      break;
    }
    Call c;
    c.kind = U32(bytes, at);
    const char* p = bytes.data() + at + sizeof(SHA_CAPTURE_RECORD);
    c.payload.assign(p, p + length);
    calls.push_back(std::move(c));
    at += sizeof(SHA_CAPTURE_RECORD) + length;
  }
  return calls;
}

std::string WriteCalls(const std::vector<Call>& calls) {
  std::string out;
  auto put = [&](std::uint32_t v) {
    out.append(reinterpret_cast<const char*>(&v), 4);
  };
  put(SHA_CAPTURE_MAGIC);
  put(SHA_CAPTURE_VERSION);
  for (const Call& c : calls) {
    put(c.kind);
    put(static_cast<std::uint32_t>(c.payload.size()));
    out.append(c.payload.begin(), c.payload.end());
  }
  return out;
}

}  // namespace shatest
