/*
 * Keeps a module's two watch lists in step: m_pIoList holds one watch per filter, and
 * m_pIoHandleList holds one entry per filter and handle, pointing at that same watch. Opening
 * joins a handle to an existing watch or allocates a zeroed one and maps it onto the price table.
 * Closing removes the pair and frees the watch once no pair of its filter is left, so a
 * registration never owns the memory it points at.
 */
#include "flow/IoWatches.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "base/Capacity.h"

namespace sha::flow {
namespace {

int FilterOrOne(int filter) { return filter <= 0 ? 1 : filter; }

void MapSlot(SHA_IO* io, int j, int price) {
  SHA_IO_PRICE& slot = io->io_price[j];
  // Wipes the recorded flows and their count too, so remapping a slot loses its history.
  std::memset(&slot, 0, sizeof(slot));
  slot.code = io->code;
  slot.filter = io->filter;
  slot.price = price;
}

}  // namespace

SHA_IO* OpenWatch(ModuleState& m, int filter, HostHandle handle) {
  if (m.m_pIoList == nullptr || m.m_pIoHandleList == nullptr) return nullptr;
  filter = FilterOrOne(filter);
  const int key2 = HandleToInt(handle);
  const int reg = m.m_pIoHandleList->Find(filter, key2);
  // Opening a pair twice adds no second registration, so one CloseWatch undoes both.
  if (reg >= 0) return static_cast<SHA_IO*>(m.m_pIoHandleList->GetItem(reg));
  // A pair that cannot be recorded is reported as a failure rather than as
  // a registration the host could never delete.
  if (m.m_pIoHandleList->IsFull()) return nullptr;
  const int at = m.m_pIoList->Find(filter);
  if (at >= 0) {
    auto* io = static_cast<SHA_IO*>(m.m_pIoList->GetItem(at));
    return m.m_pIoHandleList->Add(filter, key2, io) < 0 ? nullptr : io;
  }
  if (m.m_pIoList->IsFull()) return nullptr;
  auto* io = static_cast<SHA_IO*>(std::calloc(1, sizeof(SHA_IO)));
  if (io == nullptr) return nullptr;
  io->code = m.m_code;
  io->filter = filter;
  for (SHA_IO_LIST* list : {&io->io_new, &io->io_cancel}) {
    list->code = m.m_code;
    list->filter = filter;
  }
  io->io_jj.code = m.m_code;
  io->io_jj.filter = filter;
  // Must follow the code and filter assignments, because MapSlot copies both from the watch into
  // every slot.
  MapWatch(m, io);
  // Either list may find no memory for its next step: the watch is made
  // whole or not at all.
  const int listed = m.m_pIoList->Add(filter, io);
  if (listed < 0) {
    std::free(io);
    return nullptr;
  }
  if (m.m_pIoHandleList->Add(filter, key2, io) < 0) {
    // The list entry goes before the memory, so the list never points at a freed watch.
    m.m_pIoList->Delete(listed);
    std::free(io);
    return nullptr;
  }
  return io;
}

bool CloseWatch(ModuleState& m, int filter, HostHandle handle) {
  if (m.m_pIoList == nullptr || m.m_pIoHandleList == nullptr) return false;
  filter = FilterOrOne(filter);
  const int reg = m.m_pIoHandleList->Find(filter, HandleToInt(handle));
  if (reg >= 0) m.m_pIoHandleList->Delete(reg);
  // With handles 7 and 8 on filter 100, closing 7 still finds 8 and stops here; closing 8 finds
  // none and goes on to free the watch.
  if (m.m_pIoHandleList->Find(filter) >= 0) return true;
  const int at = m.m_pIoList->Find(filter);
  if (at < 0) return false;
  // The pointer is fetched through its list entry, so the entry can only be deleted afterwards.
  std::free(m.m_pIoList->GetItem(at));
  m.m_pIoList->Delete(at);
  return true;
}

SHA_IO* WatchOf(ModuleState& m, int filter, HostHandle handle) {
  if (m.m_pIoHandleList == nullptr) return nullptr;
  const int reg =
      m.m_pIoHandleList->Find(FilterOrOne(filter), HandleToInt(handle));
  // An unregistered pair gives a negative index, and this relies on GetItem answering null for it.
  return static_cast<SHA_IO*>(m.m_pIoHandleList->GetItem(reg));
}

void MapWatch(const ModuleState& m, SHA_IO* io) {
  if (io == nullptr) return;
  for (int j = 0; j < kLevelCount; ++j) MapSlot(io, j, m.m_pIndex[j].price);
}

}  // namespace sha::flow
