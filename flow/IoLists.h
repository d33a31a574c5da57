// The two ways a record enters a flow list: the live path pushes it in
// front (newest first, running seq), the replay appends it behind and
// renumbers the list. Counts are taken within 0..capacity, so a record the
// host scribbled on through a returned pointer never sends a write outside.
#pragma once

#include <cstdint>
#include <cstring>

#include "base/Wrap32.h"

namespace sha::flow {

inline int ClampCount(int32_t count, int capacity) {
  if (count < 0) return 0;
  return count > capacity ? capacity : count;
}

// seq continues from the record now behind the new one; never-written
// records are zero, so a list's first record gets 1. Wraps like the 32-bit
// field it is.
template <class T, int N>
void PushFront(T (&items)[N], int32_t* count, T rec) {
  int n = ClampCount(*count, N) + 1;
  if (n > N) n = N;
  std::memmove(&items[1], &items[0], sizeof(T) * static_cast<size_t>(n - 1));
  rec.seq = Add32(items[1].seq, 1);
  items[0] = rec;
  *count = n;
}

// recs[0..k) pushed in front one after another, as k calls of PushFront
// leave the list, byte for byte (seq included), with the list's records
// moved once instead of k times. recs is read only.
template <class T, int N>
void PushFrontMany(T (&items)[N], int32_t* count, const T* recs, int k) {
  static_assert(N >= 2, "a list of at least two records");
  if (k <= 0) return;
  const int n = ClampCount(*count, N);
  // The first one continues from the record then at the front, or, in an
  // empty list, from what lies behind the front (zero if never written).
  const int32_t seq0 = n >= 1 ? items[0].seq : items[1].seq;
  const int total = n + k > N ? N : n + k;
  if (total > k)
    std::memmove(&items[k], &items[0],
                 sizeof(T) * static_cast<size_t>(total - k));
  // recs[i] lands at k-1-i; those pushed out again by later ones are not
  // written at all.
  for (int i = k > N ? k - N : 0; i < k; ++i) {
    T rec = recs[i];
    rec.seq = Add32(seq0, i + 1);
    items[k - 1 - i] = rec;
  }
  *count = total;
}

// A full list refuses the record. The first record ends with the highest
// seq, the last with 0.
template <class T, int N>
void AppendBack(T (&items)[N], int32_t* count, const T& rec) {
  int n = ClampCount(*count, N);
  if (n >= N) return;
  items[n] = rec;
  ++n;
  *count = n;
  for (int k = 0; k < n; ++k) items[k].seq = n - 1 - k;
}

}  // namespace sha::flow
