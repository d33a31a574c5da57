// A capture as the calls it holds, read with nothing but sha_capture.h, and
// made again through the exports: what a host on any target can do.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sha_capture.h"

namespace shatest {

struct Call {
  std::uint32_t kind = 0;
  std::vector<std::uint8_t> payload;
};

// The records of a capture's bytes. A header that is not a capture's, or a
// record cut short, ends the list with a message in error; "" when whole.
std::vector<Call> ReadCalls(const std::string& bytes, std::string* error);

// Makes the call a record stands for, on copies of its payload, as the
// host made it.
void MakeCall(const Call& call);

// The bytes of a capture holding the calls.
std::string WriteCalls(const std::vector<Call>& calls);

}  // namespace shatest
