// What one instrument's module holds: the snapshot block (last analysed
// packet and the 30-level price table), the pending-quote buffer, the copies
// of the best levels as of the last trade, the pending cancellations of the
// user's own orders, and the lists of its flow watches. The exported module
// class is this state behind its legacy members; everything below the engine
// works on the state alone. The fields keep the order and names the host has
// always seen.
#pragma once

#include <cstdarg>

#include "base/Capacity.h"
#include "base/Quantities.h"
#include "base/TzList.h"
#include "sha.h"

namespace sha {

struct ModuleState {
  // Owning: a zeroed block of its own and empty lists. Storage that could
  // not be had leaves it unusable (see book::IsUsable).
  explicit ModuleState(Code code);
  // A view over a block the caller owns and keeps alive: it has no lists,
  // so it serves the table and serialisation operations only.
  explicit ModuleState(_sha_data* block);
  // An owning state frees its block, its watches and its cancel records.
  // Virtual so that the exported class derived from the state shares its
  // vtable pointer (the layout stays as hosts know it) and its type
  // information never has to carry this type out of the library.
  virtual ~ModuleState();
  ModuleState(const ModuleState&) = delete;
  ModuleState& operator=(const ModuleState&) = delete;

  bool m_external;
  TzList* m_pCancelList;  // TLumenCancelInfo records, owned
  int m_vol;              // vol and h_vol of the last quote analysed
  int m_hvol;
  int m_qcnt;  // the pending-quote buffer: slot i of both arrays is quote i
  _sha_hoga_packet m_qhoga[kQuoteBufferSlots];
  _sha_packet m_qsha[kQuoteBufferSlots];
  _sha_index m_prvMedo;  // best levels as of the last rise in volume
  _sha_index m_prvMesu;
  _sha_packet* m_pLast;  // the header of the block in use
  int m_code;
  _sha_index* m_pIndex;     // the 30 levels of the block in use
  _sha_data* m_pData;       // the owned block; null for a view
  TzList* m_pIoList;        // SHA_IO watches by filter, owned
  TzList* m_pIoHandleList;  // the same watches by (filter, handle)
  bool m_bDebug;            // the module's log switch
};

namespace book {

// Whether an owning state got all its storage (a view: whether it has a
// table).
bool IsUsable(const ModuleState& m);

// One line to the debug log while the module's switch is on.
void Log(const ModuleState& m, const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
void LogV(const ModuleState& m, const char* fmt, std::va_list args);

}  // namespace book
}  // namespace sha
