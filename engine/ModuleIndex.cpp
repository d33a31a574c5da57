/*
 * Keeps maps beside the module list and the pair list and uses the lists' version numbers to tell
 * whether the maps still match. A lookup first goes through Current, which refills a map that has
 * fallen behind, and walks the list if that fails. The Added and Removed calls update a map in
 * place when theirs was the single change since the last match; otherwise they mark it invalid and
 * leave the work to the next lookup.
 */
#include "engine/ModuleIndex.h"

namespace sha {

// The version is noted even when the fill fails, but valid stays false, so the next lookup tries
// again and never reads a half-filled map.
bool RegistryIndex::Current(const TzList& list, Sync* sync,
                            bool (RegistryIndex::*fill)(const TzList&)) {
  if (sync->valid && sync->version == list.Version()) return true;
  sync->valid = (this->*fill)(list);
  sync->version = list.Version();
  return sync->valid;
}

// A map matched at version 7 may follow a list at 8. At 9 some other change went unreported, so
// the map must be rebuilt.
bool RegistryIndex::Follows(const TzList& list, const Sync& sync) {
  return sync.valid && list.Version() == sync.version + 1;
}

bool RegistryIndex::FillModules(const TzList& modules) {
  modules_.Clear();
  for (int i = 0; i < modules.Count; ++i) {
    Held* h = modules_.FindOrAdd(modules.GetKey(i));
    if (h == nullptr) return false;
    // Only the first slot of a code sets first, to agree with what a walk from the front would
    // find; later slots just raise the count.
    if (h->slots++ == 0)
      h->first = static_cast<TStockHogaModule*>(modules.GetItem(i));
  }
  return true;
}

// Both pair maps are filled in one pass and share pairs_sync_, so they are valid or invalid
// together.
bool RegistryIndex::FillPairs(const TzList& pairs) {
  pairs_.Clear();
  pair_codes_.Clear();
  for (int i = 0; i < pairs.Count; ++i) {
    int* pair = pairs_.FindOrAdd(PairKey(pairs.GetKey(i), pairs.GetKey2(i)));
    int* code = pair_codes_.FindOrAdd(pairs.GetKey(i));
    if (pair == nullptr || code == nullptr) return false;
    ++*pair;
    ++*code;
  }
  return true;
}

TStockHogaModule* RegistryIndex::Module(const TzList& modules, int code,
                                        bool* held) {
  if (!Current(modules, &modules_sync_, &RegistryIndex::FillModules)) {
    const int at = modules.Find(code);
    *held = at >= 0;
    return static_cast<TStockHogaModule*>(modules.GetItem(at));
  }
  const Held* h = modules_.Find(code);
  *held = h != nullptr;
  return h == nullptr ? nullptr : h->first;
}

void RegistryIndex::ModuleAdded(const TzList& modules, int code,
                                TStockHogaModule* module) {
  if (modules.Version() == modules_sync_.version) return;  // not added
  Held* h = Follows(modules, modules_sync_) ? modules_.FindOrAdd(code) : nullptr;
  if (h == nullptr) {
    modules_sync_.valid = false;
    return;
  }
  // A code already held keeps its first module; the new slot only adds to the count.
  if (h->slots++ == 0) h->first = module;
  modules_sync_.version = modules.Version();
}

void RegistryIndex::ModuleRemoved(const TzList& modules, int code) {
  Held* h = Follows(modules, modules_sync_) ? modules_.Find(code) : nullptr;
  // Which slot of a code held twice comes first now only the list says.
  if (h == nullptr || h->slots != 1) {
    modules_sync_.valid = false;
    return;
  }
  modules_.Erase(code);
  modules_sync_.version = modules.Version();
}

bool RegistryIndex::HasPair(const TzList& pairs, int code, int key2) {
  if (!Current(pairs, &pairs_sync_, &RegistryIndex::FillPairs))
    return pairs.Find(code, key2) >= 0;
  return pairs_.Find(PairKey(code, key2)) != nullptr;
}

bool RegistryIndex::HasCode(const TzList& pairs, int code) {
  if (!Current(pairs, &pairs_sync_, &RegistryIndex::FillPairs))
    return pairs.Find(code) >= 0;
  return pair_codes_.Find(code) != nullptr;
}

void RegistryIndex::PairAdded(const TzList& pairs, int code, int key2) {
  if (pairs.Version() == pairs_sync_.version) return;  // not added
  int* pair = nullptr;
  int* of_code = nullptr;
  if (Follows(pairs, pairs_sync_)) {
    pair = pairs_.FindOrAdd(PairKey(code, key2));
    of_code = pair_codes_.FindOrAdd(code);
  }
  // If only one of the two maps got its entry, they disagree; marking them invalid makes the next
  // lookup clear and refill both.
  if (pair == nullptr || of_code == nullptr) {
    pairs_sync_.valid = false;
    return;
  }
  ++*pair;
  ++*of_code;
  pairs_sync_.version = pairs.Version();
}

void RegistryIndex::PairRemoved(const TzList& pairs, int code, int key2) {
  int* pair = nullptr;
  int* of_code = nullptr;
  if (Follows(pairs, pairs_sync_)) {
    pair = pairs_.Find(PairKey(code, key2));
    of_code = pair_codes_.Find(code);
  }
  if (pair == nullptr || of_code == nullptr) {
    pairs_sync_.valid = false;
    return;
  }
  // Lookups ask only whether a key is present, so a count that reaches 0 must be erased. A code
  // with two pairs goes from 2 to 1 and still answers yes.
  if (--*pair == 0) pairs_.Erase(PairKey(code, key2));
  if (--*of_code == 0) pair_codes_.Erase(code);
  pairs_sync_.version = pairs.Version();
}

}  // namespace sha
