// Order-level data in the LOBSTER layout: a message file, one event per
// row, and optionally an orderbook file holding the book after each event.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace shafmt {

// Message types of the format.
enum LobsterType : int {
  kLobsterNew = 1,
  kLobsterPartialCancel = 2,
  kLobsterDelete = 3,
  kLobsterExecute = 4,
  kLobsterHidden = 5,
  kLobsterCross = 6,
  kLobsterHalt = 7,
};

// Prices of the format are US dollars times 10,000.
inline constexpr int64_t kLobsterPriceUnit = 10000;
// A missing level of an orderbook row.
inline constexpr int64_t kLobsterNoPrice = 9999999999;

struct LobsterMessage {
  int64_t time_ns = 0;  // after midnight
  int type = 0;
  int64_t id = 0;
  int32_t size = 0;
  int64_t price = 0;
  int direction = 0;  // -1 a sell order, 1 a buy order
};

struct LobsterLevel {
  int64_t price = 0;
  int64_t size = 0;
};

// Levels 1..N of each side, best first; missing levels are left out.
struct LobsterBookRow {
  std::vector<LobsterLevel> ask, bid;
};

// Reads one row (with or without its line end); a 7th column, as some
// publishers add, is ignored. False with a reason for anything else.
bool ParseLobsterMessage(const std::string& line, LobsterMessage* out,
                         std::string* error);
// A row of 4 x depth columns.
bool ParseLobsterBookRow(const std::string& line, int depth,
                         LobsterBookRow* out, std::string* error);

std::string FormatLobsterMessage(const LobsterMessage& m);
// Missing levels are written as the format writes them: +-9999999999 and 0.
std::string FormatLobsterBookRow(const LobsterBookRow& row, int depth);

// The depth a LOBSTER file name states ("..._message_10.csv" gives 10), 0
// when it states none.
int LobsterDepthFromName(const std::string& path);

}  // namespace shafmt
