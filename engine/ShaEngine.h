// The single engine of the process: the module registry, the user's own
// orders and the engine-wide switches.
#pragma once

#include "base/Export.h"
#include "base/Link.h"
#include "base/TzList.h"
#include "engine/ModuleIndex.h"
#include "ownorders/Ledger.h"
#include "ownorders/MicheIndex.h"
#include "estimate/QueueEstimate.h"
#include "sha.h"

class TStockHogaModule;

namespace sha::core {
struct EngineFields;
}  // namespace sha::core

class SHA_CLASS TShaEngine {
 public:
  TShaEngine();
  ~TShaEngine();
  TShaEngine(const TShaEngine&) = delete;
  TShaEngine& operator=(const TShaEngine&) = delete;

  // ---- registry ----
  void ClearList(TzList* list);
  TStockHogaModule* CreateSHAModule(int code);
  TStockHogaModule* CreateSHAModule(int code, HostHandle handle);
  int DeleteSHAModule(int code);
  int DeleteSHAModule(int code, HostHandle handle);
  int DeleteSHAModule(HostHandle handle);
  bool IsExistsCodeSHA(int code);
  bool IsExistsCodeSHA(int code, HostHandle handle);
  TStockHogaModule* GetSHAModule(int code);
  int TraceClear(int code);
  int GetHandleList(int code, int* handles);
  void SetShaData(_sha_data* block);
  // Loads a block into a module and re-runs own-order tracking; false when
  // the block is one the library could not have produced.
  bool LoadBlock(TStockHogaModule* module, _sha_data* block);

  // ---- packets ----
  void UpdateHoga(_sha_hoga_packet* packet);
  void UpdateSise(_sha_sise_packet* packet);
  void UpdateFOHoga(_sha_fo_hoga_packet* packet);
  void UpdateFOSise(_sha_fo_hoga_packet* packet);

  // ---- code conversion ----
  int ksc2anchor(const char* text, char kind);
  char* asciiTocode_set(char c, char* out);
  char fo_yearcode_set(char c);
  char* str_trim_right(char* s, char c);

  // ---- diagnostics ----
  void SetDebug(int code, int flag);
  void SetLogging(int code, int filter, HostHandle handle, int flag);
  void LogWrite(const char* fmt, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 2, 3)))
#endif
      ;

  // ---- own-order events ----
  void SetReal(SHA_REAL_INFO* event);
  void AddMiche(SHA_REAL_INFO* event, int time);
  void AddOrder(SHA_REAL_INFO* event);
  void AddJubsu(SHA_REAL_INFO* event);
  int UpdateJubsuByRealData(SHA_REAL_INFO* event);
  void SetCancelInfo(SHA_REAL_INFO* event);
  void DeleteCancelInfo(SHA_REAL_INFO* event);

  // ---- open-order registry ----
  void SetMiche(const char* account, int list_cnt, SHA_MICHE_INFO* list);
  SHA_MICHE_INFO* GetMiche(const char* account, int ord_no);
  SHA_MICHE_INFO* GetMicheByJumNo(const char* account, int ord_no);
  SHA_MICHE_INFO* GetMicheByOrgJumNo(const char* account, int ord_no);
  int GetMicheAccount(const char* account, SHA_MICHE_INFO** out);
  void ClearMiche(const char* account);
  int CountMiche();
  int CheckMiche();

  // ---- queue-position tracking ----
  void SetTraceInfo(SHA_MICHE_INFO* record);
  void InspectSeqNo(int code, int time);
  void SetMySeqNo(int code);
  void FindPresumptioSeqNo(SHA_MICHE_INFO* record, TStockHogaModule* module);
  void FindCaptureSeqNo(SHA_MICHE_INFO* record, TStockHogaModule* module);
  void ResetHogaLumenLink(SHA_MICHE_INFO* record);

  // ---- remaining volume ----
  void GetRemainOrderVol(_sha_index* level, SHA_MICHE_INFO* order,
                         SHA_REMAIN_ORDER_VOL* out);
  int GetRemainOrderVolbyOrdNo(const char* account, int ord_no,
                               SHA_REMAIN_ORDER_VOL* out);
  int GetRemainOrderVolArray(const char* account, int code,
                             SHA_REMAIN_ORDER_VOL* out);
  _sha_index* GetShaPricebyOrdNo(const char* account, int ord_no);
  _sha_detail* GetShaDetailbyOrdNo(const char* account, int ord_no);

 private:
  // The fields, private: the core reaches them through the named accessors
  // below (sha::core). The first seven keep the order, types and names of
  // the hosts' declaration of the class, so they stay where a host's copy
  // places them; the ones after m_nMicheSet are the library's own.
  friend struct sha::core::EngineFields;

  TzList* m_pOrder;
  TzList* m_pJubsu;
  TzList* m_pMiche;
  TzList* m_pShaModule;
  TzList* m_pShaHandle;
  bool m_bDebug;
  int m_nMicheSet;

  // Identifiers behind the records' 4-byte link fields.
  sha::LinkRegistry m_links;

  // The open orders by code and by order number, kept beside m_pMiche.
  sha::own::MicheIndex m_micheIndex;
  // The timing lists' records waiting for their first quote, by code.
  sha::own::WaitingIndex m_orderWaiting{false};
  sha::own::WaitingIndex m_jubsuWaiting{true};

  // What a walk of m_pShaModule and m_pShaHandle would find, by code and
  // by pair.
  sha::RegistryIndex m_registryIndex;

  // The queue-position estimate beside the queue model (on unless switched
  // off); it reads the books and the registry and changes neither.
  sha::est::Estimator m_estimate;

  // Removing a slot of either list, and telling the index.
  void RemoveModuleAt(int index);
  void RemovePairAt(int index);
};

// The engine in static storage; valid while the library is loaded.
TShaEngine& TheEngine();

namespace sha {
// The engine's own-order state, lent to the functions of ownorders/.
own::Ledger LedgerOf(TShaEngine& engine);
}  // namespace sha

// The engine's state as the core names it: each accessor gives one field,
// writable through a writable engine.
namespace sha::core {

// clang-format off
struct EngineFields {
  template <class E> static auto& Sent(E& e) { return e.m_pOrder; }
  template <class E> static auto& Accepted(E& e) { return e.m_pJubsu; }
  template <class E> static auto& Open(E& e) { return e.m_pMiche; }
  template <class E> static auto& Modules(E& e) { return e.m_pShaModule; }
  template <class E> static auto& Pairs(E& e) { return e.m_pShaHandle; }
  template <class E> static auto& Debug(E& e) { return e.m_bDebug; }
  template <class E> static auto& OpenLoaded(E& e) { return e.m_nMicheSet; }
  template <class E> static auto& Links(E& e) { return e.m_links; }
  template <class E> static auto& OpenByCode(E& e) { return e.m_micheIndex; }
  template <class E> static auto& SentWaiting(E& e) {
    return e.m_orderWaiting;
  }
  template <class E> static auto& AcceptedWaiting(E& e) {
    return e.m_jubsuWaiting;
  }
  template <class E> static auto& Index(E& e) { return e.m_registryIndex; }
  template <class E> static auto& Estimate(E& e) { return e.m_estimate; }
};
// clang-format on

#define SHA_ENGINE_FIELD(Type, Name, Field)                           \
  inline Type& Name(TShaEngine& e) { return EngineFields::Field(e); } \
  inline Type const& Name(const TShaEngine& e) {                      \
    return EngineFields::Field(e);                                    \
  }

// The own-order lists: orders as sent, acceptances, the open orders (by
// order number), whether an open-order list was loaded, and the indexes
// beside the lists.
SHA_ENGINE_FIELD(TzList*, SentList, Sent)
SHA_ENGINE_FIELD(TzList*, AcceptedList, Accepted)
SHA_ENGINE_FIELD(TzList*, OpenList, Open)
SHA_ENGINE_FIELD(int, OpenListLoaded, OpenLoaded)
SHA_ENGINE_FIELD(own::MicheIndex, OpenByCode, OpenByCode)
SHA_ENGINE_FIELD(own::WaitingIndex, SentWaiting, SentWaiting)
SHA_ENGINE_FIELD(own::WaitingIndex, AcceptedWaiting, AcceptedWaiting)
// The registry: modules by code, (code, handle) pairs, and their index.
SHA_ENGINE_FIELD(TzList*, ModuleList, Modules)
SHA_ENGINE_FIELD(TzList*, PairList, Pairs)
SHA_ENGINE_FIELD(RegistryIndex, RegistryIndexOf, Index)
// The engine-wide log switch, the links' identifiers, the estimate.
SHA_ENGINE_FIELD(bool, DebugSwitch, Debug)
SHA_ENGINE_FIELD(LinkRegistry, Links, Links)
SHA_ENGINE_FIELD(est::Estimator, Estimate, Estimate)

#undef SHA_ENGINE_FIELD

}  // namespace sha::core
