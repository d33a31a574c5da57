// Clearing, saving and loading a module's snapshot block.
#include "orderbook/Snapshot.h"

#include <cstring>

#include "base/Capacity.h"
#include "orderbook/LevelMarks.h"
#include "orderbook/PriceTable.h"

namespace sha::book {

void ClearAllLevels(ModuleState& m) {
  for (int i = 0; i < kLevelCount; ++i) ZeroLevelAt(m, i);
  // With every level zeroed the extent must be 0 too, since table walks stop at it and take what
  // lies beyond as zero bytes.
  if (LevelMarks* marks = MarksOf(m)) marks->extent = 0;
}

int BlockSize() { return static_cast<int>(sizeof(_sha_data)); }

void CopyBlockOut(const ModuleState& m, _sha_data* block) {
  std::memcpy(&block->last, m.m_pLast, sizeof(_sha_packet));
  block->code = m.m_code;
  std::memcpy(block->index, m.m_pIndex, sizeof(_sha_index) * kLevelCount);
}

void CopyBlockIn(ModuleState& m, const _sha_data* block) {
  // memmove keeps this defined even if block overlaps the module's own storage.
  std::memmove(m.m_pLast, &block->last, sizeof(_sha_packet));
  m.m_code = block->code;
  if (m.m_pData != nullptr) m.m_pData->code = block->code;
  std::memmove(m.m_pIndex, block->index, sizeof(_sha_index) * kLevelCount);
  // The raw copy bypassed the marks and the extent, which describe the former levels until this
  // call.
  RemarkTable(m);
}

}  // namespace sha::book
