/*
 * sha: order-queue analysis engine, C interface.
 *
 * A host (a trading front-end) feeds the exchange's quote and trade packets
 * and the user's order events; the engine rebuilds the queue of individual
 * orders at up to 30 prices per instrument, locates the user's own orders in
 * those queues and says how much stands ahead of each. The call sequence,
 * every input field and the queue rules are told in docs/host-guide.md,
 * with a walkthrough host (tools/example_host.c) that runs as a test.
 *
 * Conventions of this boundary:
 *
 * (1) One engine per process. It is built when the library is loaded and
 *     destroyed when it is unloaded; no call takes an engine or a module.
 *     Calls may come from any thread but one at a time: nothing here
 *     locks, and the engine keeps nothing per thread. A host that calls
 *     from several threads holds one lock around every call and around
 *     reading what a returned pointer shows.
 *
 * (2) Instrument codes are 32-bit signed integers. Exports that say so refuse
 *     a code of 10,000,000 or less before any lookup; every other export
 *     treats such a code as one that has no module. sha_code_conv() makes
 *     the eight-digit codes from the exchange's texts.
 *
 * (3) Results: 1 for success, 0 for failure or "not found", -1 for an
 *     argument refused outright, unless the declaration says otherwise.
 *     No export raises or aborts on bad input, nor when memory runs out:
 *     then a call gives its failure result (a void call drops what it could
 *     not record) and the engine stays whole for the next call.
 *
 * (4) Returned pointers name memory the engine owns: a module's snapshot
 *     block, a price level, a flow watch or an own-order record. The host
 *     never frees them. A pointer into a module stays valid until that
 *     module is deleted (a flow-watch pointer until its last registration is
 *     deleted); an own-order pointer until the record is removed. The
 *     contents change with every later packet or event, so read what you
 *     need before the next call.
 *
 * (5) Records passed in are read only within their stated size and are
 *     never kept; output records are written only within their stated size.
 *     Texts are read at most up to the width of their field.
 *
 * (6) Pointer fields inside records (miche, trace, hoga_data) are 4 bytes.
 *     A 32-bit build stores real pointers there. A 64-bit build stores a
 *     32-bit link identifier, 0 for none, that only the engine resolves:
 *     use sha_get_linked_miche() and sha_get_trace_info(). An identifier of
 *     a released record never resolves again.
 *
 * (7) Capacities: 30 price levels per instrument, 500 queue entries per
 *     level, 64,000 modules, 64,000 registrations and 64,000 open orders,
 *     100 records per flow list, 300 records per account listing. Beyond a
 *     capacity an addition is refused; nothing is written outside.
 *
 * (8) All records are little-endian with the exact layouts below, proven by
 *     the static assertions at the end of this file.
 *
 * (9) Units: prices and quantities are the feed's own integers (what the
 *     exchange sends, unscaled). Times are integers HHMMSS of the day:
 *     09:00:05 is 90005 (not 090005: a leading 0 makes a C literal octal).
 *     Volumes (vol) are the day's running totals, never one trade's size.
 *
 * Glossary. The names are the host's, romanised Korean:
 *
 *   hoga      quote: the displayed order book of an instrument, or one price
 *             level of it (_sha_index). hoka, in add_hoka_q, is the same.
 *   medo      sell; the ask side (hoga_tp 1). medo_price, medo_qty.
 *   mesu      buy; the bid side (hoga_tp -1). mesu_price, mesu_qty.
 *   sise      trade tick: a trade's price and the day's running volume.
 *   chegyul, che   execution: resting quantity taken by a trade.
 *   miche     an own order still open (unfilled): SHA_MICHE_INFO.
 *   jubsu     acceptance of an order by the exchange.
 *   jj        amendment: an order moved to another price (io_jj).
 *   jumno, ord_no  order number; org_ord_no, the order that an amendment,
 *             a cancellation or a rejection refers to.
 *   gubun     kind. The gubun texts of SHA_REAL_INFO are CP949 words:
 *             jubsu (acceptance) C1 A2 BC F6, chegyul (execution) C3 BC B0
 *             E1, hwakin (confirmation) C8 AE C0 CE, geobu (rejection) B0 C5
 *             BA CE; SHA_GUBUN_* below spell them.
 *   remn      remaining: che_remn_qty, the part of an order not yet filled.
 *   lump      a queue entry that stands for quantity whose orders are not
 *             known one by one: what a price held when it came into view,
 *             or two entries merged when a queue overflowed (lump_flag).
 *   kos       the unified record of one analysed packet (_sha_packet); the
 *             debug log calls it so.
 *   io        in/out flow: the large new orders, executions, cancellations
 *             and amendments that a flow watch (SHA_IO) records.
 *   tp        type: hoga_tp the side, io_tp and event_tp the flow's kind.
 *   power     quantity held by entries at least as large as a filter.
 *   bold      a large entry (sha_get_max_bold).
 *   filter    the least quantity an entry or event must have to count.
 *   presumed, captured   how an own order was located (pos_kind).
 *   fo        futures and options.
 *   handle    a host's own number for one of its users of a module or
 *             watch (a window, a strategy); the engine only compares it.
 */
#ifndef SHA_H_
#define SHA_H_

#include <stdint.h>

#if defined(_WIN32)
#if defined(SHA_BUILDING_LIBRARY)
#define SHA_EXPORT __declspec(dllexport)
#else
#define SHA_EXPORT __declspec(dllimport)
#endif
#else
#define SHA_EXPORT __attribute__((visibility("default")))
#endif

/* The calling convention of every export: cdecl, the caller removes the
 * arguments. On 32-bit Windows it is spelled out, so that a host compiled
 * with another default (stdcall: a C compiler set to /Gz or -mrtd; Delphi
 * and VB declare each import themselves and must say cdecl) still calls
 * the functions correctly. The exported names stay undecorated either way
 * (sha.dll lists them in its .def file). Elsewhere there is one convention
 * and the macro is empty. */
#if defined(_WIN32) && !defined(_WIN64)
#define SHA_CALLCONV __cdecl
#else
#define SHA_CALLCONV
#endif

/* A 4-byte pointer field: a real pointer where pointers are 4 bytes wide,
 * a link identifier elsewhere (convention 6). */
#if UINTPTR_MAX == 0xFFFFFFFFu
#define SHA_PTR32(type) type*
#else
#define SHA_PTR32(type) uint32_t
#endif

/* ---- Named kinds --------------------------------------------------------- */

/* The values of the kind fields. The fields themselves stay int32_t (or
 * int16_t), so these names change no layout. */

/* Side: _sha_index.hoga_tp, SHA_POWER_ITEM.hoga_tp, SHA_EVENT.hoga_tp and
 * the side arguments. */
enum sha_side {
  SHA_SIDE_NONE = 0, /* a level not analysed yet */
  SHA_SIDE_ASK = 1,  /* medo: sell orders */
  SHA_SIDE_BID = -1  /* mesu: buy orders */
};

/* Flow kind: SHA_IO_ITEM.io_tp, SHA_IO_FLOW.io_tp, SHA_IO_JJ_ITEM.io_tp. */
enum sha_io_tp {
  SHA_IO_ASK = 1,      /* new order, cancellation or amendment on the ask */
  SHA_IO_BID = -1,     /* the same on the bid */
  SHA_IO_CHE_ASK = -2, /* execution against the ask queue: a buyer took it */
  SHA_IO_CHE_BID = 2,  /* execution against the bid queue: a seller hit it */
  /* An execution larger than the quantity displayed (che_over); these two
   * occur in io_new only, per-price flows use -2 and 2. */
  SHA_IO_CHE_OVER_ASK = -3,
  SHA_IO_CHE_OVER_BID = 3
};

/* Event kind of a replayed event: SHA_EVENT.event_tp. */
enum sha_event_tp {
  SHA_EVENT_NEW = 0,
  SHA_EVENT_CANCEL = 1,
  SHA_EVENT_CHE = 2,     /* execution */
  SHA_EVENT_CHE_OVER = 3 /* execution larger than the quantity displayed */
};

/* How an own order was located: SHA_TRACE_INFO.pos_kind. */
enum sha_pos_kind {
  SHA_POS_NONE = 0,     /* not located */
  SHA_POS_PRESUMED = 1, /* placed from its time alone */
  SHA_POS_CAPTURED = 2  /* an entry of exactly its quantity turned up within
                           10 seconds of its time */
};

/* SHA_TRACE_INFO.track_state. */
enum sha_track_state {
  SHA_TRACK_UNLINKED = 0,
  SHA_TRACK_LINKED = 1 /* a queue entry's miche names the order */
};

/* Order kind: SHA_REAL_INFO.order_gubun, SHA_MICHE_INFO.order_gubun. The
 * engine treats 1 and 2 alike; which of them a new order carries is the
 * host's own distinction. */
enum sha_order_gubun {
  SHA_ORDER_NEW = 1,
  SHA_ORDER_NEW2 = 2,
  SHA_ORDER_AMEND = 3,
  SHA_ORDER_CANCEL = 4
};

/* SHA_REAL_INFO.gubun: the CP949 words SHA_GUBUN_JUBSU (acceptance),
 * SHA_GUBUN_CHEGYUL (execution), SHA_GUBUN_HWAKIN (an amendment or a
 * cancellation confirmed) and SHA_GUBUN_GEOBU (rejection). */
#include "sha_gubun.h"

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 4)

/* ---- Market-data packets ------------------------------------------------ */

/* One quote level of both sides; hoga[0] is the best level of each side,
 * asks rise and bids fall from there. A price of 0 means no order at this
 * level of that side. */
typedef struct _sha_hoga_item {
  int32_t medo_price; /* ask price, 0 for none */
  int32_t mesu_price; /* bid price, 0 for none */
  int32_t medo_qty;   /* quantity displayed at the ask price */
  int32_t mesu_qty;   /* quantity displayed at the bid price */
} _sha_hoga_item;

/* The unified record of one analysed event (kos). The last one is the
 * header of the snapshot block; each is built as a copy of the one before
 * with the packet's fields written over it, so what a packet kind does not
 * carry keeps its last value. The host only reads it. */
typedef struct _sha_packet {
  int32_t code;
  int32_t time;  /* HHMMSS of the last event */
  int16_t gubun; /* a stock quote's gubun word, carried, not interpreted */
  char reserved1[2];
  int32_t price;           /* last trade price; 0 until the first trade */
  int32_t vol;             /* the day's running volume as of the last trade */
  _sha_hoga_item hoga[10]; /* the last quote's levels */
  int32_t reserved2;
  int32_t hoga_time; /* queue time stamped on entries this record creates */
  /* The running volume as the quote path saw it: a stock quote takes the
   * last trade's vol. Logged; read by the pending-quote buffer. */
  int32_t h_vol;
  int32_t vol_gap; /* 0 in every record the analyses build */
  char reserved3[32];
} _sha_packet;

/* Stock quote: input of sha_set_hoga. */
typedef struct _sha_hoga_packet {
  int32_t code;  /* instrument code */
  int32_t time;  /* HHMMSS of the quote; becomes the queue time of what it
                    adds */
  int16_t gubun; /* the feed's classification word, carried only */
  char reserved1[2];
  _sha_hoga_item hoga[10]; /* levels 1 to 10, best first */
  int32_t hoga_time;       /* written by sha_set_hoga: a copy of time */
  char reserved2[8];
  /* The day's running volume as the quote feed knows it (0 is accepted).
   * Only compared: a quote equal to the last record in every level and in
   * vol changes nothing. */
  int32_t vol;
  char reserved3[16];
} _sha_hoga_packet;

/* Stock trade: input of sha_set_sise, read only. */
typedef struct _sha_sise_packet {
  int32_t code;
  int32_t time;  /* HHMMSS of the trade */
  int32_t price; /* trade price */
  /* The day's running volume after this trade, not the trade's size: the
   * trade executes vol minus the last record's vol. A vol that does not
   * rise is ignored. */
  int32_t vol;
} _sha_sise_packet;

/* Futures/options quote or trade: input of sha_set_fo_hoga and
 * sha_set_fo_sise, which write hoga_time. Levels 1 to 5 are analysed;
 * 6 to 10 are carried. */
typedef struct _sha_fo_hoga_packet {
  int32_t code;
  int32_t time; /* HHMMSS */
  char reserved1[4];
  int32_t price;           /* trade price (read by sha_set_fo_sise only) */
  int32_t vol;             /* the day's running volume */
  _sha_hoga_item hoga[10]; /* read by sha_set_fo_hoga only */
  int32_t hoga_time;       /* written by the library: a copy of time */
} _sha_fo_hoga_packet;

/* ---- Snapshot block ------------------------------------------------------ */

struct SHA_MICHE_INFO;
struct SHA_TRACE_INFO;
struct _sha_data;

/* One queued order, or a lump of orders that cannot be told apart. */
typedef struct _sha_detail {
  int32_t qty; /* remaining quantity, > 0 while the entry is in use */
  /* The own order located at this entry, 0 if none (convention 6). */
  SHA_PTR32(struct SHA_MICHE_INFO) miche;
  int32_t time; /* queue time HHMMSS: the quote that created the entry */
} _sha_detail;

/* One price level. detail[0] is the newest entry, detail[detail_cnt-1] the
 * head of the queue, the oldest, which executes first. The per-packet
 * fields (che_qty .. changed, che_over, hoga_qty) tell what the last packet
 * that showed this price did to it. */
typedef struct _sha_index {
  int32_t price; /* 0: empty slot */
  _sha_detail detail[500];
  int32_t detail_cnt; /* entries in use, 0..500 */
  int32_t total_qty;  /* sum of the entries' qty: the model's quantity */
  int32_t che_qty;    /* quantity the last packet executed here: the
                         trade's whole quantity, also when it exceeded the
                         queue (che_over 1) */
  int32_t cancel_qty; /* quantity it cancelled here (not recorded from
                         1,000,000 up for stocks, 100,000 for fo) */
  int32_t new_qty;    /* quantity it queued here (same limits) */
  int32_t hoga_tp;    /* enum sha_side: 1 ask, -1 bid, 0 not analysed */
  /* 1 while the head entry is a lump: quantity found when the price came
   * into view, or the two oldest entries merged by an overflow. */
  int32_t lump_flag;
  int32_t lump_qty; /* qty of the head while lump_flag is 1, else 0 */
  int16_t changed;  /* 1 if the last packet booked new, executed or
                       cancelled quantity here (fo: or moved the price to
                       another place in the view), else 0 */
  int16_t che_over; /* 1 if the last trade here exceeded the displayed
                       quantity, else 0 */
  int32_t hoga_qty; /* quantity displayed by the last packet that showed
                       the price; what the queries count ahead from */
} _sha_index;

/* The snapshot block of one instrument: what sha_get() hands out and
 * sha_create() and sha_set() take back. */
typedef struct _sha_data {
  _sha_packet last; /* the last analysed record, all zero before the first */
  int32_t code;
  /* Occupied levels first, by strictly falling price (asks above bids),
   * empty ones (price 0) after them. A price's slot moves as prices come
   * and go: find a level by its price (sha_get_price), never keep an index
   * across packets. */
  _sha_index index[30];
} _sha_data;

/* ---- Own orders ---------------------------------------------------------- */

/* One order event from the host: input of sha_set_real (and of
 * sha_set_order and sha_set_jubsu). The engine reads the first 92 bytes;
 * the reserved ones are the host's. Which fields each kind of event needs
 * is told with sha_set_real below. */
typedef struct SHA_REAL_INFO {
  char account[11]; /* compared byte for byte; no terminator needed */
  char reserved1[6];
  char gubun[7]; /* zero-terminated SHA_GUBUN_* text; any other is ignored */
  int32_t code;  /* instrument code; <= 10,000,000 makes sha_set_real
                    ignore the event */
  int32_t order_gubun; /* enum sha_order_gubun: 1, 2 new; 3 amend; 4 cancel */
  int32_t org_ord_no;  /* the order an amendment, cancellation or rejection
                          refers to; 0 for a new order */
  int32_t ord_no;      /* this event's own order number (an amendment's or
                          a cancellation's new number, never the old one):
                          fresh and non-zero on every event, see
                          sha_set_real */
  char buy_sell_tp[8]; /* text of up to 7 bytes, copied as they are (any
                          encoding; cut at 7) and logged only */
  int32_t price;       /* order price; an amendment's new price */
  int32_t order_qty;   /* order quantity; for an amendment or cancellation
                          the quantity moved or cancelled */
  char reserved2[4];
  int32_t che_qty;      /* executions: the quantity this execution filled */
  int32_t che_remn_qty; /* the host's remaining quantity; read by
                           sha_set_order and sha_set_jubsu, and by an
                           execution in the same second as the order's last
                           one: it counts only when this says what it
                           leaves (else it is taken for a redelivery) */
  char reserved3[8];
  int32_t jj_qty;     /* logged only */
  char extra_text[8]; /* text of up to 7 bytes, copied as they are only */
  int32_t rcv_time;   /* HHMMSS of the event; an acceptance's becomes the
                         time the order's queue place is searched from */
} SHA_REAL_INFO;

/* A pending cancellation or amendment of an own order, held by the module
 * until the quote that shows the decrease takes the quantity out at the
 * order's place in the queue. Made by the engine; the host needs it only
 * for the exported member TStockHogaModule::AddCancelInfo. */
typedef struct TLumenCancelInfo {
  int32_t code;
  int32_t price; /* price of the order; only that level is searched */
  char account[11];
  char reserved[9];
  int32_t ord_no;       /* the order amended or cancelled */
  int32_t order_qty;    /* its order quantity */
  int32_t req_qty;      /* quantity amended or cancelled */
  int32_t seq_time;     /* its trace times, copied when the record was made */
  int32_t presume_time; /* 0 if never presumed */
  int32_t capture_time; /* 0 if never captured */
} TLumenCancelInfo;

/* Tracking state of one own order (sha_get_trace_info). */
typedef struct SHA_TRACE_INFO {
  int32_t track_state; /* enum sha_track_state: 1 while a queue entry links
                          the order */
  /* enum sha_pos_kind: 0 not located; 1 presumed from the order's time at
   * the first quote after it; 2 captured once an entry of exactly its
   * order_qty turns up at most 10 seconds after its time. */
  int32_t pos_kind;
  int32_t seq_time;     /* the order's time the search starts from: its
                           rcv_time, or the first quote's time when that was
                           0; 0 until known */
  int32_t presume_time; /* queue time of the entry last presumed */
  int32_t capture_time; /* queue time of the entry last captured */
  /* The snapshot block at the last location; written, never read. */
  SHA_PTR32(struct _sha_data) hoga_data;
  char reserved[20];
} SHA_TRACE_INFO;

/* One open order: an element of the list given to sha_set_miche, and the
 * registry's own records that the queries return. */
typedef struct SHA_MICHE_INFO {
  char account[11]; /* compared byte for byte */
  char reserved[9];
  int32_t code;          /* instrument code; <= 10,000,000 is not registered */
  int32_t org_ord_no;    /* the order this one amends, if any */
  int32_t ord_no;        /* order number; the registry's key with account */
  int32_t order_gubun;   /* enum sha_order_gubun, as reported */
  char buy_sell_tp[8];   /* zero-terminated text, carried only */
  int32_t price;         /* the price it rests at; <= 0 is not registered */
  int32_t order_qty;     /* its full quantity; capture looks for exactly this */
  int32_t che_remn_qty;  /* unfilled quantity */
  char extra_text[8];    /* zero-terminated text, carried only */
  int32_t rcv_time;      /* HHMMSS of the order */
  int32_t inspect_time;  /* a loaded record (sha_set_miche): its rcv_time;
                            an order registered by sha_set_real: 0, and it
                            stays 0 (the time its place is searched from
                            is its trace's seq_time) */
  int32_t last_che_time; /* rcv_time of the last execution applied */
  /* The record's trace (convention 6); whatever the host puts here is
   * replaced. */
  SHA_PTR32(struct SHA_TRACE_INFO) trace;
} SHA_MICHE_INFO;

/* What stands ahead of an own order at its price. */
typedef struct SHA_REMAIN_ORDER_VOL {
  int32_t price; /* the level's price */
  /* Quantity ahead: the displayed hoga_qty less the own entry and every
   * newer one, so quantity the model has not split into entries counts as
   * ahead. -1 when the order is not linked at this level, or when that
   * difference is negative. */
  int32_t remain_vol;
  /* Queue entries ahead (older than the own entry), not orders: a lump
   * counts as one however many orders it holds. -1 when the order is not
   * linked at this level. An order linked at the head while the level's
   * lump_flag is 1 answers 0 and 0: it stands somewhere inside the lump,
   * so what is ahead of it is unknown (from 0 to lump_qty less its own
   * quantity). */
  int32_t remain_cnt;
} SHA_REMAIN_ORDER_VOL;

/* ---- Flow watches -------------------------------------------------------- */

/* One recorded event of io_new or io_cancel. */
typedef struct SHA_IO_ITEM {
  int32_t time;  /* HHMMSS of the packet that produced it */
  int32_t io_tp; /* enum sha_io_tp */
  int32_t price;
  int32_t level; /* place 0..9 of price among the packet's prices of its
                    side, 0 the best */
  int32_t qty;   /* > 0 */
  int32_t seq;   /* running number within the list, the newest highest */
} SHA_IO_ITEM;

typedef struct SHA_IO_LIST {
  int32_t code;
  int32_t filter;
  int32_t item_cnt;         /* records in use, 0..100 */
  SHA_IO_ITEM io_item[100]; /* [0] newest; the oldest drops out at 101 */
} SHA_IO_LIST;

/* One amendment: the quantity cancelled at from_price matched the quantity
 * queued at to_price, on one side in one packet. */
typedef struct SHA_IO_JJ_ITEM {
  int32_t time;
  int32_t io_tp; /* the side: 1 ask, -1 bid */
  int32_t from_price;
  int32_t from_level; /* place 0..9 of from_price in the packet */
  int32_t to_price;
  int32_t to_level;
  int32_t qty;
  int32_t seq;
} SHA_IO_JJ_ITEM;

typedef struct SHA_IO_JJ_LIST {
  int32_t code;
  int32_t filter;
  int32_t item_cnt;            /* 0..100 */
  SHA_IO_JJ_ITEM io_item[100]; /* [0] newest */
} SHA_IO_JJ_LIST;

/* One event at one price. */
typedef struct SHA_IO_FLOW {
  int32_t io_tp; /* enum sha_io_tp: 1 / -1 new or cancelled, -2 / 2 executed */
  int32_t time;
  int32_t qty; /* positive new, negative cancelled or executed */
  int32_t seq; /* running number, the newest highest */
} SHA_IO_FLOW;

typedef struct SHA_IO_PRICE {
  int32_t code;
  int32_t price; /* 0 for a slot whose table level is empty */
  int32_t filter;
  int32_t flow_cnt;      /* 0..100 */
  SHA_IO_FLOW flow[100]; /* [0] newest */
} SHA_IO_PRICE;

/* One flow watch of one instrument and size filter, shared by every handle
 * that opened that filter. It records the events of every packet analysed
 * after it was opened that reach the filter. io_price[j] belongs to index j
 * of the price-level table and moves with it: find it by price
 * (sha_io_get_price). */
typedef struct SHA_IO {
  int32_t code;
  int32_t filter;        /* >= 1 */
  SHA_IO_LIST io_new;    /* new orders and executions */
  SHA_IO_LIST io_cancel; /* cancellations */
  SHA_IO_JJ_LIST io_jj;  /* amendments */
  SHA_IO_PRICE io_price[30];
} SHA_IO;

/* One event replayed into a watch by sha_io_set. */
typedef struct SHA_EVENT {
  int32_t reserved1;
  int32_t time; /* HHMMSS */
  int32_t reserved2;
  int32_t reserved3;
  int32_t hoga_tp; /* enum sha_side: 1 ask, -1 bid */
  int32_t price;
  int16_t level;    /* place 0..9 among the side's prices */
  int16_t event_tp; /* enum sha_event_tp: 0 new, 1 cancel, 2 execution,
                       3 execution over the display */
  int32_t qty;      /* > 0 */
} SHA_EVENT;

/* Argument and result of sha_io_get_power and sha_ch_get_power. */
typedef struct SHA_IO_POWER {
  int32_t reserved1;
  int32_t min_qty;   /* input: a flow counts when |qty| is at least this */
  int32_t level_cnt; /* input: prices per side; 0 means 10, above 10 is
                        taken as 10 */
  int32_t reserved2;
  int32_t medo_sum;  /* output: quantity counted at the ask prices */
  int32_t reserved3; /* set to 0 */
  int32_t mesu_sum;  /* output: quantity counted at the bid prices */
  int32_t reserved4; /* set to 0 */
  double ratio;      /* output: a percentage, per query */
} SHA_IO_POWER;

/* ---- Power --------------------------------------------------------------- */

/* Sums of quantities (the power and distribution records, and medo_sum and
 * mesu_sum above) are computed in 64 bits. A sum that does not fit its
 * 32-bit field holds INT32_MAX (or INT32_MIN), never a wrapped value, and
 * every percentage and share is taken from the true sums and stays within
 * 0..100. */

typedef struct SHA_POWER_ITEM {
  int32_t price;    /* the visible price; 0 in a total */
  int32_t hoga_tp;  /* enum sha_side */
  int32_t hoga_qty; /* quantity displayed (a total: the side's sum) */
  int32_t power;    /* quantity of the entries at least the filter, the
                       head lump left out (a total: the side's sum) */
  double percent;   /* per query: of hoga_qty, or of the largest power */
} SHA_POWER_ITEM;

/* For a count n of prices per side: items 0..n-1 the asks from the n-th
 * best down to the best, items n..2n-1 the bids from the best; prices
 * without a level leave their item as the caller left it. */
typedef struct SHA_POWER {
  int32_t code;
  int32_t filter;                /* the filter used, >= 1 */
  SHA_POWER_ITEM power_item[22]; /* [20] ask total, [21] bid total */
} SHA_POWER;

/* One size bucket of sha_get_distribution. */
typedef struct SHA_DIST_ITEM {
  int32_t medo_vol; /* ask quantity of the entries in the bucket */
  int32_t medo_cnt; /* ask entries in the bucket */
  int32_t medo_pct; /* medo_vol in whole percent of the ask quantity */
  int32_t mesu_vol;
  int32_t mesu_cnt;
  int32_t mesu_pct;
} SHA_DIST_ITEM;

#pragma pack(pop)

/* ---- Module registry ----------------------------------------------------- */

/* A module holds one instrument's rebuilt book; every packet of a code
 * without a module is dropped. A host that opens an instrument in several
 * places (windows, strategies) registers each under its own handle with
 * sha_create_by_handle: the module lives while any handle holds it. A host
 * with one owner per instrument may use sha_create instead. */

/* 1 if a module of the code exists, else 0 (also for a refused code). */
SHA_EXPORT int SHA_CALLCONV sha_is_exist(int code);
/* Creates the module of code and, if block is not null, loads it (a block
 * saved from sha_get) and locates the code's open orders in it. 1 on
 * success; 0 for a refused code, an existing module (left untouched), no
 * memory or a block the library could not have produced (then nothing is
 * created). */
SHA_EXPORT int SHA_CALLCONV sha_create(int code, _sha_data* block);
/* Registers (code, handle), creating the module if needed, and locates the
 * code's open orders. 1 on success (also for a pair already registered: a
 * pair whose module sha_delete removed gets a new module of its code), 0
 * if no module could be made or the registry is full, -1 for a refused
 * code. */
SHA_EXPORT int SHA_CALLCONV sha_create_by_handle(int code, int handle);
/* Removes the module of code, keeping its registrations. 1 if removed, 0 if
 * there was none or the code is refused. */
SHA_EXPORT int SHA_CALLCONV sha_delete(int code);
/* Removes the pair: 0 if it was not registered, 1 if another handle still
 * holds the code, 2 if the module went with it; -1 for a refused code. */
SHA_EXPORT int SHA_CALLCONV sha_delete_by_handle(int code, int handle);
/* Removes every pair of handle, and each module no other handle holds;
 * returns how many pairs (0 when none). */
SHA_EXPORT int SHA_CALLCONV sha_delete_all_by_handle(int handle);
/* Writes the handles registered for code, in registration order; returns
 * how many (0 when none or for a refused code). handles must have room for
 * all of them. */
SHA_EXPORT int SHA_CALLCONV sha_get_handle_list(int code, int* handles);
/* 1 if the pair is registered, else 0. */
SHA_EXPORT int SHA_CALLCONV sha_is_exist_by_handle(int code, int handle);
/* Creates an empty module (an existing one counts as success and is left
 * untouched); loads nothing and locates no order. 1 or 0. */
SHA_EXPORT int SHA_CALLCONV sha_create_dummy(int code);
/* Loads a saved block into the module of code and locates the code's open
 * orders again; nothing happens for a refused code, a missing module, a
 * null block or a block the library could not have produced. */
SHA_EXPORT void SHA_CALLCONV sha_set(int code, _sha_data* block);
/* The module's live snapshot block, or null for a refused code or no
 * module. */
SHA_EXPORT _sha_data* SHA_CALLCONV sha_get(int code);

/* ---- Code conversion and diagnostics ------------------------------------- */

/* The instrument code of a textual exchange code: kind '1' or '2' takes a
 * six-character stock code ("012340" gives 10123400), '4' an
 * eight-character futures code and '5' an eight-character options code;
 * the kind becomes the first digit. -1 when refused (another kind, another
 * length, a null text, or '4' with a first character '4'). text must be
 * zero-terminated: up to 9 bytes are read to measure it.
 *
 * Not every character is kept, so different texts can give one number,
 * and two instruments that share a number share one module and one book:
 *   - stocks: the kind, the first five characters, the place of the sixth
 *     (a digit "00".."09", a capital "10".."35"); well-formed stock codes
 *     never share a number;
 *   - futures ('4'): the kind, the first character, the year (a year letter
 *     as its digit), the month's place, then "000": the underlying (second
 *     and third characters) and the last three are dropped. "101S3000",
 *     "105S3000", "10SS3000" and "101S300Z" all give 41203000;
 *   - options ('5'): the same with the last three characters (the strike)
 *     in place of "000": "201S3250" and "205S3250" both give 52203250;
 *   - year letters ten years apart, and a digit in the year place, give one
 *     digit: "101A3000", "101L3000" and "10163000" all give 41603000.
 * Only the leading digits of what is assembled count: a text starting with
 * a letter gives 1, 2, 4 or 5 (refused by every export that tests codes),
 * a lower-case or other character where a place is taken drops two digits.
 * sha_code_conv_strict (under the additions below) refuses what is not a
 * well-formed code and reads a fixed-width field without terminator. */
SHA_EXPORT int SHA_CALLCONV sha_code_conv(const char* text, char kind);
/* flag != 0 switches on, 0 off, the engine's log lines and the analysis
 * lines of the module of code, in "./sha_debug.txt" (CP949); the engine's
 * switch follows every call whatever the code. */
SHA_EXPORT void SHA_CALLCONV sha_set_debug(int code, int flag);
/* With flag != 0, writes the state dump "./<code>.txt" of the module and of
 * its watch (filter, handle); nothing when there is no module or flag is 0. */
SHA_EXPORT void SHA_CALLCONV sha_set_logging(int code, int filter, int handle,
                                             int flag);

/* ---- Market data --------------------------------------------------------- */

/* Each analyses one packet; a null packet or a code without a module is
 * ignored. All but sha_set_sise write the packet's time into its hoga_time.
 * Feed every packet in the order the exchange sent it: a trade before the
 * quote that shows its effect, since only trade packets execute and a
 * quote's decrease is otherwise a cancellation. A crossed or locked quote
 * (best bid at or above best ask, as pre-open auction quotes show) is taken
 * as given: a price shown on the other side than before restarts its queue
 * as one entry of its displayed quantity (no lump), the bid side being
 * analysed last keeps a price shown on both sides, an own order at such a
 * price loses its place (it is presumed afresh at the one entry, whichever
 * side it shows, and answers 0 ahead), and a flow watch records each
 * restart as new orders. */
SHA_EXPORT void SHA_CALLCONV sha_set_hoga(_sha_hoga_packet* p);
SHA_EXPORT void SHA_CALLCONV sha_set_sise(_sha_sise_packet* p);
SHA_EXPORT void SHA_CALLCONV sha_set_fo_hoga(_sha_fo_hoga_packet* p);
SHA_EXPORT void SHA_CALLCONV sha_set_fo_sise(_sha_fo_hoga_packet* p);
/* The live level of price, or null for a refused code, a price <= 0, a code
 * without a module or a price the table does not hold. */
SHA_EXPORT _sha_index* SHA_CALLCONV sha_get_price(int code, int price);

/* ---- Own orders ---------------------------------------------------------- */

/* Every real-time order event: the only call that registers an accepted
 * order. By gubun and order_gubun:
 *   SHA_GUBUN_JUBSU, 1 or 2: an accepted new order (ord_no, price,
 *     order_qty, rcv_time) is registered; a repeat changes nothing.
 *   SHA_GUBUN_CHEGYUL: che_qty comes off order ord_no; at 0 or below it is
 *     removed. A second execution with the same rcv_time as the order's
 *     last one is taken for that one delivered again and not applied,
 *     unless che_remn_qty says what this fill leaves (the order's
 *     remaining quantity less che_qty): send the host's remaining quantity
 *     with every fill, so that two fills in one second both count.
 *   SHA_GUBUN_HWAKIN, 3: order org_ord_no loses order_qty (removed at
 *     exactly 0) and the new order ord_no is registered at price.
 *   SHA_GUBUN_HWAKIN, 4: order org_ord_no loses order_qty (removed at
 *     exactly 0).
 *   SHA_GUBUN_GEOBU, 1 or 2: order org_ord_no is removed.
 * Any other combination, a null event or a refused code changes nothing.
 * Order numbers: every event but an execution needs a fresh, non-zero
 * ord_no of its own. An event whose ord_no is a registered order of the
 * account is ignored unless it is an execution, and so is one whose ord_no
 * is the org_ord_no of a registered order: 0 is that of every new order,
 * so a rejection or a confirmation sent with ord_no 0 is ignored while any
 * new order is open. An order of a code without a module is registered
 * all the same; it is located once a module exists and quotes its price,
 * and stays registered, unlocated, when its module is deleted. Nothing is
 * returned. */
SHA_EXPORT void SHA_CALLCONV sha_set_real(SHA_REAL_INFO* e);
/* An order the user has just sent, kept only to note the first quote after
 * it; one whose org_ord_no names a registered order also leaves a pending
 * cancellation of order_qty at that order's place. Registers nothing. */
SHA_EXPORT void SHA_CALLCONV sha_set_order(SHA_REAL_INFO* e);
/* The acceptance of an order given to sha_set_order, kept only for its
 * timing; it also drops the pending cancellation of order ord_no. Nothing
 * happens without an earlier sha_set_order. Registers nothing: the
 * acceptance must go to sha_set_real as well. */
SHA_EXPORT void SHA_CALLCONV sha_set_jubsu(SHA_REAL_INFO* e);
/* Replaces the open orders of account (11 bytes) by copies of list, keeping
 * the queue place of every order listed again, and locates the new ones.
 * Records with a refused code or a price <= 0 are dropped; list_cnt <= 0
 * changes nothing. */
SHA_EXPORT void SHA_CALLCONV sha_set_miche(const char* account, int list_cnt,
                                           SHA_MICHE_INFO* list);
/* The registered order, or null (also for ord_no <= 0). */
SHA_EXPORT SHA_MICHE_INFO* SHA_CALLCONV sha_get_miche(const char* account,
                                                      int ord_no);
/* Writes up to 300 pointers to the account's orders, by order number;
 * returns how many (0 when none). */
SHA_EXPORT int SHA_CALLCONV sha_get_miche_account(const char* account,
                                                  SHA_MICHE_INFO** out);
/* Removes every registered order of account. */
SHA_EXPORT void SHA_CALLCONV sha_clear_miche(const char* account);
/* Registered orders of all accounts. */
SHA_EXPORT int SHA_CALLCONV sha_count_miche(void);
/* 1 once a non-empty open-order list has been loaded, else 0. */
SHA_EXPORT int SHA_CALLCONV sha_check_miche(void);
/* What stands ahead of order at level (from sha_get_price or
 * sha_get_price_by_orderno, and sha_get_miche). out is {price, -1, -1}
 * when the order is not linked at that level; nothing is written when a
 * pointer is null. */
SHA_EXPORT void SHA_CALLCONV sha_get_remain_order_vol(
    _sha_index* level, SHA_MICHE_INFO* order, SHA_REMAIN_ORDER_VOL* out);
/* Fills 20 records for the quoted prices (asks from the tenth best down to
 * the best, then bids from the best): {price, 0, 0} where the account has
 * no order, the last order's answer where it has several. 1, or 0 and out
 * untouched when there is no module. */
SHA_EXPORT int SHA_CALLCONV sha_get_remain_order_vol_array(
    const char* account, int code, SHA_REMAIN_ORDER_VOL* out);
/* 1 when out holds a position; else -1, with out {price, -1, -1} for an
 * order not linked at its level, or all zero for an unknown order or a
 * price without a level (the order is then located afresh at the next
 * quote). */
SHA_EXPORT int SHA_CALLCONV sha_get_remain_order_vol_by_orderno(
    const char* account, int ord_no, SHA_REMAIN_ORDER_VOL* out);
/* The live level of the order's price, or null for an unknown order or a
 * price without a level. */
SHA_EXPORT _sha_index* SHA_CALLCONV sha_get_price_by_orderno(
    const char* account, int ord_no);
/* Entry 0 of that level: its newest entry, not the order's own (the guide
 * shows how to find that one); null when sha_get_price_by_orderno is. */
SHA_EXPORT _sha_detail* SHA_CALLCONV sha_get_detail_by_orderno(
    const char* account, int ord_no);
/* Copies the entries of at least min_qty (<= 0: all) of the best level of
 * side (1 ask, else bid) as it stood at the last packet that raised the
 * volume, newest first; out has room for 500. Returns how many; 0 for a
 * refused code or no module. */
SHA_EXPORT int SHA_CALLCONV sha_get_prv_chegyul_detail(int code, int min_qty,
                                                       int side,
                                                       _sha_detail* out);

/* ---- Flow watches -------------------------------------------------------- */

/* A watch records only the packets analysed after it is opened: open it
 * after the instrument's first quote, or it records that whole first book
 * as new orders. A filter <= 0 stands for 1 throughout, except in
 * sha_io_set. */
/* Opens the watch of (code, filter) for handle: 1 if the pair is
 * registered, 0 for no module or no memory, -1 for a refused code. */
SHA_EXPORT int SHA_CALLCONV sha_io_create(int code, int filter, int handle);
/* Closes the pair; the watch goes with the last handle of its filter. */
SHA_EXPORT void SHA_CALLCONV sha_io_delete(int code, int filter, int handle);
/* The watch of the registration, or null. */
SHA_EXPORT SHA_IO* SHA_CALLCONV sha_io_get(int code, int filter, int handle);
/* The watch's per-price record of price, or null. */
SHA_EXPORT SHA_IO_PRICE* SHA_CALLCONV sha_io_get_price(int code, int filter,
                                                       int handle, int price);
/* The watch's lists, or null when there is no watch. */
SHA_EXPORT SHA_IO_LIST* SHA_CALLCONV sha_io_get_new(int code, int filter,
                                                    int handle);
SHA_EXPORT SHA_IO_LIST* SHA_CALLCONV sha_io_get_cancel(int code, int filter,
                                                       int handle);
SHA_EXPORT SHA_IO_JJ_LIST* SHA_CALLCONV sha_io_get_jj(int code, int filter,
                                                      int handle);
/* Sums the flows of at least min_qty at the visible prices (ratio: the bid
 * share): every flow of their per-price records by its size, new,
 * cancelled and executed, and both legs of an amendment. 0 when summed or
 * when no watch is registered, -1 for a refused code or when nothing
 * counted. */
SHA_EXPORT int SHA_CALLCONV sha_io_get_power(int code, int filter, int handle,
                                             SHA_IO_POWER* rec);
/* Bid share of the large flows (min_qty = filter), 0..100; 0 when no watch
 * is registered, -1 for a refused code or when nothing counted. */
SHA_EXPORT int SHA_CALLCONV sha_get_io_power_ratio(int code, int filter,
                                                   int level_cnt, int handle);
/* Empties every watch's per-price records and replays count events into the
 * watch of exactly filter; nothing for a refused code or no module. */
SHA_EXPORT void SHA_CALLCONV sha_io_set(int code, int filter, int count,
                                        SHA_EVENT* events);

/* ---- Power --------------------------------------------------------------- */

/* Power of each visible price, the head lump left out: count 0 means 10; a
 * count above 10 is taken as 10, a negative count counts no price. 1 if any
 * entry qualified, -1 if none did (a negative count writes only code,
 * filter and the two totals, zero) or there is no module. */
SHA_EXPORT int SHA_CALLCONV sha_get_power_range(int code, int filter, int count,
                                                SHA_POWER* out);
/* sha_get_power_range with count 10. */
SHA_EXPORT int SHA_CALLCONV sha_get_power(int code, int filter, SHA_POWER* out);
/* Bid share of the power at the ten visible prices a side, 0..100; -1 for a
 * refused code, no module or no entry of at least filter. */
SHA_EXPORT int SHA_CALLCONV sha_get_power_ratio(int code, int filter);
/* The same over count prices a side. */
SHA_EXPORT int SHA_CALLCONV sha_get_power_range_ratio(int code, int filter,
                                                      int count);
/* The items as sha_get_power_range, with percent the share of the largest
 * power; no totals. Nothing for a refused code or no module. */
SHA_EXPORT void SHA_CALLCONV sha_get_power_percent(int code, int filter,
                                                   int count, SHA_POWER* out);
/* Largest filter at which some visible price holds n such entries; at least
 * 1, 0 for a refused code. n is taken within 1..10. */
SHA_EXPORT int SHA_CALLCONV sha_get_max_filter(int code, int n);
/* The n-th largest entry of a side (1 ask, else bid), head lumps left out;
 * at least 1, 0 for a refused code. */
SHA_EXPORT int SHA_CALLCONV sha_get_max_bold(int code, int n, int side);
/* Sorts the visible entries, lumps included, into n+1 buckets by the
 * ascending bounds: bucket b holds the entries above bounds[b-1] up to and
 * including bounds[b], bucket n those above bounds[n-1]. Returns n+1, or 0
 * for a refused code or no module. A negative n writes nothing. */
SHA_EXPORT int SHA_CALLCONV sha_get_distribution(int code, int* bounds, int n,
                                                 SHA_DIST_ITEM* out);
/* Like sha_io_get_power over executions only; ratio is the buyer share. */
SHA_EXPORT int SHA_CALLCONV sha_ch_get_power(int code, int filter, int handle,
                                             SHA_IO_POWER* rec);
/* Buyer share of the large executions, 0..100; 0 when no watch is
 * registered, -1 for a refused code or when nothing counted. */
SHA_EXPORT int SHA_CALLCONV sha_get_ch_power_ratio(int code, int filter,
                                                   int level_cnt, int handle);

/* ---- Additions beyond the host interface -------------------------------- */

/* Following the 4-byte pointer fields in any build (convention 6): the
 * trace record of a live order record, else null. */
SHA_EXPORT SHA_TRACE_INFO* SHA_CALLCONV sha_get_trace_info(
    const SHA_MICHE_INFO* rec);
/* The live order linked at a queue entry, else null. */
SHA_EXPORT SHA_MICHE_INFO* SHA_CALLCONV sha_get_linked_miche(
    const _sha_detail* entry);

/* The queue-position estimate, kept beside the queue model and never
 * changing it: for each open order, what probably stands ahead of it and
 * how sure that is. Each decrease at the order's price that no trade
 * explains is weighed as a cancellation ahead of the order or behind it:
 * by the known orders of exactly that size on either side, and by the
 * instrument's law of where its cancellations strike, which is learned
 * through the session from those size matches and from each order's first
 * execution (it reveals what truly stood ahead). It is on by default. */
#pragma pack(push, 4)
typedef struct SHA_QUEUE_ESTIMATE {
  int32_t size;         /* in: bytes the caller provides, normally
                           sizeof(SHA_QUEUE_ESTIMATE); only fields wholly
                           inside it are written, so the record can grow */
  int32_t located;      /* 1 while the estimate follows the order in its
                           queue, else 0 and the estimate fields are 0 */
  int32_t price;        /* the order's price, 0 when there is no such order */
  int32_t remain_qty;   /* its remaining quantity */
  int32_t seed_ahead;   /* quantity ahead by the seed's queue
                           (sha_get_remain_order_vol), -1 when not linked */
  int32_t seed_orders;  /* entries ahead by the seed's queue, -1 likewise */
  double ahead;         /* the estimate of the quantity ahead: the median of
                           its distribution */
  double ahead_low;     /* its 10th percentile */
  double ahead_high;    /* its 90th percentile */
  double ahead_mean;    /* its expectation */
  double orders_ahead;  /* expected number of orders ahead */
  double back_share;    /* the instrument's learned mean position of a
                           cancellation in its queue: 0 the head, 0.5 anywhere
                           alike, 1 the back */
  int32_t evidence;     /* own orders' first executions the instrument's
                           law has learned from */
  int32_t flags;        /* SHA_QUEUE_ESTIMATE_* bits below; others 0 */
} SHA_QUEUE_ESTIMATE;
#pragma pack(pop)

/* SHA_QUEUE_ESTIMATE.flags. IN_LUMP: the order is presumed inside a lump:
 * its price was first seen (or seen again, after a reload or reconnect)
 * holding quantity whose orders were never seen one by one, and the order
 * may stand anywhere in it. ahead_low..ahead_high is then that honest
 * range, and ahead its median, not the seed's 0; the flag clears once the
 * order's execution, or trades and cancellations, settle where it stands.
 * The seed's fields keep the engine's answer. */
enum sha_queue_estimate_flag { SHA_QUEUE_ESTIMATE_IN_LUMP = 0x1 };

/* Fills out for the account's (11 bytes) open order ord_no. 1 when the
 * order is located; 0 when it is not (no such order, its price not yet
 * seen in a quote since it arrived, or the estimate switched off): located
 * is 0, and price, remain_qty and the seed's fields are still given for a
 * known order. -1, writing nothing, for a null account or out, or an
 * out->size below 8. */
SHA_EXPORT int SHA_CALLCONV sha_get_queue_estimate(const char* account,
                                                   int ord_no,
                                                   SHA_QUEUE_ESTIMATE* out);
/* Switches the estimate on (flag != 0) or off, and returns whether it was
 * on. Off frees everything it learned and costs nothing per packet; on
 * again starts from the seed's positions of the orders already open. */
SHA_EXPORT int SHA_CALLCONV sha_set_queue_estimate(int flag);

/* Recording the host's calls into a capture file (the format of
 * sha_capture.h), which sha-replay replays. Off until sha_capture_start, or
 * until the library is loaded with SHA_CAPTURE=FILE in the environment.
 * While it runs, every call a capture holds (registry, packets, own-order
 * events and lists, watch registrations and sha_io_set) is appended before
 * the engine acts on it. A recording started mid-session opens with the
 * state of every module, registration, watch and open order, written as
 * the calls that build it. The file is a capture at every moment: each
 * call's record is in the file, whole, when the call returns (through a
 * shared mapping of the file, so a program killed outright loses nothing
 * it had called; see sha_capture.h for the room taken ahead). A file that
 * already holds data is never overwritten; nothing
 * else is written but one debug-log line when a recording is refused or
 * stops on a fault (a full disk, a write error), after which the engine
 * goes on unrecorded. */
/* 1 when recording into path has begun; 0 for a null or empty path, a file
 * that exists and is not empty, one that cannot be made or written, or a
 * recording already running (which goes on): sha_capture_error() says why. */
SHA_EXPORT int SHA_CALLCONV sha_capture_start(const char* path);
/* Writes out and closes the recording: 1, or 0 when none was running or its
 * last write failed (the file then ends at its last whole record). */
SHA_EXPORT int SHA_CALLCONV sha_capture_stop(void);
/* Why the last start was refused or the last recording stopped on a fault,
 * the file named first; "" when neither. Valid until the next
 * sha_capture_start. */
SHA_EXPORT const char* SHA_CALLCONV sha_capture_error(void);

/* sha_code_conv for feed records, which carry codes in fixed-width fields
 * without a terminator: reads at most len bytes of text (the text ends at
 * the first zero byte within them, and trailing spaces are padding), and
 * gives sha_code_conv's number for a well-formed code, -1 for anything
 * else:
 *   - kind '1' or '2': six characters, five digits then a digit or a
 *     capital letter, and a code above 10,000,000 ("000000" of kind '1'
 *     is refused);
 *   - kind '4' (futures): eight characters: a digit 1..9 other than 4,
 *     two digits or capitals (the underlying), a year (a digit, or one of
 *     A-H, J-N, P-T, V-W), a month (1..9, A, B, C), then "000";
 *   - kind '5' (options): the same with a first digit 1..9 and three
 *     digits (the strike) at the end.
 * A null text, len <= 0 or another kind gives -1. Well-formed codes still
 * share a number as sha_code_conv says above: different underlyings of
 * one kind, year, month (and strike), and years ten apart. */
SHA_EXPORT int SHA_CALLCONV sha_code_conv_strict(const char* text, int len,
                                                 char kind);

/* The library's version, and the version of the capture files it writes
 * (SHA_CAPTURE_VERSION of sha_capture.h). What each number promises is in
 * docs/compatibility.md: major changes with a layout or an export (the
 * shared library's soname), minor with every mend of an answer (each one
 * listed in CHANGELOG.md), patch with changes that alter no answer. */
typedef struct SHA_VERSION_INFO {
  int32_t major;
  int32_t minor;
  int32_t patch;
  int32_t capture_format;
} SHA_VERSION_INFO;
/* A static record, the same pointer for every call; never null. */
SHA_EXPORT const SHA_VERSION_INFO* SHA_CALLCONV sha_version(void);

#ifdef __cplusplus
} /* extern "C" */
#endif

/* ---- Layout proofs ------------------------------------------------------- */

#ifdef __cplusplus
#include <cstddef>
#define SHA_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
/* C99 has no _Static_assert: a negative array size fails the build. */
#include <stddef.h>
#define SHA_CAT2_(a, b) a##b
#define SHA_CAT_(a, b) SHA_CAT2_(a, b)
#define SHA_STATIC_ASSERT(cond, msg) \
  typedef char SHA_CAT_(sha_layout_check_, __LINE__)[(cond) ? 1 : -1]
#endif

#define SHA_LAYOUT(type, field, off) \
  SHA_STATIC_ASSERT(offsetof(type, field) == (off), #type "." #field)
#define SHA_SIZE(type, size) SHA_STATIC_ASSERT(sizeof(type) == (size), #type)

SHA_SIZE(_sha_hoga_item, 16);
SHA_LAYOUT(_sha_hoga_item, mesu_price, 4);
SHA_LAYOUT(_sha_hoga_item, medo_qty, 8);
SHA_LAYOUT(_sha_hoga_item, mesu_qty, 12);

SHA_SIZE(_sha_packet, 228);
SHA_LAYOUT(_sha_packet, time, 4);
SHA_LAYOUT(_sha_packet, gubun, 8);
SHA_LAYOUT(_sha_packet, price, 12);
SHA_LAYOUT(_sha_packet, vol, 16);
SHA_LAYOUT(_sha_packet, hoga, 20);
SHA_LAYOUT(_sha_packet, reserved2, 180);
SHA_LAYOUT(_sha_packet, hoga_time, 184);
SHA_LAYOUT(_sha_packet, h_vol, 188);
SHA_LAYOUT(_sha_packet, vol_gap, 192);
SHA_LAYOUT(_sha_packet, reserved3, 196);

SHA_SIZE(_sha_hoga_packet, 204);
SHA_LAYOUT(_sha_hoga_packet, gubun, 8);
SHA_LAYOUT(_sha_hoga_packet, hoga, 12);
SHA_LAYOUT(_sha_hoga_packet, hoga_time, 172);
SHA_LAYOUT(_sha_hoga_packet, vol, 184);

SHA_SIZE(_sha_sise_packet, 16);
SHA_LAYOUT(_sha_sise_packet, price, 8);
SHA_LAYOUT(_sha_sise_packet, vol, 12);

SHA_SIZE(_sha_fo_hoga_packet, 184);
SHA_LAYOUT(_sha_fo_hoga_packet, price, 12);
SHA_LAYOUT(_sha_fo_hoga_packet, vol, 16);
SHA_LAYOUT(_sha_fo_hoga_packet, hoga, 20);
SHA_LAYOUT(_sha_fo_hoga_packet, hoga_time, 180);

SHA_SIZE(_sha_detail, 12);
SHA_LAYOUT(_sha_detail, miche, 4);
SHA_LAYOUT(_sha_detail, time, 8);

SHA_SIZE(_sha_index, 6044);
SHA_LAYOUT(_sha_index, detail, 4);
SHA_LAYOUT(_sha_index, detail_cnt, 6004);
SHA_LAYOUT(_sha_index, total_qty, 6008);
SHA_LAYOUT(_sha_index, che_qty, 6012);
SHA_LAYOUT(_sha_index, cancel_qty, 6016);
SHA_LAYOUT(_sha_index, new_qty, 6020);
SHA_LAYOUT(_sha_index, hoga_tp, 6024);
SHA_LAYOUT(_sha_index, lump_flag, 6028);
SHA_LAYOUT(_sha_index, lump_qty, 6032);
SHA_LAYOUT(_sha_index, changed, 6036);
SHA_LAYOUT(_sha_index, che_over, 6038);
SHA_LAYOUT(_sha_index, hoga_qty, 6040);

SHA_SIZE(_sha_data, 181552);
SHA_LAYOUT(_sha_data, code, 228);
SHA_LAYOUT(_sha_data, index, 232);

SHA_SIZE(SHA_REAL_INFO, 92);
SHA_LAYOUT(SHA_REAL_INFO, gubun, 17);
SHA_LAYOUT(SHA_REAL_INFO, code, 24);
SHA_LAYOUT(SHA_REAL_INFO, order_gubun, 28);
SHA_LAYOUT(SHA_REAL_INFO, org_ord_no, 32);
SHA_LAYOUT(SHA_REAL_INFO, ord_no, 36);
SHA_LAYOUT(SHA_REAL_INFO, buy_sell_tp, 40);
SHA_LAYOUT(SHA_REAL_INFO, price, 48);
SHA_LAYOUT(SHA_REAL_INFO, order_qty, 52);
SHA_LAYOUT(SHA_REAL_INFO, che_qty, 60);
SHA_LAYOUT(SHA_REAL_INFO, che_remn_qty, 64);
SHA_LAYOUT(SHA_REAL_INFO, jj_qty, 76);
SHA_LAYOUT(SHA_REAL_INFO, extra_text, 80);
SHA_LAYOUT(SHA_REAL_INFO, rcv_time, 88);

SHA_SIZE(TLumenCancelInfo, 52);
SHA_LAYOUT(TLumenCancelInfo, price, 4);
SHA_LAYOUT(TLumenCancelInfo, account, 8);
SHA_LAYOUT(TLumenCancelInfo, ord_no, 28);
SHA_LAYOUT(TLumenCancelInfo, order_qty, 32);
SHA_LAYOUT(TLumenCancelInfo, req_qty, 36);
SHA_LAYOUT(TLumenCancelInfo, seq_time, 40);
SHA_LAYOUT(TLumenCancelInfo, presume_time, 44);
SHA_LAYOUT(TLumenCancelInfo, capture_time, 48);

SHA_SIZE(SHA_TRACE_INFO, 44);
SHA_LAYOUT(SHA_TRACE_INFO, pos_kind, 4);
SHA_LAYOUT(SHA_TRACE_INFO, seq_time, 8);
SHA_LAYOUT(SHA_TRACE_INFO, presume_time, 12);
SHA_LAYOUT(SHA_TRACE_INFO, capture_time, 16);
SHA_LAYOUT(SHA_TRACE_INFO, hoga_data, 20);
SHA_LAYOUT(SHA_TRACE_INFO, reserved, 24);

SHA_SIZE(SHA_MICHE_INFO, 80);
SHA_LAYOUT(SHA_MICHE_INFO, reserved, 11);
SHA_LAYOUT(SHA_MICHE_INFO, code, 20);
SHA_LAYOUT(SHA_MICHE_INFO, org_ord_no, 24);
SHA_LAYOUT(SHA_MICHE_INFO, ord_no, 28);
SHA_LAYOUT(SHA_MICHE_INFO, order_gubun, 32);
SHA_LAYOUT(SHA_MICHE_INFO, buy_sell_tp, 36);
SHA_LAYOUT(SHA_MICHE_INFO, price, 44);
SHA_LAYOUT(SHA_MICHE_INFO, order_qty, 48);
SHA_LAYOUT(SHA_MICHE_INFO, che_remn_qty, 52);
SHA_LAYOUT(SHA_MICHE_INFO, extra_text, 56);
SHA_LAYOUT(SHA_MICHE_INFO, rcv_time, 64);
SHA_LAYOUT(SHA_MICHE_INFO, inspect_time, 68);
SHA_LAYOUT(SHA_MICHE_INFO, last_che_time, 72);
SHA_LAYOUT(SHA_MICHE_INFO, trace, 76);

SHA_SIZE(SHA_REMAIN_ORDER_VOL, 12);
SHA_LAYOUT(SHA_REMAIN_ORDER_VOL, remain_vol, 4);
SHA_LAYOUT(SHA_REMAIN_ORDER_VOL, remain_cnt, 8);

SHA_SIZE(SHA_IO_ITEM, 24);
SHA_LAYOUT(SHA_IO_ITEM, io_tp, 4);
SHA_LAYOUT(SHA_IO_ITEM, price, 8);
SHA_LAYOUT(SHA_IO_ITEM, level, 12);
SHA_LAYOUT(SHA_IO_ITEM, qty, 16);
SHA_LAYOUT(SHA_IO_ITEM, seq, 20);

SHA_SIZE(SHA_IO_LIST, 2412);
SHA_LAYOUT(SHA_IO_LIST, filter, 4);
SHA_LAYOUT(SHA_IO_LIST, item_cnt, 8);
SHA_LAYOUT(SHA_IO_LIST, io_item, 12);

SHA_SIZE(SHA_IO_JJ_ITEM, 32);
SHA_LAYOUT(SHA_IO_JJ_ITEM, from_price, 8);
SHA_LAYOUT(SHA_IO_JJ_ITEM, from_level, 12);
SHA_LAYOUT(SHA_IO_JJ_ITEM, to_price, 16);
SHA_LAYOUT(SHA_IO_JJ_ITEM, to_level, 20);
SHA_LAYOUT(SHA_IO_JJ_ITEM, qty, 24);
SHA_LAYOUT(SHA_IO_JJ_ITEM, seq, 28);

SHA_SIZE(SHA_IO_JJ_LIST, 3212);
SHA_LAYOUT(SHA_IO_JJ_LIST, item_cnt, 8);
SHA_LAYOUT(SHA_IO_JJ_LIST, io_item, 12);

SHA_SIZE(SHA_IO_FLOW, 16);
SHA_LAYOUT(SHA_IO_FLOW, time, 4);
SHA_LAYOUT(SHA_IO_FLOW, qty, 8);
SHA_LAYOUT(SHA_IO_FLOW, seq, 12);

SHA_SIZE(SHA_IO_PRICE, 1616);
SHA_LAYOUT(SHA_IO_PRICE, price, 4);
SHA_LAYOUT(SHA_IO_PRICE, filter, 8);
SHA_LAYOUT(SHA_IO_PRICE, flow_cnt, 12);
SHA_LAYOUT(SHA_IO_PRICE, flow, 16);

SHA_SIZE(SHA_IO, 56524);
SHA_LAYOUT(SHA_IO, filter, 4);
SHA_LAYOUT(SHA_IO, io_new, 8);
SHA_LAYOUT(SHA_IO, io_cancel, 2420);
SHA_LAYOUT(SHA_IO, io_jj, 4832);
SHA_LAYOUT(SHA_IO, io_price, 8044);

SHA_SIZE(SHA_EVENT, 32);
SHA_LAYOUT(SHA_EVENT, time, 4);
SHA_LAYOUT(SHA_EVENT, hoga_tp, 16);
SHA_LAYOUT(SHA_EVENT, price, 20);
SHA_LAYOUT(SHA_EVENT, level, 24);
SHA_LAYOUT(SHA_EVENT, event_tp, 26);
SHA_LAYOUT(SHA_EVENT, qty, 28);

SHA_SIZE(SHA_IO_POWER, 40);
SHA_LAYOUT(SHA_IO_POWER, min_qty, 4);
SHA_LAYOUT(SHA_IO_POWER, level_cnt, 8);
SHA_LAYOUT(SHA_IO_POWER, medo_sum, 16);
SHA_LAYOUT(SHA_IO_POWER, reserved3, 20);
SHA_LAYOUT(SHA_IO_POWER, mesu_sum, 24);
SHA_LAYOUT(SHA_IO_POWER, reserved4, 28);
SHA_LAYOUT(SHA_IO_POWER, ratio, 32);

SHA_SIZE(SHA_POWER_ITEM, 24);
SHA_LAYOUT(SHA_POWER_ITEM, hoga_qty, 8);
SHA_LAYOUT(SHA_POWER_ITEM, power, 12);
SHA_LAYOUT(SHA_POWER_ITEM, percent, 16);

SHA_SIZE(SHA_POWER, 536);
SHA_LAYOUT(SHA_POWER, filter, 4);
SHA_LAYOUT(SHA_POWER, power_item, 8);

SHA_SIZE(SHA_DIST_ITEM, 24);
SHA_LAYOUT(SHA_DIST_ITEM, medo_pct, 8);
SHA_LAYOUT(SHA_DIST_ITEM, mesu_vol, 12);
SHA_LAYOUT(SHA_DIST_ITEM, mesu_pct, 20);

SHA_SIZE(SHA_VERSION_INFO, 16);
SHA_LAYOUT(SHA_VERSION_INFO, minor, 4);
SHA_LAYOUT(SHA_VERSION_INFO, patch, 8);
SHA_LAYOUT(SHA_VERSION_INFO, capture_format, 12);

SHA_SIZE(SHA_QUEUE_ESTIMATE, 80);
SHA_LAYOUT(SHA_QUEUE_ESTIMATE, located, 4);
SHA_LAYOUT(SHA_QUEUE_ESTIMATE, price, 8);
SHA_LAYOUT(SHA_QUEUE_ESTIMATE, remain_qty, 12);
SHA_LAYOUT(SHA_QUEUE_ESTIMATE, seed_ahead, 16);
SHA_LAYOUT(SHA_QUEUE_ESTIMATE, seed_orders, 20);
SHA_LAYOUT(SHA_QUEUE_ESTIMATE, ahead, 24);
SHA_LAYOUT(SHA_QUEUE_ESTIMATE, ahead_low, 32);
SHA_LAYOUT(SHA_QUEUE_ESTIMATE, ahead_high, 40);
SHA_LAYOUT(SHA_QUEUE_ESTIMATE, ahead_mean, 48);
SHA_LAYOUT(SHA_QUEUE_ESTIMATE, orders_ahead, 56);
SHA_LAYOUT(SHA_QUEUE_ESTIMATE, back_share, 64);
SHA_LAYOUT(SHA_QUEUE_ESTIMATE, evidence, 72);
SHA_LAYOUT(SHA_QUEUE_ESTIMATE, flags, 76);

#undef SHA_LAYOUT
#undef SHA_SIZE
#undef SHA_STATIC_ASSERT

#endif /* SHA_H_ */
