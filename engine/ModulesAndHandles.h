// The engine's module registry: one module per instrument code, and the
// (code, handle) registrations that keep it. The index beside the lists
// answers what a walk of them finds first.
#pragma once

#include "base/Export.h"

class TShaEngine;
class TStockHogaModule;

namespace sha::modules {

// The module of code; null when none is registered.
TStockHogaModule* Find(TShaEngine& e, int code);
bool Has(TShaEngine& e, int code);
bool HasPair(TShaEngine& e, int code, HostHandle handle);

// The module of code, made if there is none; null when the list is full,
// memory runs out or the module cannot be built (nothing is left behind).
TStockHogaModule* Create(TShaEngine& e, int code);
// Registers (code, handle) with the module of code, made if need be; an
// existing pair whose module was deleted by code gets the module made for
// the code since, or a new one. Null as Create, and when the pair list is
// full.
TStockHogaModule* CreatePair(TShaEngine& e, int code, HostHandle handle);

// CreatePair, then the code's own orders located in its module; false when
// the pair gives no module.
bool Register(TShaEngine& e, int code, HostHandle handle);

// 1 when code's module was deleted, else 0.
int Delete(TShaEngine& e, int code);
// 0 without such a pair; 1 when the pair went and others keep the module;
// 2 when the module went with its last pair.
int DeletePair(TShaEngine& e, int code, HostHandle handle);
// Every pair of handle, with each module no pair keeps; how many pairs.
int DeleteHandle(TShaEngine& e, HostHandle handle);

void RemoveModuleAt(TShaEngine& e, int index);
void RemovePairAt(TShaEngine& e, int index);

// The handles registered with code, in registration order, into handles;
// how many.
int HandleList(TShaEngine& e, int code, int* handles);

// The engine's log switch, copied into code's module when there is one.
void SetDebug(TShaEngine& e, int code, int flag);

}  // namespace sha::modules
