// The state dump "./<code>.txt": every queue slot of the 30 levels with its
// label, then the per-price flows of one watch, for a person to read.
#include "engine/StateDump.h"

#include <cstdint>
#include <cstdio>

#include "base/Capacity.h"
#include "base/Link.h"
#include "base/LogTexts.h"
#include "engine/ModulesAndHandles.h"
#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"
#include "flow/IoWatches.h"

namespace {

// Relative to the working directory of the process: code 5930 gives ./5930.txt.
constexpr char kDumpPathFormat[] = "./%d.txt";

// A slot that no rule names keeps the label written before it, across
// levels; hence the caller owns the running label.
const char* QueueLabel(const _sha_index& level, int j, const char* label) {
  if (level.hoga_tp == SHA_SIDE_ASK) label = sha::text::kLabelMedo;
  if (level.hoga_tp == SHA_SIDE_BID) label = sha::text::kLabelMesu;
  const _sha_detail& entry = level.detail[j];
  // A loaded block may carry any count; compare without overflowing.
  if (j == static_cast<std::int64_t>(level.detail_cnt) - 1 &&
      entry.qty == level.lump_qty) {
    label = sha::text::kLabelLump;
  }
  if (sha::link::HasLink(entry)) {
    const SHA_TRACE_INFO* trace = sha::link::Trace(sha::link::Order(entry));
    if (trace != nullptr && trace->track_state == SHA_TRACK_LINKED) {
      if (trace->pos_kind == SHA_POS_PRESUMED)
        label = sha::text::kLabelPresumed;
      if (trace->pos_kind == SHA_POS_CAPTURED)
        label = sha::text::kLabelCaptured;
    }
  }
  return label;
}

// An execution is labelled by who sold or bought into it: against the bid
// queue a seller hit it (a sell execution), against the ask a buyer took it.
const char* FlowLabel(int io_tp, const char* label) {
  switch (io_tp) {
    case SHA_IO_ASK:
      return sha::text::kLabelMedo;
    case SHA_IO_CHE_BID:
    case SHA_IO_CHE_OVER_BID:
      return sha::text::kLabelMedoChe;
    case SHA_IO_BID:
      return sha::text::kLabelMesu;
    case SHA_IO_CHE_ASK:
    case SHA_IO_CHE_OVER_ASK:
      return sha::text::kLabelMesuChe;
    default:
      return label;
  }
}

void WriteQueues(std::FILE* f, const _sha_index* levels) {
  std::fputs(sha::text::kDumpPowerHeader, f);
  const char* label = "";
  for (int i = 0; i < sha::kLevelCount; ++i) {
    const _sha_index& level = levels[i];
    if (level.price == 0) continue;
    std::fprintf(f, sha::text::kDumpLevel, level.price, level.detail_cnt);
    // Prints all kDetailCount slots, not just the first detail_cnt, so slots beyond the count
    // appear too.
    for (int j = 0; j < sha::kDetailCount; ++j) {
      label = QueueLabel(level, j, label);
      std::fprintf(f, sha::text::kDumpSlot, label, level.detail[j].qty,
                   level.detail[j].time);
    }
    std::fputs("\n", f);
  }
}

void WriteFlows(std::FILE* f, const SHA_IO& io) {
  const char* label = "";
  for (const SHA_IO_PRICE& at : io.io_price) {
    if (at.price == 0) continue;
    std::fprintf(f, sha::text::kDumpIoPrice, at.price, at.flow_cnt);
    for (const SHA_IO_FLOW& flow : at.flow) {
      if (flow.qty == 0) continue;
      label = FlowLabel(flow.io_tp, label);
      std::fprintf(f, sha::text::kDumpFlow, label, flow.qty);
    }
    std::fputs("\n", f);
  }
}

}  // namespace

namespace sha::dump {

void WriteModule(TShaEngine& engine, int code, int filter, HostHandle handle,
                 int flag) {
  if (flag == 0) return;
  TStockHogaModule* module = sha::modules::Find(engine, code);
  if (module == nullptr || module->m_pIndex == nullptr) return;
  char path[32];
  std::snprintf(path, sizeof path, kDumpPathFormat, code);
  std::FILE* f = std::fopen(path, "w");
  if (f == nullptr) return;
  WriteQueues(f, module->m_pIndex);
  std::fprintf(f, sha::text::kDumpFlowHeader, filter);
  const SHA_IO* io =
      sha::flow::WatchOf(*module, filter <= 0 ? 1 : filter, handle);
  if (io != nullptr) WriteFlows(f, *io);
  std::fclose(f);
}

}  // namespace sha::dump
