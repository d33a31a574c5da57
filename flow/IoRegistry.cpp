// Flow watches of a module, by filter and by (filter, host handle).
// Placeholders until the flow-watch registry is built: no watch exists.
#include "orderbook/StockHogaModule.h"

SHA_IO* TStockHogaModule::CreateShaIo(int, HostHandle) { return nullptr; }
bool TStockHogaModule::DeleteShaIo(int, HostHandle) { return false; }
SHA_IO* TStockHogaModule::GetShaIo(int, HostHandle) { return nullptr; }
void TStockHogaModule::ShaIoMapping(SHA_IO*) {}
SHA_IO_PRICE* TStockHogaModule::GetShaIoPrice(SHA_IO*, int) { return nullptr; }
