/*
 * Copies and clears levels by touching entries only up to their marks, and keeps those marks and
 * the table's extent true. A caller looks up the marks first and passes them to the copy or clear,
 * which updates them. After a table slot is written, the extent is raised to cover it. RemarkTable
 * instead rebuilds both from the bytes themselves.
 */
#include "orderbook/LevelMarks.h"

#include <cstddef>
#include <cstring>
#include <functional>

namespace sha::book {
namespace {

constexpr std::size_t kTrailer =
    sizeof(_sha_index) - offsetof(_sha_index, detail_cnt);

// std::less orders pointers into unrelated objects too, where a plain < gives an unspecified
// result.
bool Within(const _sha_index* p, const _sha_index* first, int count) {
  std::less_equal<const _sha_index*> le;
  std::less<const _sha_index*> lt;
  return first != nullptr && le(first, p) && lt(p, first + count);
}

bool Zero(const _sha_detail& e) {
  static const _sha_detail kZero{};
  return std::memcmp(&e, &kZero, sizeof e) == 0;
}

// With its entries zero, a level is zero bytes when these are.
bool PriceAndTrailerZero(const _sha_index& level) {
  static const unsigned char kZero[kTrailer] = {};
  return level.price == 0 &&
         std::memcmp(&level.detail_cnt, kZero, kTrailer) == 0;
}

}  // namespace

std::uint16_t* MarkOfLevel(const ModuleState& m, const _sha_index* level) {
  LevelMarks* marks = MarksOf(m);
  if (marks == nullptr || level == nullptr) return nullptr;
  if (Within(level, m.m_pIndex, kLevelCount))
    return &marks->entries[level - m.m_pIndex];
  if (level == &m.m_prvMedo) return &marks->entries[kPrvMedoMark];
  if (level == &m.m_prvMesu) return &marks->entries[kPrvMesuMark];
  return nullptr;
}

// The levels from the extent on were written by a host: every entry of
// theirs may hold bytes.
void TakeWhole(LevelMarks& marks) {
  for (int j = marks.extent; j < kLevelCount; ++j)
    marks.entries[j] = kDetailCount;
  // Raised last, because the loop starts from the old extent.
  marks.extent = kLevelCount;
}

void ReachLevel(const ModuleState& m, const _sha_index* level) {
  LevelMarks* marks = MarksOf(m);
  if (marks != nullptr && level != nullptr &&
      Within(level, m.m_pIndex, kLevelCount))
    Reach(marks, static_cast<int>(level - m.m_pIndex));
}

void CopyLevel(_sha_index& dst, std::uint16_t* dst_mark, const _sha_index& src,
               const std::uint16_t* src_mark) {
  // With s = 3 and d = 8, entries 0 to 2 are copied, 3 to 7 are zeroed, and the destination's mark
  // drops to 3.
  const int s = src_mark == nullptr ? kDetailCount : *src_mark;
  const int d = dst_mark == nullptr ? kDetailCount : *dst_mark;
  dst.price = src.price;
  std::memcpy(dst.detail, src.detail,
              sizeof(_sha_detail) * static_cast<std::size_t>(s));
  // Past the source's mark its entries are zero.
  if (d > s)
    std::memset(&dst.detail[s], 0,
                sizeof(_sha_detail) * static_cast<std::size_t>(d - s));
  std::memcpy(&dst.detail_cnt, &src.detail_cnt, kTrailer);
  if (dst_mark != nullptr) *dst_mark = static_cast<std::uint16_t>(s);
}

void ClearLevel(_sha_index& level, std::uint16_t* mark) {
  const int n = mark == nullptr ? kDetailCount : *mark;
  level.price = 0;
  std::memset(level.detail, 0,
              sizeof(_sha_detail) * static_cast<std::size_t>(n));
  std::memset(&level.detail_cnt, 0, kTrailer);
  if (mark != nullptr) *mark = 0;
}

// Leaves the marks of the two best-level copies as they are.
void RemarkTable(ModuleState& m) {
  LevelMarks* marks = MarksOf(m);
  if (marks == nullptr) return;
  marks->extent = 0;
  for (int j = 0; j < kLevelCount; ++j) {
    const _sha_index& level = m.m_pIndex[j];
    // Scanning from the back keeps zero entries between used ones under the mark: if entry 4 is
    // the last with bytes, the mark is 5.
    int n = kDetailCount;
    while (n > 0 && Zero(level.detail[n - 1])) --n;
    marks->entries[j] = static_cast<std::uint16_t>(n);
    // A level without entries still counts towards the extent when its price or trailer holds
    // bytes.
    if (n > 0 || !PriceAndTrailerZero(level)) Reach(marks, j);
  }
}

}  // namespace sha::book
