// The open-order registry's order, which hosts see: ascending order
// number, with the arrangement of equal numbers the registry's exchange
// sort gives (TzList::Sort).
#pragma once

#include "base/TzList.h"
#include "ownorders/MicheIndex.h"

namespace sha::own {

// Leaves the registry exactly as registry.Sort() would, and the index
// current. Where the index knows the registry ascending but for its last
// record (one just appended), that record moves to its place: a search and
// a move of the records it passes, instead of a walk of the whole registry.
// Equal numbers among the records it passes, or a registry the index
// cannot vouch for, take the sort itself.
void KeepOrdered(TzList& registry, MicheIndex& index);

}  // namespace sha::own
