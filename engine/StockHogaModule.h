// The exported module of one instrument: its state (orderbook/ModuleState.h)
// behind the members hosts have always called. Each member forwards to the
// function of the book (orderbook/) or of the flow watches (flow/) that does
// the work; the analyses get the flow steps passed down with them.
#pragma once

#include "base/Export.h"
#include "orderbook/ModuleState.h"
#include "sha.h"

class SHA_CLASS TStockHogaModule : public sha::ModuleState {
 public:
  // Owning module: a zeroed block of its own and empty lists. Check Valid()
  // afterwards: storage that could not be had leaves the module unusable.
  explicit TStockHogaModule(int code);
  // View over a block the caller owns and keeps alive; it serves the table
  // and serialisation operations only.
  explicit TStockHogaModule(_sha_data* block);
  ~TStockHogaModule() override;
  TStockHogaModule(const TStockHogaModule&) = delete;
  TStockHogaModule& operator=(const TStockHogaModule&) = delete;

  bool Valid() const;

  // ---- snapshot ----
  void ResetAll();
  int GetSerializeSize();
  TStockHogaModule& operator>>(_sha_data* block);
  TStockHogaModule& operator<<(_sha_data* block);
  // Placeholders of the hosts' declaration: they read nothing, change
  // nothing and give 0. Parameters named ignored, and AnalysisHoga's mode,
  // stay only for the exported signatures (see boundary/abi/exports.map).
  int dummy(void*, void*, void*, void*, void*);
  int dummy1(void*, void*, void*, void*, void*);
  int dummy2(void*, void*, void*, void*, void*);
  int dummy3(void*, void*, void*, void*, void*);
  int dummy4(void*, void*, void*, void*, void*);

  // ---- price-level table ----
  _sha_index* GetHogaPrice(int price);
  _sha_index* GetNewHoga(int price);
  void ResetHogaPrice(int index);
  void ClearHogaPrice(_sha_index* level);
  int AddDetail(_sha_index* level, int qty, int time, int ignored);
  int ChegyulDetail(_sha_index* level, int qty);
  int CancelDetail(_sha_index* level, int qty);

  // ---- stock quotes and trades ----
  void AnalysisHoga(_sha_hoga_packet* shp, int mode);
  void AnalysisHoga(_sha_packet* kos);
  void AnalysisSHA(_sha_packet* kos);
  void AnalysisMedoHoga(_sha_packet* kos);
  void AnalysisMesuHoga(_sha_packet* kos);
  void GetResetEmptyHoga(int side, _sha_packet* kos);
  void AnalysisSise(_sha_sise_packet* ssp);
  void add_hoka_q(_sha_hoga_packet* shp, _sha_packet* kos);
  void set_hoka_q_volume(_sha_packet* p);
  void set_hoka_q_time(int time);

  // ---- futures and options ----
  void AnalysisFOHoga(_sha_fo_hoga_packet* shp);
  void AnalysisFOSise(_sha_fo_hoga_packet* ssp);
  void AnalysisFOSHA(_sha_packet* kos);
  void AnalysisFOMedoHoga(_sha_packet* kos);
  void AnalysisFOMesuHoga(_sha_packet* kos);

  // ---- own cancellations ----
  void AddCancelInfo(TLumenCancelInfo* info);
  void DeleteCancelInfo(const char* account, int ord_no);

  // ---- flow watches ----
  SHA_IO* CreateShaIo(int filter, HostHandle handle);
  bool DeleteShaIo(int filter, HostHandle handle);
  SHA_IO* GetShaIo(int filter, HostHandle handle);
  void ShaIoMapping(SHA_IO* io);
  SHA_IO_PRICE* GetShaIoPrice(SHA_IO* io, int price);
  void SetHogaIo(_sha_packet* kos);
  void SetHogaIoNew(int side, _sha_packet* kos, _sha_index* level, int j,
                    int ignored);
  void SetHogaIoCancel(int side, _sha_packet* kos, _sha_index* level, int j);
  void SetHogaIoJJ(int side, _sha_packet* kos, _sha_index* new_level,
                   _sha_index* cancel_level, int j_new, int j_cancel);
  void SetSHAIo(int code, int filter, int count, SHA_EVENT* events);
  // Puts every watch's io_price slot j back on the price at table index j,
  // keeping the records of prices still held; the closing step of
  // GetResetEmptyHoga for both sides.
  void RealignShaIo(_sha_packet* kos);

  // Writes one line to the debug log while m_bDebug is on.
  void LogWrite(const char* fmt, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 2, 3)))
#endif
      ;
};
