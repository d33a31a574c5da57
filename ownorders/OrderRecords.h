// Making, matching and releasing the engine's own-order records.
#pragma once

#include "ownorders/Accounts.h"
#include "sha.h"

class TzList;

namespace sha::own {

class MicheIndex;
class WaitingIndex;

// Copies a text field of `width` bytes, cutting it so the copy is always
// terminated within the field; nothing beyond `width` is read.
void CopyText(char* dst, const char* src, int width);

// Gives a record a fresh zeroed trace record of its own (none when memory
// ran out).
void AttachTrace(SHA_MICHE_INFO* rec);

// A record made from an event, with a fresh zeroed trace record; null when
// memory ran out (nothing is left allocated then).
SHA_MICHE_INFO* MakeFromEvent(const SHA_REAL_INFO& e, int che_remn_qty,
                              int seq_time);

// Frees a record and the trace record it still holds. The caller unlinks
// it first where queue entries may name it.
void FreeRecord(SHA_MICHE_INFO* rec);

// Frees every record of a list with its trace, then empties the list; a
// null list is left alone.
void FreeRecords(TzList* list);

// Appends to a list, freeing the record when the list is full.
bool Append(TzList& list, SHA_MICHE_INFO* rec);

// Appends to the open-order registry and tells its index, freeing the
// record when the registry is full.
bool AppendIndexed(TzList& registry, MicheIndex& index, SHA_MICHE_INFO* rec);

// Appends to a timing list (sent orders, acceptances), where the newest
// record matters most: when the list is full its oldest record gives way.
// The list's index of waiting records is told of both changes.
bool AppendGivingWay(TzList& list, WaitingIndex& waiting, SHA_MICHE_INFO* rec);

}  // namespace sha::own
