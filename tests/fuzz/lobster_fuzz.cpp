// The order-level import on any bytes: messages, and after a line "#" the
// rows of a book file of depth 2. Whatever it accepts is a capture without
// a fault whose truth rows follow packets and hold sound quantities, and,
// rebuilt from messages alone, never quotes a crossed book.
#include <stdio.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "CaptureRoundTrip.h"
#include "capture/LobsterImport.h"
#include "formats/CaptureIo.h"
#include "formats/FlowStats.h"
#include "formats/Truth.h"
#include "sha.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  std::string messages = input, book;
  const size_t cut = input.find("\n#\n");
  if (cut != std::string::npos) {
    messages = input.substr(0, cut + 1);
    book = input.substr(cut + 3);
  }
  // fmemopen refuses an empty buffer; a lone line end reads as no rows.
  if (messages.empty()) messages = "\n";
  std::FILE* m = fmemopen(&messages[0], messages.size(), "r");
  std::FILE* b = book.empty() ? nullptr : fmemopen(&book[0], book.size(), "r");
  if (!m) return 0;
  shacap::LobsterOptions o;
  o.depth = 2;
  o.own_every = 2;
  o.hidden_trades = !input.empty() && (input[0] & 1);
  std::vector<std::uint8_t> capture;
  shacap::Writer writer(&capture);
  std::vector<shasim::TruthRow> truth;
  shasim::TruthSink sink(&truth);
  shafmt::FlowStats stats;
  shacap::LobsterSummary summary;
  std::string error;
  const bool ok =
      shacap::ImportLobster(m, b, o, &writer, &sink, &stats, &summary, &error);
  std::fclose(m);
  if (b) std::fclose(b);
  if (!ok) return 0;
  stats.Render();

  shacap::Reader reader(capture.data(), capture.size());
  std::vector<shacap::Record> records;
  if (!shacap::ReadAll(&reader, &records))
    shafuzz::Fail("the import made a faulty capture", reader.error());
  if (records.size() != summary.records)
    shafuzz::Fail("records miscounted", std::to_string(records.size()));
  // A book file brings the book to its rows, whatever they show; the
  // messages alone keep it uncrossed (rounding to cents may lock it).
  for (const shacap::Record& r : records) {
    if (!book.empty() || r.kind != shacap::Kind::kHoga ||
        r.payload.size() < sizeof(_sha_hoga_packet))
      continue;
    _sha_hoga_packet p;
    std::memcpy(&p, r.payload.data(), sizeof p);
    const _sha_hoga_item& best = p.hoga[0];
    if (best.medo_price && best.mesu_price && best.mesu_price > best.medo_price)
      shafuzz::Fail("a crossed quote", std::to_string(best.mesu_price));
  }
  for (const shasim::TruthRow& r : truth) {
    if (r.record >= records.size() || !shacap::IsPacket(records[r.record].kind))
      shafuzz::Fail("a truth row after no packet", std::to_string(r.record));
    if (r.qty_ahead < 0 || r.orders_ahead < 0 || r.own_qty <= 0)
      shafuzz::Fail("a truth row out of bounds", std::to_string(r.record));
  }
  return 0;
}
