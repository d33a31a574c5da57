/*
 * Decodes input bytes into call arguments and feed records, and encodes records into bytes that
 * decode to the same values, apart from the link field of SHA_MICHE_INFO. Reader walks its buffer
 * once from front to back, so what a byte means depends on how many bytes the earlier fields used.
 * Read and Write for a record must therefore visit the same fields in the same order and widths; a
 * change on one side alone shifts everything after it. Writer uses only the raw form, so written
 * records do not depend on the tables.
 */
#include "fuzz/ApiInput.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "base/LogTexts.h"

namespace shafuzz {
namespace {

// The length is deduced, so a table can grow without other edits, but a new length changes which
// entry a selector picks in existing inputs. An entry listed twice is drawn about twice as often.
template <std::size_t N>
std::int32_t Pick(const std::int32_t (&table)[N], std::uint8_t s) {
  return table[s % N];
}

// Small tables on purpose: prices on one grid so levels meet, quantities
// that split and merge, times a few seconds apart, and the edges.
const std::int32_t kCodes[] = {10000001, 10000002, 10000003, 10000001,
                               10000002, 10000000, 10000004, 0,
                               -1,       41903000};
const std::int32_t kHandles[] = {1, 2, 3, 1, 0, -1, 1000};
const std::int32_t kQtys[] = {
    1, 2,  5,  10,  20, 50, 100,  200,     500,     1000,    1500, 3,
    7, 30, 70, 300, 0,  -1, -100, INT_MAX, INT_MIN, 1000000, 10,   100};
const std::int32_t kVolumes[] = {0,       10,      20,   50,   100,  150,
                                 200,     500,     1000, 2000, 5000, -1,
                                 INT_MAX, INT_MIN, 30,   300};
const std::int32_t kFilters[] = {1, 10, 50, 100, 500, 0, -5, 1000, 1, 10};
const std::int32_t kOrdNos[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, -1};
const std::int32_t kAnys[] = {
    0,        1,        -1,     INT_MAX, INT_MIN, 0x7FFF,     -0x8000, 0x10000,
    10000000, 10000001, 235959, 240000,  1 << 30, -(1 << 30), 500,     501};

// Remainders 0 to 35 give the grid 10000 to 10350 in steps of 10, the other twelve the edges.
// Selector 60 leaves 12 and gives 10120; selector 40 gives edges[4], INT_MIN.
std::int32_t Price(std::uint8_t s) {
  const int k = s % 48;
  if (k < 36) return 10000 + 10 * k;
  // The table must hold 48 - 36 = 12 entries, or the index below runs past its end.
  const std::int32_t edges[] = {0,    -10,   10005, INT_MAX, INT_MIN, 1,
                                9990, 20000, -1,    10010,   10020,   10100};
  return edges[k - 36];
}

// Three in four remainders give 90000 to 90029, so times mostly lie close together. Selector 45
// gives 90005; selector 35 gives edges[5], 153000.
std::int32_t Time(std::uint8_t s) {
  const int k = s % 40;
  if (k < 30) return 90000 + k;
  // Ten entries are needed here, one for each remainder from 30 to 39.
  const std::int32_t edges[] = {0,      -1,    235959, 240000, 93000,
                                153000, 85959, 90059,  90100,  999999};
  return edges[k - 30];
}

const char* const kAccounts[] = {"12345678901", "10987654321", "1234567890",
                                 "12345678901", "00000000000", ""};
const char* const kGubuns[] = {sha::text::kGubunJubsu,
                               sha::text::kGubunChegyul,
                               sha::text::kGubunHwakin,
                               sha::text::kGubunGeobu,
                               "",
                               "xx"};
const char* const kSides[] = {sha::text::kLabelMedo, sha::text::kLabelMesu, "1",
                              "2"};
const char* const kCodeTexts[] = {
    "012340",   "01234A",       "01234a",   "000000",   "101P3000",
    "101PC000", "101I3000",     "401P3000", "401P3250", "301QC275",
    "12345",    "012340012340", ""};

template <std::size_t N>
const char* PickText(const char* const (&table)[N], std::uint8_t s) {
  return table[s % N];
}

}  // namespace

std::uint8_t Reader::Byte() {
  // Returning before p_ moves keeps it inside the buffer. The zero then acts as selector 0, so an
  // input that is cut short goes on with first choices such as price 10000, or -2 for kSmall.
  if (n_ == 0) return 0;
  --n_;
  return *p_++;
}

std::int32_t Reader::Raw32() {
  std::uint32_t v = 0;
  // The lowest byte comes first: 10 27 00 00 in hex gives 0x2710, which is 10000. Widening to
  // unsigned before the shift keeps a high last byte from overflowing a signed int.
  for (int i = 0; i < 4; ++i)
    v |= static_cast<std::uint32_t>(Byte()) << (8 * i);
  return static_cast<std::int32_t>(v);
}

void Reader::Bytes(void* out, std::size_t len) {
  auto* o = static_cast<std::uint8_t*>(out);
  // Going through Byte means that the rest of the field becomes zeros once the input runs out.
  for (std::size_t i = 0; i < len; ++i) o[i] = Byte();
}

std::int32_t Reader::Value(Kind kind) {
  const std::uint8_t s = Byte();
  // The raw check comes before the tables, so a value takes one byte or five and selector 255
  // never picks a table entry.
  if (s == kRaw) return Raw32();
  switch (kind) {
    case kCode:
      return Pick(kCodes, s);
    case kHandle:
      return Pick(kHandles, s);
    case kPrice:
      return Price(s);
    case kQty:
      return Pick(kQtys, s);
    case kVolume:
      return Pick(kVolumes, s);
    case kTime:
      return Time(s);
    case kFilter:
      return Pick(kFilters, s);
    case kOrdNo:
      return Pick(kOrdNos, s);
    case kSmall:
      // Remainders 0 to 15 become -2 to 13, so negative arguments turn up as well as small counts.
      return static_cast<std::int32_t>(s % 16) - 2;
    case kAny:
      return Pick(kAnys, s);
  }
  return 0;
}

void Reader::Text(char* out, std::size_t width, Kind text_kind) {
  const std::uint8_t s = Byte();
  // Clearing the whole field first pads short texts with zeros and leaves no old bytes behind
  // them.
  std::memset(out, 0, width);
  if (s == kRaw) {
    // Raw bytes fill the full width, so the field may end without a terminating zero.
    Bytes(out, width);
    return;
  }
  const char* text = "";
  switch (text_kind) {
    case kAccountText:
      text = PickText(kAccounts, s);
      break;
    case kGubunText:
      text = PickText(kGubuns, s);
      break;
    case kSideText:
      text = PickText(kSides, s);
      break;
    case kCodeText:
      text = PickText(kCodeTexts, s);
      break;
    default:
      break;
  }
  // The copy stops at the field width and adds no terminator: in a field of six bytes,
  // 012340012340 becomes 012340 with no zero after it.
  std::memcpy(out, text, std::min(width, std::strlen(text)));
}

void Writer::Raw32(std::int32_t v) {
  // Shifting an unsigned copy gives the plain bit pattern for negative values too: -1 is written
  // as four 0xFF bytes, which Reader::Raw32 turns back into -1.
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) Byte(static_cast<std::uint8_t>(u >> (8 * i)));
}

void Writer::Text(const char* text, std::size_t width) {
  Byte(kRaw);
  // Exactly width bytes are copied, without stopping at a zero, so text must be readable for that
  // length. The reader takes the same number after the marker.
  for (std::size_t i = 0; i < width; ++i)
    Byte(static_cast<std::uint8_t>(text[i]));
}

// ---- records ----

void Read(Reader& r, _sha_hoga_packet* p) {
  // Clearing first gives padding and any field not read below a fixed value, so the same input
  // yields the same record bytes.
  std::memset(p, 0, sizeof *p);
  p->code = r.Value(kCode);
  p->time = r.Value(kTime);
  // A raw value can have 32 bits, and the cast keeps only the low 16.
  p->gubun = static_cast<std::int16_t>(r.Value(kSmall));
  for (auto& h : p->hoga) {
    h.medo_price = r.Value(kPrice);
    h.mesu_price = r.Value(kPrice);
    h.medo_qty = r.Value(kQty);
    h.mesu_qty = r.Value(kQty);
  }
  p->hoga_time = r.Value(kTime);
  p->vol = r.Value(kVolume);
}

void Write(Writer& w, const _sha_hoga_packet& p) {
  w.Value(p.code);
  w.Value(p.time);
  // The 16-bit field is widened and takes five bytes like the others, matching the full value that
  // Read draws for it.
  w.Value(p.gubun);
  for (const auto& h : p.hoga) {
    w.Value(h.medo_price);
    w.Value(h.mesu_price);
    w.Value(h.medo_qty);
    w.Value(h.mesu_qty);
  }
  w.Value(p.hoga_time);
  w.Value(p.vol);
}

void Read(Reader& r, _sha_sise_packet* p) {
  p->code = r.Value(kCode);
  p->time = r.Value(kTime);
  p->price = r.Value(kPrice);
  p->vol = r.Value(kVolume);
}

void Write(Writer& w, const _sha_sise_packet& p) {
  w.Value(p.code);
  w.Value(p.time);
  w.Value(p.price);
  w.Value(p.vol);
}

void Read(Reader& r, _sha_fo_hoga_packet* p) {
  std::memset(p, 0, sizeof *p);
  p->code = r.Value(kCode);
  p->time = r.Value(kTime);
  // Price and volume come before the levels here and there is no gubun, so this layout cannot be
  // exchanged with that of _sha_hoga_packet.
  p->price = r.Value(kPrice);
  p->vol = r.Value(kVolume);
  for (auto& h : p->hoga) {
    h.medo_price = r.Value(kPrice);
    h.mesu_price = r.Value(kPrice);
    h.medo_qty = r.Value(kQty);
    h.mesu_qty = r.Value(kQty);
  }
  p->hoga_time = r.Value(kTime);
}

void Write(Writer& w, const _sha_fo_hoga_packet& p) {
  w.Value(p.code);
  w.Value(p.time);
  w.Value(p.price);
  w.Value(p.vol);
  for (const auto& h : p.hoga) {
    w.Value(h.medo_price);
    w.Value(h.mesu_price);
    w.Value(h.medo_qty);
    w.Value(h.mesu_qty);
  }
  w.Value(p.hoga_time);
}

void Read(Reader& r, SHA_REAL_INFO* e) {
  std::memset(e, 0, sizeof *e);
  r.Text(e->account, sizeof e->account, kAccountText);
  r.Text(e->gubun, sizeof e->gubun, kGubunText);
  e->code = r.Value(kCode);
  e->order_gubun = r.Value(kSmall);
  e->org_ord_no = r.Value(kOrdNo);
  e->ord_no = r.Value(kOrdNo);
  r.Text(e->buy_sell_tp, sizeof e->buy_sell_tp, kSideText);
  e->price = r.Value(kPrice);
  e->order_qty = r.Value(kQty);
  e->che_qty = r.Value(kQty);
  e->che_remn_qty = r.Value(kQty);
  e->jj_qty = r.Value(kQty);
  // This field draws from the side texts as well, so it can hold the same labels as buy_sell_tp.
  r.Text(e->extra_text, sizeof e->extra_text, kSideText);
  e->rcv_time = r.Value(kTime);
}

void Write(Writer& w, const SHA_REAL_INFO& e) {
  // Each text costs one marker byte plus the full field width, whatever the length of the text in
  // it.
  w.Text(e.account, sizeof e.account);
  w.Text(e.gubun, sizeof e.gubun);
  w.Value(e.code);
  w.Value(e.order_gubun);
  w.Value(e.org_ord_no);
  w.Value(e.ord_no);
  w.Text(e.buy_sell_tp, sizeof e.buy_sell_tp);
  w.Value(e.price);
  w.Value(e.order_qty);
  w.Value(e.che_qty);
  w.Value(e.che_remn_qty);
  w.Value(e.jj_qty);
  w.Text(e.extra_text, sizeof e.extra_text);
  w.Value(e.rcv_time);
}

void Read(Reader& r, SHA_MICHE_INFO* m) {
  std::memset(m, 0, sizeof *m);
  r.Text(m->account, sizeof m->account, kAccountText);
  m->code = r.Value(kCode);
  m->org_ord_no = r.Value(kOrdNo);
  m->ord_no = r.Value(kOrdNo);
  m->order_gubun = r.Value(kSmall);
  r.Text(m->buy_sell_tp, sizeof m->buy_sell_tp, kSideText);
  m->price = r.Value(kPrice);
  m->order_qty = r.Value(kQty);
  m->che_remn_qty = r.Value(kQty);
  m->rcv_time = r.Value(kTime);
  m->inspect_time = r.Value(kTime);
  m->last_che_time = r.Value(kTime);
  // What a host leaves in the link field of a listing it builds.
  const std::int32_t trace = r.Value(kAny);
  // Copying the bytes puts the drawn bits into the field whatever its declared type. The field
  // must not be wider than the four bytes of trace.
  std::memcpy(&m->trace, &trace, sizeof m->trace);
}

void Write(Writer& w, const SHA_MICHE_INFO& m) {
  w.Text(m.account, sizeof m.account);
  w.Value(m.code);
  w.Value(m.org_ord_no);
  w.Value(m.ord_no);
  w.Value(m.order_gubun);
  w.Text(m.buy_sell_tp, sizeof m.buy_sell_tp);
  w.Value(m.price);
  w.Value(m.order_qty);
  w.Value(m.che_remn_qty);
  w.Value(m.rcv_time);
  w.Value(m.inspect_time);
  w.Value(m.last_che_time);
  // The link is written as 0 instead of being taken from m. The value still has to be there,
  // because Read draws one at this point and would otherwise consume the bytes that follow the
  // record.
  w.Value(0);
}

void Read(Reader& r, SHA_EVENT* e) {
  std::memset(e, 0, sizeof *e);
  e->time = r.Value(kTime);
  e->hoga_tp = r.Value(kSmall);
  e->price = r.Value(kPrice);
  e->level = static_cast<std::int16_t>(r.Value(kSmall));
  e->event_tp = static_cast<std::int16_t>(r.Value(kSmall));
  e->qty = r.Value(kQty);
}

void Write(Writer& w, const SHA_EVENT& e) {
  w.Value(e.time);
  w.Value(e.hoga_tp);
  w.Value(e.price);
  // level and event_tp are widened here and cut back to 16 bits by Read, so their values survive
  // the round trip.
  w.Value(e.level);
  w.Value(e.event_tp);
  w.Value(e.qty);
}

}  // namespace shafuzz
