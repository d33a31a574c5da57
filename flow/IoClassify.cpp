// Recording each analysed packet's large events in the flow watches.
// Placeholders until the classification is built: with no watch there is
// nothing to record or re-align.
#include "orderbook/StockHogaModule.h"

void TStockHogaModule::SetHogaIo(_sha_packet*) {}
void TStockHogaModule::RealignShaIo(_sha_packet*) {}
