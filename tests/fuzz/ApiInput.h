// The byte format that api_fuzz reads as a sequence of calls, shared with the
// programs that write seed inputs.
//
// An input is a series of calls: one operation byte (taken modulo kOpCount),
// then that operation's arguments. Each value is one selector byte: 0xFF
// means the next four bytes hold the value itself (little-endian), any other
// byte picks from a small table of its kind, so random bytes keep landing on
// the same few codes, handles, prices and order numbers and calls meet each
// other. Texts work alike with a raw field of the text's width. An input
// that runs out reads zeros.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sha.h"

namespace shafuzz {

enum Op : std::uint8_t {
  kIsExist,
  kCreate,
  kCreateByHandle,
  kDelete,
  kDeleteByHandle,
  kDeleteAllByHandle,
  kGetHandleList,
  kIsExistByHandle,
  kCreateDummy,
  kBlockLoad,  // sha_get, patch the copy, then sha_set or sha_create
  kCodeConv,
  kSetDebug,
  kSetLogging,
  kSetHoga,
  kSetHogaLadder,
  kSetSise,
  kSetFoHoga,
  kSetFoHogaLadder,
  kSetFoSise,
  kGetPrice,
  kSetReal,
  kSetOrder,
  kSetJubsu,
  kSetMiche,
  kGetMiche,
  kGetMicheAccount,
  kClearMiche,
  kCountMiche,
  kCheckMiche,
  kGetRemainOrderVol,
  kGetRemainOrderVolArray,
  kGetRemainOrderVolByOrderNo,
  kGetPriceByOrderNo,
  kGetDetailByOrderNo,
  kGetPrvChegyulDetail,
  kGetTraceInfo,
  kGetLinkedMiche,
  kIoCreate,
  kIoDelete,
  kIoGet,
  kIoGetPrice,
  kIoGetNew,
  kIoGetCancel,
  kIoGetJj,
  kIoGetPower,
  kGetIoPowerRatio,
  kIoSet,
  kGetPowerRange,
  kGetPower,
  kGetPowerRatio,
  kGetPowerRangeRatio,
  kGetPowerPercent,
  kGetMaxFilter,
  kGetMaxBold,
  kGetDistribution,
  kChGetPower,
  kGetChPowerRatio,
  kGetQueueEstimate,  // the record's size from the input: small, whole, huge
  kSetQueueEstimate,
  kOpCount
};

constexpr std::uint8_t kRaw = 0xFF;

// Kinds of value; each has its own table.
enum Kind : std::uint8_t {
  kCode,
  kHandle,
  kPrice,
  kQty,
  kVolume,
  kTime,
  kFilter,
  kOrdNo,
  kSmall,  // counts, flags, sides, levels, kinds: -2..13
  kAny,    // uniformly spread 32-bit values
};

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : p_(data), n_(size) {}
  bool Done() const { return n_ == 0; }
  std::uint8_t Byte();
  std::int32_t Raw32();
  void Bytes(void* out, std::size_t len);
  std::int32_t Value(Kind kind);
  // Fills a text field of width bytes: a table text or raw bytes.
  void Text(char* out, std::size_t width, Kind text_kind);

 private:
  const std::uint8_t* p_;
  std::size_t n_;
};

// Kinds of text.
constexpr Kind kAccountText = kCode;
constexpr Kind kGubunText = kHandle;
constexpr Kind kSideText = kPrice;
constexpr Kind kCodeText = kQty;

class Writer {
 public:
  void Op(Op op) { out_.push_back(static_cast<std::uint8_t>(op)); }
  void Byte(std::uint8_t b) { out_.push_back(b); }
  void Raw32(std::int32_t v);
  void Value(std::int32_t v) {
    Byte(kRaw);
    Raw32(v);
  }
  void Text(const char* text, std::size_t width);
  const std::vector<std::uint8_t>& Bytes() const { return out_; }

 private:
  std::vector<std::uint8_t> out_;
};

// The records the feed and order operations take, field by field, in the
// same order for reading and writing.
void Read(Reader& r, _sha_hoga_packet* p);
void Read(Reader& r, _sha_sise_packet* p);
void Read(Reader& r, _sha_fo_hoga_packet* p);
void Read(Reader& r, SHA_REAL_INFO* e);
void Read(Reader& r, SHA_MICHE_INFO* m);
void Read(Reader& r, SHA_EVENT* e);
void Write(Writer& w, const _sha_hoga_packet& p);
void Write(Writer& w, const _sha_sise_packet& p);
void Write(Writer& w, const _sha_fo_hoga_packet& p);
void Write(Writer& w, const SHA_REAL_INFO& e);
void Write(Writer& w, const SHA_MICHE_INFO& m);
void Write(Writer& w, const SHA_EVENT& e);

}  // namespace shafuzz
