// Flow watches of a module, by filter and by (filter, host handle). The
// last registration of a filter takes its watch with it.
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "base/Capacity.h"
#include "engine/StockHogaModule.h"

namespace {

// Zero and negative filters share key 1, so creating, deleting and looking up must all pass
// through here to reach the same watch.
int FilterOrOne(int filter) { return filter <= 0 ? 1 : filter; }

// Clearing the whole slot drops its flows along with their seq, so the next flow pushed is
// numbered from 1 again.
void MapSlot(SHA_IO* io, int j, int price) {
  SHA_IO_PRICE& slot = io->io_price[j];
  std::memset(&slot, 0, sizeof(slot));
  slot.code = io->code;
  slot.filter = io->filter;
  slot.price = price;
}

}  // namespace

SHA_IO* TStockHogaModule::CreateShaIo(int filter, HostHandle handle) {
  if (m_pIoList == nullptr || m_pIoHandleList == nullptr) return nullptr;
  filter = FilterOrOne(filter);
  const int key2 = sha::HandleToInt(handle);
  const int reg = m_pIoHandleList->Find(filter, key2);
  // Registering the same pair twice adds no second entry, so one delete undoes both.
  if (reg >= 0) return static_cast<SHA_IO*>(m_pIoHandleList->GetItem(reg));
  // A pair that cannot be recorded is reported as a failure rather than as
  // a registration the host could never delete.
  if (m_pIoHandleList->IsFull()) return nullptr;
  const int at = m_pIoList->Find(filter);
  if (at >= 0) {
    auto* io = static_cast<SHA_IO*>(m_pIoList->GetItem(at));
    m_pIoHandleList->Add(filter, key2, io);
    return io;
  }
  // Room in both lists is checked before anything is allocated, so a full list cannot leave a
  // watch half registered.
  if (m_pIoList->IsFull()) return nullptr;
  auto* io = static_cast<SHA_IO*>(std::calloc(1, sizeof(SHA_IO)));
  if (io == nullptr) return nullptr;
  io->code = m_code;
  io->filter = filter;
  for (SHA_IO_LIST* list : {&io->io_new, &io->io_cancel}) {
    list->code = m_code;
    list->filter = filter;
  }
  io->io_jj.code = m_code;
  io->io_jj.filter = filter;
  // Must follow the setting of code and filter, which every slot copies. Slot j then starts with
  // the price at table index j, where recording looks first.
  ShaIoMapping(io);
  m_pIoList->Add(filter, io);
  m_pIoHandleList->Add(filter, key2, io);
  return io;
}

bool TStockHogaModule::DeleteShaIo(int filter, HostHandle handle) {
  if (m_pIoList == nullptr || m_pIoHandleList == nullptr) return false;
  filter = FilterOrOne(filter);
  const int reg = m_pIoHandleList->Find(filter, sha::HandleToInt(handle));
  if (reg >= 0) m_pIoHandleList->Delete(reg);
  // Handles with the same filter share one watch, so it stays alive while any registration of that
  // filter remains.
  if (m_pIoHandleList->Find(filter) >= 0) return true;
  const int at = m_pIoList->Find(filter);
  if (at < 0) return false;
  // m_pIoList holds the owning pointer to the calloc'ed watch; the handle list only refers to it,
  // and by now has no entry left for this filter.
  std::free(m_pIoList->GetItem(at));
  m_pIoList->Delete(at);
  return true;
}

SHA_IO* TStockHogaModule::GetShaIo(int filter, HostHandle handle) {
  if (m_pIoHandleList == nullptr) return nullptr;
  const int reg =
      m_pIoHandleList->Find(FilterOrOne(filter), sha::HandleToInt(handle));
  return static_cast<SHA_IO*>(m_pIoHandleList->GetItem(reg));
}

// Remapping discards every per-price flow of the watch, while its new, cancel and amendment lists
// keep their records.
void TStockHogaModule::ShaIoMapping(SHA_IO* io) {
  if (io == nullptr) return;
  for (int j = 0; j < sha::kLevelCount; ++j) MapSlot(io, j, m_pIndex[j].price);
}

// If two slots hold the same price the first one wins. Prices of 0 or less are refused, as they
// could otherwise match a zeroed slot.
SHA_IO_PRICE* TStockHogaModule::GetShaIoPrice(SHA_IO* io, int price) {
  if (io == nullptr || price <= 0) return nullptr;
  for (int j = 0; j < sha::kLevelCount; ++j)
    if (io->io_price[j].price == price) return &io->io_price[j];
  return nullptr;
}
