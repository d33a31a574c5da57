// Where in a level the searches for an own order start, from the order's
// time; and the level helpers both searches share. Entries are counted as
// book::EntryCount does, whatever a loaded block claims.
#pragma once

#include "sha.h"

namespace sha::own {

// Seconds of the day of an HHMMSS time.
long long Secs(int hhmmss);

enum class StartKind {
  kAt,           // k names an entry that appeared at or after the order
  kNewestOlder,  // even the newest entry is older than the order
  kNone,         // every entry is newer than the order
};

// k: the oldest entry that appeared at the order's time T, else the oldest
// entry newer than it; see StartKind for the two ends.
int StartIndex(const _sha_index& level, int t, StartKind* kind);

// Index of the entry in use that links rec, or -1.
int LinkedAt(const _sha_index& level, const SHA_MICHE_INFO* rec);

// Clears every link of the level's entries to rec, leaving rec's trace
// alone (slots past the entries in use never hold links).
void Unlink(_sha_index& level, const SHA_MICHE_INFO* rec);

}  // namespace sha::own
