// The exported module's members, each forwarding to the book or the flow
// watches. The analyses carry the flow steps with them as hooks: the book
// calls them at the points where the watches must follow it.
#include "engine/StockHogaModule.h"

#include <cstdarg>

#include "engine/Watches.h"
#include "flow/IoClassify.h"
#include "flow/IoRealign.h"
#include "flow/IoWatches.h"
#include "flow/IoReplay.h"
#include "flow/IoSlots.h"
#include "orderbook/CancelInfo.h"
#include "orderbook/PacketAnalysis.h"
#include "orderbook/PriceTable.h"
#include "orderbook/QueueDetail.h"
#include "orderbook/SideAnalysis.h"
#include "orderbook/Snapshot.h"
#include "orderbook/VanishedLevels.h"

namespace {

namespace book = sha::book;
namespace flow = sha::flow;
using sha::kWatches;

}  // namespace

TStockHogaModule::TStockHogaModule(int code) : sha::ModuleState(code) {}
TStockHogaModule::TStockHogaModule(_sha_data* block)
    : sha::ModuleState(block) {}
TStockHogaModule::~TStockHogaModule() = default;
// A constructor cannot return a failure, so this is how a caller learns whether the module it
// built can be used.
bool TStockHogaModule::Valid() const { return book::IsUsable(*this); }

// ---- snapshot ----
void TStockHogaModule::ResetAll() { book::ClearAllLevels(*this); }
// Takes nothing from the module, so the size does not depend on how full this book is.
int TStockHogaModule::GetSerializeSize() { return book::BlockSize(); }
// The arrow shows which way the data goes: this one fills block from the book, and the one below
// fills the book from block.
TStockHogaModule& TStockHogaModule::operator>>(_sha_data* block) {
  book::CopyBlockOut(*this, block);
  return *this;
}
// Goes only as far as the copy. blocks::Load checks the block before the same copy, then drops
// links that no longer fit and realigns the watches, so a load that needs those steps goes through
// the engine.
TStockHogaModule& TStockHogaModule::operator<<(_sha_data* block) {
  book::CopyBlockIn(*this, block);
  return *this;
}
// Placeholders a host's copy of the class declares (see exports.map).
int TStockHogaModule::dummy(void*, void*, void*, void*, void*) { return 0; }
int TStockHogaModule::dummy1(void*, void*, void*, void*, void*) { return 0; }
int TStockHogaModule::dummy2(void*, void*, void*, void*, void*) { return 0; }
int TStockHogaModule::dummy3(void*, void*, void*, void*, void*) { return 0; }
int TStockHogaModule::dummy4(void*, void*, void*, void*, void*) { return 0; }

// ---- price-level table ----
_sha_index* TStockHogaModule::GetHogaPrice(int price) {
  return book::LevelOf(*this, price);
}
_sha_index* TStockHogaModule::GetNewHoga(int price) {
  return book::InsertLevel(*this, price);
}
void TStockHogaModule::ResetHogaPrice(int index) {
  book::ZeroLevelAt(*this, index);
}
void TStockHogaModule::ClearHogaPrice(_sha_index* level) {
  book::ZeroLevel(level);
}
// The last argument is accepted but ignored.
int TStockHogaModule::AddDetail(_sha_index* level, int qty, int time, int) {
  return book::QueueNewMarked(*this, level, qty, time);
}
// Execute sees only the level, while CancelDetail below hands over the module too.
int TStockHogaModule::ChegyulDetail(_sha_index* level, int qty) {
  return book::Execute(level, qty);
}
int TStockHogaModule::CancelDetail(_sha_index* level, int qty) {
  return book::Cancel(*this, level, qty);
}

// ---- stock quotes and trades ----
void TStockHogaModule::AnalysisHoga(_sha_hoga_packet* shp, int) {
  book::AnalyseStockQuote(*this, shp, kWatches);
}
// Does exactly the same as AnalysisSHA below, so a change to one must be made to the other to keep
// them alike.
void TStockHogaModule::AnalysisHoga(_sha_packet* kos) {
  book::AnalyseStockRecord(*this, kos, kWatches);
}
void TStockHogaModule::AnalysisSHA(_sha_packet* kos) {
  book::AnalyseStockRecord(*this, kos, kWatches);
}
// The four side members share AnalyseSide and differ only in the market and side constants, so a
// change there reaches stocks and futures, asks and bids alike.
void TStockHogaModule::AnalysisMedoHoga(_sha_packet* kos) {
  book::AnalyseSide(*this, kos, book::kStockMarket, book::kAskSide, kWatches);
}
void TStockHogaModule::AnalysisMesuHoga(_sha_packet* kos) {
  book::AnalyseSide(*this, kos, book::kStockMarket, book::kBidSide, kWatches);
}
void TStockHogaModule::GetResetEmptyHoga(int side, _sha_packet* kos) {
  book::DropVanishedLevels(*this, side, kos, kWatches);
}
void TStockHogaModule::AnalysisSise(_sha_sise_packet* ssp) {
  book::AnalyseStockTrade(*this, ssp, kWatches);
}
// Holding a quote passes no watch hooks. They are passed by the two members below, when held
// quotes are replayed by volume or by time.
void TStockHogaModule::add_hoka_q(_sha_hoga_packet* shp, _sha_packet* kos) {
  book::HoldQuote(*this, shp, kos);
}
void TStockHogaModule::set_hoka_q_volume(_sha_packet* p) {
  book::ReplayHeldByVolume(*this, p, kWatches);
}
void TStockHogaModule::set_hoka_q_time(int time) {
  book::ReplayHeldByTime(*this, time, kWatches);
}

// ---- futures and options ----
void TStockHogaModule::AnalysisFOHoga(_sha_fo_hoga_packet* shp) {
  book::AnalyseFoQuote(*this, shp, kWatches);
}
// Trades use the same packet type as quotes here, so the compiler cannot catch a quote sent to the
// wrong member.
void TStockHogaModule::AnalysisFOSise(_sha_fo_hoga_packet* ssp) {
  book::AnalyseFoTrade(*this, ssp, kWatches);
}
void TStockHogaModule::AnalysisFOSHA(_sha_packet* kos) {
  book::AnalyseFoRecord(*this, kos, kWatches);
}
void TStockHogaModule::AnalysisFOMedoHoga(_sha_packet* kos) {
  book::AnalyseSide(*this, kos, book::kFoMarket, book::kAskSide, kWatches);
}
void TStockHogaModule::AnalysisFOMesuHoga(_sha_packet* kos) {
  book::AnalyseSide(*this, kos, book::kFoMarket, book::kBidSide, kWatches);
}

// ---- own cancellations ----
void TStockHogaModule::AddCancelInfo(TLumenCancelInfo* info) {
  book::AddOwnCancel(*this, info);
}
void TStockHogaModule::DeleteCancelInfo(const char* account, int ord_no) {
  book::DropOwnCancel(*this, account, ord_no);
}

// ---- flow watches ----
SHA_IO* TStockHogaModule::CreateShaIo(int filter, HostHandle handle) {
  // Filter and handle together pick the watch, so closing it or looking it up takes the same pair
  // that opened it.
  return flow::OpenWatch(*this, filter, handle);
}
bool TStockHogaModule::DeleteShaIo(int filter, HostHandle handle) {
  return flow::CloseWatch(*this, filter, handle);
}
SHA_IO* TStockHogaModule::GetShaIo(int filter, HostHandle handle) {
  return flow::WatchOf(*this, filter, handle);
}
void TStockHogaModule::ShaIoMapping(SHA_IO* io) { flow::MapWatch(*this, io); }
SHA_IO_PRICE* TStockHogaModule::GetShaIoPrice(SHA_IO* io, int price) {
  return flow::SlotOfLevelPrice(io, price);
}
void TStockHogaModule::SetHogaIo(_sha_packet* kos) {
  flow::RecordPacket(*this, kos);
}
void TStockHogaModule::SetHogaIoNew(int side, _sha_packet* kos,
                                    _sha_index* level, int j, int) {
  flow::RecordNew(*this, side, kos, level, j);
}
void TStockHogaModule::SetHogaIoCancel(int side, _sha_packet* kos,
                                       _sha_index* level, int j) {
  flow::RecordCancel(*this, side, kos, level, j);
}
// The new and cancelled sides each bring a level and a position of the same type; swapping them
// would still compile.
void TStockHogaModule::SetHogaIoJJ(int side, _sha_packet* kos,
                                   _sha_index* new_level,
                                   _sha_index* cancel_level, int j_new,
                                   int j_cancel) {
  flow::RecordAmend(*this, side, kos, new_level, cancel_level, j_new, j_cancel);
}
// The first argument is ignored and no handle is taken, so the filter is all that is passed on to
// choose watches.
void TStockHogaModule::SetSHAIo(int, int filter, int count, SHA_EVENT* events) {
  flow::ReplayEvents(*this, filter, count, events);
}
// A block load calls the same flow step once for each watch, with a packet that is zero except for
// its code. The step therefore has to manage without the packet's other fields.
void TStockHogaModule::RealignShaIo(_sha_packet* kos) {
  flow::RealignWatches(*this, kos);
}

void TStockHogaModule::LogWrite(const char* fmt, ...) {
  std::va_list args;
  va_start(args, fmt);
  // Once LogV has read from args the list may not be read again here; va_end is the only step
  // left.
  book::LogV(*this, fmt, args);
  va_end(args);
}
