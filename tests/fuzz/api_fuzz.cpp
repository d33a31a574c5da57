// Reads its input as a sequence of calls to the C interface (ApiInput.h) and
// checks every invariant of the engine after each call; a violation aborts.
// Each input starts from a freshly built engine.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/Capacity.h"
#include "engine/ShaEngine.h"
#include "fuzz/ApiInput.h"
#include "sha.h"
#include "support/EngineInvariants.h"
#include "support/FreshEngine.h"

// Turns the bytes of one input into calls on the C interface and aborts on the first broken rule.
// LLVMFuzzerTestOneInput rebuilds the engine and hands the bytes to Session::Run, which picks an
// operation from a byte, has Call draw its arguments from the same reader, and then runs the
// checks. Records that come back as pointers go to Touch, whose sums end in this volatile so the
// reads cannot be optimized away. The order in which Call and its helpers draw values is the input
// format, and capture_to_api_input.cpp writes that same order.
volatile unsigned g_touch_sink = 0;

namespace {

using namespace shafuzz;

// Bounds the time one input can take; bytes left after this many calls are ignored.
constexpr int kMaxCalls = 4000;
constexpr int kFullCheckEvery = 32;

// Reads a returned record whole, so a pointer outside live memory shows.
void Touch(const void* p, std::size_t size) {
  // Null is an ordinary answer from the lookups, so callers pass results on without testing them.
  if (p == nullptr) return;
  std::vector<unsigned char> copy(size);
  std::memcpy(copy.data(), p, size);
  unsigned sum = 0;
  for (unsigned char c : copy) sum += c;
  g_touch_sink = g_touch_sink + sum;
}

// A whole estimate record agrees with its result: located orders have an
// ordered range of finite quantities, unlocated ones no estimate at all.
void CheckEstimate(int r, const SHA_QUEUE_ESTIMATE& e) {
  // The result must equal the located field and be 0 or 1. Only the upper end is tested for being
  // finite, because 0 <= low <= ahead <= high then bounds the other two. NaN fails every
  // comparison, so it is caught as well. For example low 2, ahead 5, high 4 fails on ahead <=
  // high.
  const bool ok =
      r == e.located &&
      (r == 0 ? e.ahead == 0 && e.ahead_low == 0 && e.ahead_high == 0 &&
                    e.orders_ahead == 0
              : r == 1 && std::isfinite(e.ahead_high) && e.ahead_low >= 0 &&
                    e.ahead_low <= e.ahead && e.ahead <= e.ahead_high &&
                    std::isfinite(e.ahead_mean) && e.ahead_mean >= 0 &&
                    e.orders_ahead >= 0 &&
                    e.back_share >= 0 && e.back_share <= 1);
  if (!ok) {
    std::fprintf(stderr,
                 "queue estimate %d: located %d ahead %g [%g, %g] mean %g "
                 "orders %g back %g\n",
                 r, e.located, e.ahead, e.ahead_low, e.ahead_high,
                 e.ahead_mean, e.orders_ahead, e.back_share);
    std::abort();
  }
}

// Gives an output record its own heap block, so a write past its end leaves the allocation instead
// of landing in a neighbouring local. T must be a plain record, since its bytes are cleared
// directly.
template <class T>
std::unique_ptr<T> Zeroed() {
  auto p = std::make_unique<T>();
  std::memset(p.get(), 0, sizeof(T));
  return p;
}

// An empty string means that nothing is broken. The text names a span of calls because the full
// check runs only every kFullCheckEvery calls, so the cause may lie up to 31 calls before the one
// named.
void Check(const std::string& broken, int calls, int op) {
  if (broken.empty()) return;
  std::fprintf(stderr,
               "invariant broken by call %d (op %d) or one of the %d before "
               "it: %s\n",
               calls, op, kFullCheckEvery - 1, broken.c_str());
  std::abort();
}

// The state of one input: the reader, which must outlive the session, the running volumes, and
// storage for records handed back to the library as copies.
class Session {
 public:
  explicit Session(Reader& r) : r_(r) {}

  // The registry after every call, and every invariant (tables, flows,
  // links) every kFullCheckEvery calls and after the last: a violation is
  // then found within that many calls of its cause, at a fraction of the
  // cost of checking everything after each.
  void Run() {
    int calls = 0;
    int op = -1;
    for (; !r_.Done() && calls < kMaxCalls; ++calls) {
      // The remainder maps any byte to an operation number below kOpCount, so no input is rejected
      // as malformed.
      op = r_.Byte() % kOpCount;
      Call(op);
      // The index counts from 0, so the first full check follows the call with index 31, the 32nd.
      const bool full = (calls + 1) % kFullCheckEvery == 0;
      Check(full ? shatest::CheckEngine()
                 : shatest::CheckRegistry(TheEngine()),
            calls, op);
    }
    // Covers the tail the loop left. After 40 calls the last full check was at 32, so this one
    // covers the other 8; after 64 calls it is skipped because the loop has just done it.
    if (calls % kFullCheckEvery != 0) Check(shatest::CheckEngine(), calls, op);
  }

 private:
  // Each of these helpers consumes input. C++ leaves the order in which arguments are evaluated
  // open, so a call that needs two draws stores the earlier ones in locals first; otherwise the
  // same input could mean different calls under different compilers.
  int Code() { return r_.Value(kCode); }
  int Handle() { return r_.Value(kHandle); }
  int Price() { return r_.Value(kPrice); }
  int Filter() { return r_.Value(kFilter); }
  int OrdNo() { return r_.Value(kOrdNo); }
  int Small() { return r_.Value(kSmall); }
  // A count of records the fuzzer must allocate: any negative, at most one
  // account listing.
  int Count() {
    // Negative counts pass through unchanged to test how the library takes them. A value above the
    // limit wraps into 0 to kMicheAccountMax: one above the limit becomes 0, two above becomes 1.
    const int v = Small();
    return v > sha::kMicheAccountMax ? v % (sha::kMicheAccountMax + 1) : v;
  }

  // Fills exactly sha::kAccountLen bytes, so out must be an array of at least that size.
  void Account(char* out) { r_.Text(out, sha::kAccountLen, kAccountText); }

  // A level the host could hand back: none, a live one, or a copy.
  _sha_index* Level() {
    const int code = Code();
    const int kind = r_.Byte() % 4;
    if (kind == 0) return nullptr;
    _sha_data* block = sha_get(code);
    if (block == nullptr) return nullptr;
    // Drawn before the kind is tested, so a lookup by price consumes this byte too. Moving it
    // would change how the rest of an input is read.
    _sha_index* live = &block->index[r_.Byte() % sha::kLevelCount];
    if (kind == 1) return sha_get_price(code, Price());
    if (kind == 2) return live;
    // The copy has the contents of a live level but an address outside the engine's tables. It is
    // a member so that the pointer stays valid after the return; the next copy overwrites it.
    level_copy_ = *live;
    return &level_copy_;
  }

  // An order record the host could hand back: none, a live one, or a copy
  // with any link value.
  SHA_MICHE_INFO* Order() {
    const int kind = r_.Byte() % 3;
    if (kind == 0) return nullptr;
    char account[sha::kAccountLen];
    Account(account);
    SHA_MICHE_INFO* live = sha_get_miche(account, OrdNo());
    // When no order matches, the null from the lookup is returned for kind 2 as well, and no link
    // value is drawn.
    if (kind == 1 || live == nullptr) return live;
    order_copy_ = *live;
    const std::int32_t trace = r_.Value(kAny);
    // Zero keeps the link copied from the live record. Any other value replaces its four bytes, so
    // the library can be handed a link it did not make.
    if (trace != 0) std::memcpy(&order_copy_.trace, &trace, 4);
    return &order_copy_;
  }

  // Counts the registrations of a code by scanning the engine's own pair list, which tells
  // kGetHandleList how large a buffer to give a call that takes no length.
  int HandleCount(int code) {
    const TzList* pairs = sha::core::PairList(TheEngine());
    int n = 0;
    for (int i = 0; i < pairs->Count; ++i) n += pairs->GetKey(i) == code;
    return n;
  }

  // Advances the running volume of a code, which starts at 0 and is shared by the stock and
  // futures cases. The sum is made in 64 bits and then cut to 32, so it wraps instead of
  // overflowing a signed int: 2147483647 plus 1 becomes -2147483648.
  int NextVolume(int code) {
    int& vol = volume_[code];
    const std::int64_t next =
        static_cast<std::int64_t>(vol) + r_.Value(kVolume);
    vol = static_cast<int>(static_cast<std::uint32_t>(next));
    return vol;
  }

  // Ten prices a side around a best bid, a tick of 10 to 30.
  void Ladder(_sha_hoga_item* hoga, int levels) {
    const int best_bid = Price();
    const int tick = 10 * (1 + r_.Byte() % 3);
    // Between 0 and all levels are filled. The rest are zeroed, so a book may be short or wholly
    // empty.
    const int depth = std::min(levels, r_.Byte() % (levels + 1));
    for (int i = 0; i < levels; ++i) {
      if (i >= depth) {
        hoga[i] = {};
        continue;
      }
      // With a best bid of 1000 and a tick of 10 the asks run 1010, 1020 and the bids 1000, 990,
      // so the two sides do not cross. The sums are 64-bit because a drawn price may lie near the
      // end of the int range; the casts below wrap them.
      const std::int64_t ask =
          best_bid + static_cast<std::int64_t>(tick) * (i + 1);
      const std::int64_t bid = best_bid - static_cast<std::int64_t>(tick) * i;
      hoga[i].medo_price = static_cast<int>(static_cast<std::uint32_t>(ask));
      hoga[i].mesu_price = static_cast<int>(static_cast<std::uint32_t>(bid));
      hoga[i].medo_qty = r_.Value(kQty);
      hoga[i].mesu_qty = r_.Value(kQty);
    }
  }

  void BlockLoad() {
    auto block = Zeroed<_sha_data>();
    // Starts from a real block when the code has one, so the patches damage an otherwise plausible
    // state; without one the block stays all zero.
    if (const _sha_data* live = sha_get(Code())) *block = *live;
    const int patches = r_.Byte() % 12;
    for (int k = 0; k < patches; ++k) Patch(*block);
    // A second draw, so a block copied from one code may be loaded under another.
    const int code = Code();
    switch (r_.Byte() % 3) {
      case 0:
        sha_set(code, block.get());
        break;
      // Deleting first means the create loads the block where nothing is registered under the
      // code.
      case 1:
        sha_delete(code);
        sha_create(code, block.get());
        break;
      default:
        // Without the delete, the create may meet a code that already exists.
        sha_create(code, block.get());
        break;
    }
  }

  void Patch(_sha_data& block) {
    // The level, the entry and the value are drawn for every patch, whether or not the chosen case
    // uses them.
    _sha_index& level = block.index[r_.Byte() % sha::kLevelCount];
    const int j = r_.Byte() % sha::kDetailCount;
    const std::int32_t v = r_.Value(kAny);
    switch (r_.Byte() % 14) {
      case 0: {
        // Picks any byte of the block, padding included. The offset is unsigned and reduced by the
        // block size, so the write stays inside it.
        const std::uint32_t at =
            static_cast<std::uint32_t>(r_.Raw32()) % sizeof(_sha_data);
        reinterpret_cast<unsigned char*>(&block)[at] =
            static_cast<unsigned char>(v);
        break;
      }
      case 1:
        level.price = r_.Value(kPrice);
        break;
      case 2:
        level.detail_cnt = v;
        break;
      case 3:
        level.total_qty = v;
        break;
      case 4:
        level.lump_flag = v;
        break;
      case 5:
        level.lump_qty = v;
        break;
      case 6:
        level.hoga_tp = v;
        break;
      case 7:
        level.detail[j].qty = r_.Value(kQty);
        break;
      case 8:
        // Writes the link as four raw bytes, so a loaded block can carry a link to an order that
        // does not exist.
        std::memcpy(&level.detail[j].miche, &v, 4);
        break;
      case 9:
        level.detail[j].time = r_.Value(kTime);
        break;
      case 10:
        level.hoga_qty = v;
        break;
      case 11:
        // The code stored inside the block may differ from the code it is then loaded under.
        block.code = Code();
        break;
      case 12:
        block.last.vol = r_.Value(kVolume);
        break;
      default: {
        _sha_hoga_item& h = block.last.hoga[r_.Byte() % sha::kQuoteLevels];
        h.medo_price = Price();
        h.mesu_price = Price();
        h.medo_qty = r_.Value(kQty);
        h.mesu_qty = r_.Value(kQty);
        break;
      }
    }
  }

  void Call(int op);

  Reader& r_;
  // The last volume given per code. It lives as long as the session, so each input starts its
  // volumes at 0.
  std::map<int, int> volume_;
  _sha_index level_copy_;
  SHA_MICHE_INFO order_copy_;
};

// Draws the arguments of one operation and makes the call. Plain return values are dropped, since
// the invariant checks in Run judge the effect. Changing the number, order or kind of draws in a
// case changes what existing inputs mean and must be matched in Convert of
// capture_to_api_input.cpp.
void Session::Call(int op) {
  char account[sha::kAccountLen];
  switch (op) {
    case kIsExist:
      sha_is_exist(Code());
      break;
    case kCreate:
      sha_create(Code(), nullptr);
      break;
    case kCreateByHandle: {
      const int code = Code();
      sha_create_by_handle(code, Handle());
      break;
    }
    case kDelete:
      sha_delete(Code());
      break;
    case kDeleteByHandle: {
      const int code = Code();
      sha_delete_by_handle(code, Handle());
      break;
    }
    case kDeleteAllByHandle:
      sha_delete_all_by_handle(Handle());
      break;
    case kGetHandleList: {
      const int code = Code();
      // Exactly as many slots as the code has registrations, so a handle too many is written past
      // the allocation. With none, the call gets the address of a local instead of null.
      std::vector<int> handles(HandleCount(code) + 0);
      int* out = handles.empty() ? nullptr : handles.data();
      int dummy;
      sha_get_handle_list(code, out != nullptr ? out : &dummy);
      break;
    }
    case kIsExistByHandle: {
      const int code = Code();
      sha_is_exist_by_handle(code, Handle());
      break;
    }
    case kCreateDummy:
      sha_create_dummy(Code());
      break;
    case kBlockLoad:
      BlockLoad();
      break;
    case kCodeConv: {
      char text[16];
      r_.Text(text, sizeof text - 1, kCodeText);
      // The draw fills 15 bytes and the last is set here, so the string ends whatever was drawn.
      text[sizeof text - 1] = '\0';
      const char kinds[] = {'1', '2', '4', '5', '3', 0};
      const char kind = kinds[r_.Byte() % sizeof kinds];
      sha_code_conv(r_.Byte() % 16 == 0 ? nullptr : text, kind);
      break;
    }
    case kSetDebug: {
      const int code = Code();
      sha_set_debug(code, r_.Byte() % 8 == 0);
      break;
    }
    case kSetLogging: {
      const int code = Code();
      const int filter = Filter();
      const int handle = Handle();
      sha_set_logging(code, filter, handle, r_.Byte() % 4 == 0);
      break;
    }
    case kSetHoga: {
      _sha_hoga_packet p;
      Read(r_, &p);
      // The packet is read in full before this byte decides whether null is passed instead.
      // Multiples of 32 mean null; the converter writes 1 to keep the packet.
      sha_set_hoga(r_.Byte() % 32 == 0 ? nullptr : &p);
      break;
    }
    case kSetHogaLadder: {
      _sha_hoga_packet p;
      // Clears the fields this case does not set, which would otherwise hold leftover stack bytes
      // and make a run unrepeatable.
      std::memset(&p, 0, sizeof p);
      p.code = Code();
      p.time = r_.Value(kTime);
      Ladder(p.hoga, sha::kStockLevels);
      p.vol = NextVolume(p.code);
      sha_set_hoga(&p);
      break;
    }
    case kSetSise: {
      _sha_sise_packet p;
      Read(r_, &p);
      // An even byte replaces the drawn volume with the running one, so trades often follow from
      // the volume before; an odd byte keeps it as drawn.
      if (r_.Byte() % 2 == 0) p.vol = NextVolume(p.code);
      sha_set_sise(r_.Byte() % 32 == 0 ? nullptr : &p);
      break;
    }
    case kSetFoHoga:
    case kSetFoSise: {
      auto fn = op == kSetFoHoga ? sha_set_fo_hoga : sha_set_fo_sise;
      _sha_fo_hoga_packet p;
      Read(r_, &p);
      fn(r_.Byte() % 32 == 0 ? nullptr : &p);
      break;
    }
    case kSetFoHogaLadder: {
      _sha_fo_hoga_packet p;
      std::memset(&p, 0, sizeof p);
      p.code = Code();
      p.time = r_.Value(kTime);
      Ladder(p.hoga, sha::kFoLevels);
      // The trade is at the best bid or 10 above it, which is the best ask when the tick is 10: a
      // bid of 1000 gives 1000 or 1010. Unsigned addition wraps at the top of the range.
      p.price =
          static_cast<int>(static_cast<std::uint32_t>(p.hoga[0].mesu_price) +
                           (r_.Byte() % 2) * 10u);
      p.vol = NextVolume(p.code);
      (r_.Byte() % 2 == 0 ? sha_set_fo_hoga : sha_set_fo_sise)(&p);
      break;
    }
    case kGetPrice: {
      const int code = Code();
      Touch(sha_get_price(code, Price()), sizeof(_sha_index));
      break;
    }
    case kSetReal:
    case kSetOrder:
    case kSetJubsu: {
      auto fn = op == kSetReal    ? sha_set_real
                : op == kSetOrder ? sha_set_order
                                  : sha_set_jubsu;
      SHA_REAL_INFO e;
      Read(r_, &e);
      fn(r_.Byte() % 32 == 0 ? nullptr : &e);
      break;
    }
    case kSetMiche: {
      Account(account);
      const int count = Count();
      std::vector<SHA_MICHE_INFO> list(std::max(count, 0));
      for (auto& m : list) Read(r_, &m);
      // A zero or negative count leaves the list empty, and the call then gets null together with
      // that count.
      sha_set_miche(account, count, list.empty() ? nullptr : list.data());
      break;
    }
    case kGetMiche: {
      Account(account);
      Touch(sha_get_miche(account, OrdNo()), sizeof(SHA_MICHE_INFO));
      break;
    }
    case kGetMicheAccount: {
      Account(account);
      std::vector<SHA_MICHE_INFO*> out(sha::kMicheAccountMax);
      const int n = sha_get_miche_account(account, out.data());
      // The returned count is capped at the size of the array, so Touch never takes a pointer from
      // beyond it; a negative count touches nothing.
      for (int i = 0; i < std::min(n, sha::kMicheAccountMax); ++i)
        Touch(out[i], sizeof(SHA_MICHE_INFO));
      break;
    }
    case kClearMiche:
      Account(account);
      sha_clear_miche(account);
      break;
    case kCountMiche:
      sha_count_miche();
      break;
    case kCheckMiche:
      sha_check_miche();
      break;
    case kGetRemainOrderVol: {
      _sha_index* level = Level();
      SHA_MICHE_INFO* order = Order();
      auto out = Zeroed<SHA_REMAIN_ORDER_VOL>();
      sha_get_remain_order_vol(level, order, out.get());
      break;
    }
    case kGetRemainOrderVolArray: {
      Account(account);
      std::vector<SHA_REMAIN_ORDER_VOL> out(sha::kRemainArray);
      sha_get_remain_order_vol_array(account, Code(), out.data());
      break;
    }
    case kGetRemainOrderVolByOrderNo: {
      Account(account);
      auto out = Zeroed<SHA_REMAIN_ORDER_VOL>();
      sha_get_remain_order_vol_by_orderno(account, OrdNo(), out.get());
      break;
    }
    case kGetPriceByOrderNo:
      Account(account);
      Touch(sha_get_price_by_orderno(account, OrdNo()), sizeof(_sha_index));
      break;
    case kGetDetailByOrderNo:
      Account(account);
      Touch(sha_get_detail_by_orderno(account, OrdNo()), sizeof(_sha_detail));
      break;
    case kGetPrvChegyulDetail: {
      const int code = Code();
      const int min_qty = r_.Value(kQty);
      const int side = Small();
      std::vector<_sha_detail> out(sha::kDetailCount);
      sha_get_prv_chegyul_detail(code, min_qty, side, out.data());
      break;
    }
    case kGetTraceInfo:
      Touch(sha_get_trace_info(Order()), sizeof(SHA_TRACE_INFO));
      break;
    case kGetLinkedMiche: {
      _sha_index* level = Level();
      _sha_detail entry = {};
      const _sha_detail* at = nullptr;
      if (level != nullptr) {
        // The entry comes from the drawn level, which may be live or a copy. Without a level it is
        // either a lone entry with an arbitrary link or null.
        at = &level->detail[r_.Byte() % sha::kDetailCount];
      } else if (r_.Byte() % 2 == 0) {
        const std::int32_t v = r_.Value(kAny);
        std::memcpy(&entry.miche, &v, 4);
        at = &entry;
      }
      Touch(sha_get_linked_miche(at), sizeof(SHA_MICHE_INFO));
      break;
    }
    case kIoCreate:
    case kIoDelete:
    case kIoGet:
    case kIoGetNew:
    case kIoGetCancel:
    case kIoGetJj: {
      const int code = Code();
      const int filter = Filter();
      const int handle = Handle();
      if (op == kIoCreate) sha_io_create(code, filter, handle);
      if (op == kIoDelete) sha_io_delete(code, filter, handle);
      if (op == kIoGet) Touch(sha_io_get(code, filter, handle), sizeof(SHA_IO));
      if (op == kIoGetNew)
        Touch(sha_io_get_new(code, filter, handle), sizeof(SHA_IO_LIST));
      if (op == kIoGetCancel)
        Touch(sha_io_get_cancel(code, filter, handle), sizeof(SHA_IO_LIST));
      if (op == kIoGetJj)
        Touch(sha_io_get_jj(code, filter, handle), sizeof(SHA_IO_JJ_LIST));
      break;
    }
    case kIoGetPrice: {
      const int code = Code();
      const int filter = Filter();
      const int handle = Handle();
      Touch(sha_io_get_price(code, filter, handle, Price()),
            sizeof(SHA_IO_PRICE));
      break;
    }
    case kIoGetPower:
    case kChGetPower: {
      auto fn = op == kIoGetPower ? sha_io_get_power : sha_ch_get_power;
      const int code = Code();
      const int filter = Filter();
      const int handle = Handle();
      auto rec = Zeroed<SHA_IO_POWER>();
      // The record carries arguments in as well as results out, so these two fields are set before
      // the call and the rest stay zero.
      rec->min_qty = r_.Value(kQty);
      rec->level_cnt = Small();
      fn(code, filter, handle, rec.get());
      break;
    }
    case kGetIoPowerRatio:
    case kGetChPowerRatio: {
      auto fn = op == kGetIoPowerRatio ? sha_get_io_power_ratio
                                       : sha_get_ch_power_ratio;
      const int code = Code();
      const int filter = Filter();
      const int level_cnt = Small();
      fn(code, filter, level_cnt, Handle());
      break;
    }
    case kIoSet: {
      const int code = Code();
      const int filter = Filter();
      const int count = Count();
      std::vector<SHA_EVENT> events(std::max(count, 0));
      for (auto& e : events) Read(r_, &e);
      sha_io_set(code, filter, count, events.empty() ? nullptr : events.data());
      break;
    }
    case kGetPowerRange:
    case kGetPower:
    case kGetPowerPercent: {
      const int code = Code();
      // Drawn as a quantity, not through Filter() as the flow watches are.
      const int filter = r_.Value(kQty);
      const int count = Small();
      auto out = Zeroed<SHA_POWER>();
      if (op == kGetPowerRange)
        sha_get_power_range(code, filter, count, out.get());
      if (op == kGetPower) sha_get_power(code, filter, out.get());
      if (op == kGetPowerPercent)
        sha_get_power_percent(code, filter, count, out.get());
      break;
    }
    case kGetPowerRatio:
    case kGetPowerRangeRatio: {
      const int code = Code();
      const int filter = r_.Value(kQty);
      const int count = Small();
      if (op == kGetPowerRatio) sha_get_power_ratio(code, filter);
      if (op == kGetPowerRangeRatio)
        sha_get_power_range_ratio(code, filter, count);
      break;
    }
    case kGetMaxFilter:
    case kGetMaxBold: {
      const int code = Code();
      const int n = r_.Value(kAny);
      const int side = Small();
      if (op == kGetMaxFilter) sha_get_max_filter(code, n);
      if (op == kGetMaxBold) sha_get_max_bold(code, n, side);
      break;
    }
    case kGetDistribution: {
      const int code = Code();
      const int n = Count();
      std::vector<int> bounds(std::max(n, 0));
      for (int& b : bounds) b = r_.Value(kQty);
      // The output has one item more than there are bounds: 3 bounds give 4 items, 0 give 1, and
      // any negative count gives none and a null pointer.
      std::vector<SHA_DIST_ITEM> out(std::max(n + 1, 0));
      sha_get_distribution(code, bounds.empty() ? nullptr : bounds.data(), n,
                           out.empty() ? nullptr : out.data());
      break;
    }
    case kGetQueueEstimate: {
      Account(account);
      const int ord_no = OrdNo();
      // A record exactly as large as it claims, so any write past its
      // size is one past the allocation.
      const int small = Small();
      // A negative draw claims 2 bytes, 0 to 12 claim that many times 8, and 13 or more the whole
      // record. So 5 claims 40 bytes, and 0 claims less than the size field itself takes.
      const size_t size = small < 0 ? 2 : small >= 13
                                             ? sizeof(SHA_QUEUE_ESTIMATE)
                                             : static_cast<size_t>(small) * 8;
      // At least 4 bytes, because the claimed size is itself written at the start of the record,
      // even when it says 0 or 2.
      std::vector<unsigned char> bytes(std::max<size_t>(size, 4));
      const int32_t claimed = static_cast<int32_t>(size);
      std::memcpy(bytes.data(), &claimed, sizeof claimed);
      const int r = sha_get_queue_estimate(
          account, ord_no,
          reinterpret_cast<SHA_QUEUE_ESTIMATE*>(bytes.data()));
      // Only a record of full size holds every field CheckEstimate reads.
      if (size == sizeof(SHA_QUEUE_ESTIMATE)) {
        SHA_QUEUE_ESTIMATE e;
        std::memcpy(&e, bytes.data(), sizeof e);
        CheckEstimate(r, e);
      }
      break;
    }
    case kSetQueueEstimate:
      // The low bit gives 0 or 1 for negative draws too: -1 & 1 is 1.
      sha_set_queue_estimate(Small() & 1);
      break;
    default:
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The library writes its log and dumps to the working directory.
  const char* tmp = std::getenv("TMPDIR");
  std::string dir =
      std::string(tmp != nullptr ? tmp : "/tmp") + "/sha_api_fuzz.XXXXXX";
  // mkdtemp replaces the six X characters in place, so each process gets a directory of its own
  // and parallel runs do not write to the same files.
  if (mkdtemp(dir.data()) == nullptr || chdir(dir.c_str()) != 0) std::abort();
  // Every call also passes through the recorder, into the null device, so
  // its hooks meet every argument the calls can take.
  if (sha_capture_start("/dev/null") != 1) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  // Counts inputs over the life of the process, unlike the session state, which starts afresh with
  // each.
  static unsigned runs = 0;
  if (++runs % 4096 == 0) {
    // Keeps the debug log from growing through a long run.
    if (std::FILE* f = std::fopen("sha_debug.txt", "w")) std::fclose(f);
  }
  // Nothing carries over from the input before, so a failure can be repeated from its input alone.
  shatest::RebuildEngine();
  Reader r(data, size);
  Session(r).Run();
  shatest::RebuildEngine();
  return 0;
}
