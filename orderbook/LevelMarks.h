// How far each level's entries can hold bytes: per level, the furthest
// entry written since the level was last cleared (a high-water mark). Past
// it every entry is zero bytes, so moving, copying or clearing a level
// touches its entries only up to the marks involved, and leaves every byte
// a host reads (stale entries past detail_cnt included) exactly as a copy
// of the whole level would.
//
// The marks live behind the snapshot block, in the pages a module reserves
// for it: the block hosts see keeps its layout. A module that works on a
// block it does not own (a view), or whose table a host pointed elsewhere,
// has no marks and moves whole levels.
//
// Beside the marks, the table's extent: every level at or past it is zero
// bytes. A fresh module's table fills from the top, so the passes over the
// table (shifting, searching, dropping levels) stop at the extent, and the
// first quote of a module writes only the pages of the levels it shows
// instead of faulting in all of them. A host that fills the live table
// itself, in the table's order, leaves a price at the extent: that is
// seen at the next use, and from then on the table is taken whole, the
// levels the host wrote with every entry.
//
// Limit: a host that writes entries past a level's mark, or writes a level
// past the extent while the level at the extent stays empty (a table out
// of order, which no block load takes), through a pointer into the live
// block, behind the library's back, breaks the premise; the exported level
// operations keep the marks and the extent of the module's own table.
#pragma once

#include <cstdint>

#include "base/Capacity.h"
#include "orderbook/ModuleState.h"
#include "orderbook/OwnedBlock.h"
#include "sha.h"

namespace sha::book {

// The module's marks, or null when it has none.
inline LevelMarks* MarksOf(const ModuleState& m) {
  if (m.m_external || m.m_pData == nullptr || m.m_pIndex != m.m_pData->index)
    return nullptr;
  return &reinterpret_cast<OwnedBlock*>(m.m_pData)->marks;
}

// The mark of one of the module's levels (the table's or a best-level
// copy), or null for any other level or a module without marks.
std::uint16_t* MarkOfLevel(const ModuleState& m, const _sha_index* level);
inline std::uint16_t* MarkAt(LevelMarks* marks, int slot) {
  return marks == nullptr ? nullptr : &marks->entries[slot];
}

// The slots of the module's table (table, with marks as MarksOf gives
// them) that may hold bytes: from 0 up to, not including, the extent; all
// of them for a module without marks. A price at the extent, a host's
// write, makes the table whole first. The level at the extent shares its
// first page with the trailer of the one before, so looking at its price
// costs a fresh module no page.
void TakeWhole(LevelMarks& marks);
inline int ExtentOf(const _sha_index* table, LevelMarks* marks) {
  if (marks == nullptr || marks->extent >= kLevelCount) return kLevelCount;
  if (table[marks->extent].price != 0) TakeWhole(*marks);
  return marks->extent;
}
// After the table's slot was written.
inline void Reach(LevelMarks* marks, int slot) {
  if (marks != nullptr && slot >= marks->extent)
    marks->extent = static_cast<std::uint16_t>(slot + 1);
}
// The same for any level: a table level of the module's reaches its slot.
void ReachLevel(const ModuleState& m, const _sha_index* level);

// After an operation that may have written entries up to the level's
// count.
inline void RaiseMark(std::uint16_t* mark, const _sha_index& level) {
  if (mark == nullptr) return;
  int n = level.detail_cnt;
  if (n < 0) n = 0;
  if (n > kDetailCount) n = kDetailCount;
  if (n > *mark) *mark = static_cast<std::uint16_t>(n);
}

// The same right after QueueNew queued an entry, which leaves the count
// within the queue's capacity.
inline void RaiseMarkQueued(std::uint16_t* mark, const _sha_index& level) {
  if (mark != nullptr && level.detail_cnt > *mark)
    *mark = static_cast<std::uint16_t>(level.detail_cnt);
}

// dst becomes byte for byte what src is; dst and src are distinct levels.
// A null mark stands for a level whose entries may all hold bytes.
void CopyLevel(_sha_index& dst, std::uint16_t* dst_mark, const _sha_index& src,
               const std::uint16_t* src_mark);
// The level becomes zero bytes.
void ClearLevel(_sha_index& level, std::uint16_t* mark);

// Marks and extent found afresh from the table's bytes, after the whole
// table was written at once (a block loaded).
void RemarkTable(ModuleState& m);

}  // namespace sha::book
