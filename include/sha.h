/*
 * sha: order-queue analysis engine, C interface.
 *
 * Conventions of this boundary:
 *
 * (1) One engine per process. It is built when the library is loaded and
 *     destroyed when it is unloaded; no call takes an engine or a module.
 *     Calls come from one thread, one at a time; nothing here locks.
 *
 * (2) Instrument codes are 32-bit signed integers. Exports that say so refuse
 *     a code of 10,000,000 or less before any lookup; every other export
 *     treats such a code as one that has no module.
 *
 * (3) Results: 1 for success, 0 for failure or "not found", -1 for an
 *     argument refused outright, unless the declaration says otherwise.
 *     No export raises or aborts on bad input.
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

/* A 4-byte pointer field: a real pointer where pointers are 4 bytes wide,
 * a link identifier elsewhere (convention 6). */
#if UINTPTR_MAX == 0xFFFFFFFFu
#define SHA_PTR32(type) type*
#else
#define SHA_PTR32(type) uint32_t
#endif

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 4)

/* ---- Market-data packets ------------------------------------------------ */

/* One quote level of both sides. A price of 0 means no order at the level. */
typedef struct _sha_hoga_item {
  int32_t medo_price; /* ask price */
  int32_t mesu_price; /* bid price */
  int32_t medo_qty;
  int32_t mesu_qty;
} _sha_hoga_item;

/* The unified record of one analysed event; the last one is the header of
 * the snapshot block. */
typedef struct _sha_packet {
  int32_t code;
  int32_t time; /* HHMMSS */
  int16_t gubun;
  char reserved1[2];
  int32_t price; /* last trade price */
  int32_t vol;   /* cumulative volume */
  _sha_hoga_item hoga[10];
  int32_t reserved2;
  int32_t hoga_time; /* queue time stamped on entries this record creates */
  int32_t h_vol;
  int32_t vol_gap;
  char reserved3[32];
} _sha_packet;

/* Stock quote: input of sha_set_hoga, which writes hoga_time. */
typedef struct _sha_hoga_packet {
  int32_t code;
  int32_t time;
  int16_t gubun;
  char reserved1[2];
  _sha_hoga_item hoga[10];
  int32_t hoga_time;
  char reserved2[8];
  int32_t vol;
  char reserved3[16];
} _sha_hoga_packet;

/* Stock trade: input of sha_set_sise, read only. */
typedef struct _sha_sise_packet {
  int32_t code;
  int32_t time;
  int32_t price;
  int32_t vol;
} _sha_sise_packet;

/* Futures/options quote or trade: input of sha_set_fo_hoga and
 * sha_set_fo_sise, which write hoga_time. */
typedef struct _sha_fo_hoga_packet {
  int32_t code;
  int32_t time;
  char reserved1[4];
  int32_t price;
  int32_t vol;
  _sha_hoga_item hoga[10];
  int32_t hoga_time;
} _sha_fo_hoga_packet;

/* ---- Snapshot block ------------------------------------------------------ */

struct SHA_MICHE_INFO;
struct SHA_TRACE_INFO;
struct _sha_data;

/* One queued order, or a lump of orders that cannot be told apart. */
typedef struct _sha_detail {
  int32_t qty;
  SHA_PTR32(struct SHA_MICHE_INFO) miche; /* own order located here, 0 if none */
  int32_t time; /* queue time HHMMSS */
} _sha_detail;

/* One price level. detail[0] is the newest entry, detail[detail_cnt-1] the
 * head of the queue. */
typedef struct _sha_index {
  int32_t price; /* 0: empty slot */
  _sha_detail detail[500];
  int32_t detail_cnt;
  int32_t total_qty;
  int32_t che_qty;
  int32_t cancel_qty;
  int32_t new_qty;
  int32_t hoga_tp; /* 1 ask, -1 bid, 0 not analysed */
  int32_t lump_flag;
  int32_t lump_qty;
  int16_t changed;
  int16_t che_over;
  int32_t hoga_qty; /* displayed quantity */
} _sha_index;

/* The snapshot block of one instrument. */
typedef struct _sha_data {
  _sha_packet last;
  int32_t code;
  _sha_index index[30];
} _sha_data;

/* ---- Own orders ---------------------------------------------------------- */

/* One order event from the host; the engine reads the first 92 bytes. gubun
 * holds CP949 text: acceptance, execution, confirmation or rejection. */
typedef struct SHA_REAL_INFO {
  char account[11];
  char reserved1[6];
  char gubun[7];
  int32_t code;
  int32_t order_gubun; /* 1, 2 new; 3 amendment; 4 cancellation */
  int32_t org_ord_no;
  int32_t ord_no;
  char buy_sell_tp[8];
  int32_t price;
  int32_t order_qty;
  char reserved2[4];
  int32_t che_qty;
  int32_t che_remn_qty;
  char reserved3[8];
  int32_t jj_qty;
  char extra_text[8];
  int32_t rcv_time;
} SHA_REAL_INFO;

/* A pending cancellation or amendment of an own order, held by a module. */
typedef struct TLumenCancelInfo {
  int32_t code;
  int32_t price;
  char account[11];
  char reserved[9];
  int32_t ord_no;
  int32_t order_qty;
  int32_t req_qty;
  int32_t seq_time;
  int32_t presume_time;
  int32_t capture_time;
} TLumenCancelInfo;

/* Tracking state of one own order. */
typedef struct SHA_TRACE_INFO {
  int32_t track_state; /* 1 while a queue entry links the order */
  int32_t pos_kind;    /* 0 not located, 1 presumed, 2 captured */
  int32_t seq_time;
  int32_t presume_time;
  int32_t capture_time;
  SHA_PTR32(struct _sha_data) hoga_data;
  char reserved[20];
} SHA_TRACE_INFO;

/* One open order. */
typedef struct SHA_MICHE_INFO {
  char account[11];
  char reserved[9];
  int32_t code;
  int32_t org_ord_no;
  int32_t ord_no;
  int32_t order_gubun;
  char buy_sell_tp[8];
  int32_t price;
  int32_t order_qty;
  int32_t che_remn_qty;
  char extra_text[8];
  int32_t rcv_time;
  int32_t inspect_time;
  int32_t last_che_time;
  SHA_PTR32(struct SHA_TRACE_INFO) trace;
} SHA_MICHE_INFO;

/* What stands ahead of an own order at its price. */
typedef struct SHA_REMAIN_ORDER_VOL {
  int32_t price;
  int32_t remain_vol; /* -1: not linked here, or negative */
  int32_t remain_cnt; /* -1: not linked here */
} SHA_REMAIN_ORDER_VOL;

/* ---- Flow watches -------------------------------------------------------- */

typedef struct SHA_IO_ITEM {
  int32_t time;
  int32_t io_tp;
  int32_t price;
  int32_t level;
  int32_t qty;
  int32_t seq;
} SHA_IO_ITEM;

typedef struct SHA_IO_LIST {
  int32_t code;
  int32_t filter;
  int32_t item_cnt;
  SHA_IO_ITEM io_item[100]; /* [0] newest */
} SHA_IO_LIST;

typedef struct SHA_IO_JJ_ITEM {
  int32_t time;
  int32_t io_tp;
  int32_t from_price;
  int32_t from_level;
  int32_t to_price;
  int32_t to_level;
  int32_t qty;
  int32_t seq;
} SHA_IO_JJ_ITEM;

typedef struct SHA_IO_JJ_LIST {
  int32_t code;
  int32_t filter;
  int32_t item_cnt;
  SHA_IO_JJ_ITEM io_item[100];
} SHA_IO_JJ_LIST;

typedef struct SHA_IO_FLOW {
  int32_t io_tp;
  int32_t time;
  int32_t qty; /* positive new, negative cancelled or executed */
  int32_t seq;
} SHA_IO_FLOW;

typedef struct SHA_IO_PRICE {
  int32_t code;
  int32_t price;
  int32_t filter;
  int32_t flow_cnt;
  SHA_IO_FLOW flow[100];
} SHA_IO_PRICE;

/* One flow watch of one instrument and size filter. io_price[j] belongs to
 * index j of the price-level table. */
typedef struct SHA_IO {
  int32_t code;
  int32_t filter;
  SHA_IO_LIST io_new;
  SHA_IO_LIST io_cancel;
  SHA_IO_JJ_LIST io_jj;
  SHA_IO_PRICE io_price[30];
} SHA_IO;

/* One event replayed into a watch by sha_io_set. */
typedef struct SHA_EVENT {
  int32_t reserved1;
  int32_t time;
  int32_t reserved2;
  int32_t reserved3;
  int32_t hoga_tp;
  int32_t price;
  int16_t level;
  int16_t event_tp; /* 0 new, 1 cancel, 2 execution, 3 execution over */
  int32_t qty;
} SHA_EVENT;

typedef struct SHA_IO_POWER {
  int32_t reserved1;
  int32_t min_qty;   /* input */
  int32_t level_cnt; /* input: 0 means 10; above 10 is taken as 10 */
  int32_t reserved2;
  int32_t medo_sum;
  int32_t reserved3;
  int32_t mesu_sum;
  int32_t reserved4;
  double ratio;
} SHA_IO_POWER;

/* ---- Power --------------------------------------------------------------- */

typedef struct SHA_POWER_ITEM {
  int32_t price;
  int32_t hoga_tp;
  int32_t hoga_qty;
  int32_t power;
  double percent;
} SHA_POWER_ITEM;

typedef struct SHA_POWER {
  int32_t code;
  int32_t filter;
  SHA_POWER_ITEM power_item[22]; /* [20] ask total, [21] bid total */
} SHA_POWER;

typedef struct SHA_DIST_ITEM {
  int32_t medo_vol;
  int32_t medo_cnt;
  int32_t medo_pct;
  int32_t mesu_vol;
  int32_t mesu_cnt;
  int32_t mesu_pct;
} SHA_DIST_ITEM;

#pragma pack(pop)

/* ---- Module registry ----------------------------------------------------- */

/* 1 if a module of the code exists, else 0. */
SHA_EXPORT int sha_is_exist(int code);
/* Creates the module of code and, if block is not null, loads it. 1 on
 * success; 0 for a refused code, an existing module, no memory or a block
 * the library could not have produced (then nothing is created). */
SHA_EXPORT int sha_create(int code, _sha_data* block);
/* Registers (code, handle), creating the module if needed. 1 on success
 * (also for a pair already registered), 0 if no module could be made or the
 * registry is full, -1 for a refused code. */
SHA_EXPORT int sha_create_by_handle(int code, int handle);
/* Removes the module of code, keeping its registrations. 1 if removed, 0 if
 * there was none or the code is refused. */
SHA_EXPORT int sha_delete(int code);
/* Removes the pair: 0 if it was not registered, 1 if another handle still
 * holds the code, 2 if the module went with it; -1 for a refused code. */
SHA_EXPORT int sha_delete_by_handle(int code, int handle);
/* Removes every pair of handle; returns how many. */
SHA_EXPORT int sha_delete_all_by_handle(int handle);
/* Writes the handles registered for code, in registration order; returns
 * how many (0 when none). handles must have room for all of them. */
SHA_EXPORT int sha_get_handle_list(int code, int* handles);
/* 1 if the pair is registered, else 0. */
SHA_EXPORT int sha_is_exist_by_handle(int code, int handle);
/* Creates an empty module (an existing one counts as success). 1 or 0. */
SHA_EXPORT int sha_create_dummy(int code);
/* Loads a saved block into the module of code; nothing happens for a
 * missing module, a null block or a block the library could not have
 * produced. */
SHA_EXPORT void sha_set(int code, _sha_data* block);
/* The module's live snapshot block, or null when there is no module. */
SHA_EXPORT _sha_data* sha_get(int code);

/* ---- Code conversion and diagnostics ------------------------------------- */

/* The instrument code of a textual exchange code of the given kind ('1',
 * '2', '4', '5'), or -1 when refused (also for a null text). */
SHA_EXPORT int sha_code_conv(const char* text, char kind);
/* Switches the engine's log and the module's log of code. */
SHA_EXPORT void sha_set_debug(int code, int flag);
/* With flag != 0, writes the state dump "./<code>.txt" of the module and of
 * its watch (filter, handle); nothing when there is no module. */
SHA_EXPORT void sha_set_logging(int code, int filter, int handle, int flag);

/* ---- Market data --------------------------------------------------------- */

/* Each analyses one packet; a null packet or a code without a module is
 * ignored. All but sha_set_sise write the packet's time into its hoga_time. */
SHA_EXPORT void sha_set_hoga(_sha_hoga_packet* p);
SHA_EXPORT void sha_set_sise(_sha_sise_packet* p);
SHA_EXPORT void sha_set_fo_hoga(_sha_fo_hoga_packet* p);
SHA_EXPORT void sha_set_fo_sise(_sha_fo_hoga_packet* p);
/* The live level of price, or null when the code has no module or the table
 * holds no such price. */
SHA_EXPORT _sha_index* sha_get_price(int code, int price);

/* ---- Own orders ---------------------------------------------------------- */

SHA_EXPORT void sha_set_real(SHA_REAL_INFO* e);
SHA_EXPORT void sha_set_order(SHA_REAL_INFO* e);
SHA_EXPORT void sha_set_jubsu(SHA_REAL_INFO* e);
/* Replaces the open orders of account (11 bytes) by copies of list. */
SHA_EXPORT void sha_set_miche(const char* account, int list_cnt,
                              SHA_MICHE_INFO* list);
/* The registered order, or null (also for ord_no <= 0). */
SHA_EXPORT SHA_MICHE_INFO* sha_get_miche(const char* account, int ord_no);
/* Writes up to 300 pointers to the account's orders; returns how many. */
SHA_EXPORT int sha_get_miche_account(const char* account,
                                     SHA_MICHE_INFO** out);
SHA_EXPORT void sha_clear_miche(const char* account);
SHA_EXPORT int sha_count_miche(void);
/* 1 once a non-empty open-order list has been loaded, else 0. */
SHA_EXPORT int sha_check_miche(void);
SHA_EXPORT void sha_get_remain_order_vol(_sha_index* level,
                                         SHA_MICHE_INFO* order,
                                         SHA_REMAIN_ORDER_VOL* out);
/* Fills 20 records (asks from the tenth best down to the best, then bids
 * from the best); 0 and out untouched when there is no module. */
SHA_EXPORT int sha_get_remain_order_vol_array(const char* account, int code,
                                              SHA_REMAIN_ORDER_VOL* out);
/* 1 when out holds a position, else -1. */
SHA_EXPORT int sha_get_remain_order_vol_by_orderno(const char* account,
                                                   int ord_no,
                                                   SHA_REMAIN_ORDER_VOL* out);
/* The live level of the order's price, or null. */
SHA_EXPORT _sha_index* sha_get_price_by_orderno(const char* account,
                                                int ord_no);
/* Entry 0 of that level, or null. */
SHA_EXPORT _sha_detail* sha_get_detail_by_orderno(const char* account,
                                                  int ord_no);
/* Copies the entries of at least min_qty of the best level of side (1 ask,
 * else bid) as of the last trade; out has room for 500. Returns how many;
 * 0 for a refused code or no module. */
SHA_EXPORT int sha_get_prv_chegyul_detail(int code, int min_qty, int side,
                                          _sha_detail* out);
/* The trace record of a live order record, else null. */
SHA_EXPORT SHA_TRACE_INFO* sha_get_trace_info(const SHA_MICHE_INFO* rec);
/* The live order linked at a queue entry, else null. */
SHA_EXPORT SHA_MICHE_INFO* sha_get_linked_miche(const _sha_detail* entry);

/* ---- Flow watches -------------------------------------------------------- */

/* A filter <= 0 stands for 1 throughout, except in sha_io_set. */
/* 1 if the pair is registered, 0 for no module or no memory, -1 for a
 * refused code. */
SHA_EXPORT int sha_io_create(int code, int filter, int handle);
SHA_EXPORT void sha_io_delete(int code, int filter, int handle);
/* The watch of the registration, or null. */
SHA_EXPORT SHA_IO* sha_io_get(int code, int filter, int handle);
/* The watch's per-price record of price, or null. */
SHA_EXPORT SHA_IO_PRICE* sha_io_get_price(int code, int filter, int handle,
                                          int price);
/* The watch's lists, or null when there is no watch. */
SHA_EXPORT SHA_IO_LIST* sha_io_get_new(int code, int filter, int handle);
SHA_EXPORT SHA_IO_LIST* sha_io_get_cancel(int code, int filter, int handle);
SHA_EXPORT SHA_IO_JJ_LIST* sha_io_get_jj(int code, int filter, int handle);
/* 0 when summed or when no watch is registered, -1 for a refused code or
 * when nothing counted. A level_cnt above 10 is taken as 10. */
SHA_EXPORT int sha_io_get_power(int code, int filter, int handle,
                                SHA_IO_POWER* rec);
/* Bid share of the large flows, 0..100, or -1. */
SHA_EXPORT int sha_get_io_power_ratio(int code, int filter, int level_cnt,
                                      int handle);
/* Replays count events into the watch of exactly filter. */
SHA_EXPORT void sha_io_set(int code, int filter, int count, SHA_EVENT* events);

/* ---- Power --------------------------------------------------------------- */

/* count 0 means 10; a count above 10 is taken as 10. 1 if any entry
 * qualified, -1 if none did or there is no module. */
SHA_EXPORT int sha_get_power_range(int code, int filter, int count,
                                   SHA_POWER* out);
SHA_EXPORT int sha_get_power(int code, int filter, SHA_POWER* out);
/* Bid share of the power, 0..100, or -1. */
SHA_EXPORT int sha_get_power_ratio(int code, int filter);
SHA_EXPORT int sha_get_power_range_ratio(int code, int filter, int count);
SHA_EXPORT void sha_get_power_percent(int code, int filter, int count,
                                      SHA_POWER* out);
/* Largest filter at which some visible price holds n such entries; at least
 * 1, 0 for a refused code. n is taken within 1..10. */
SHA_EXPORT int sha_get_max_filter(int code, int n);
/* The n-th largest entry of a side; at least 1, 0 for a refused code. */
SHA_EXPORT int sha_get_max_bold(int code, int n, int side);
/* Sorts the visible entries into n+1 buckets; returns n+1, or 0 for a
 * refused code or no module. A negative n writes nothing. */
SHA_EXPORT int sha_get_distribution(int code, int* bounds, int n,
                                    SHA_DIST_ITEM* out);
/* Like sha_io_get_power over executions only; ratio is the buyer share. */
SHA_EXPORT int sha_ch_get_power(int code, int filter, int handle,
                                SHA_IO_POWER* rec);
SHA_EXPORT int sha_get_ch_power_ratio(int code, int filter, int level_cnt,
                                      int handle);

/* ---- Additions beyond the host interface -------------------------------- */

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
  int32_t evidence;     /* cancellations and executions the instrument's law
                           has learned from */
  int32_t reserved;     /* 0 */
} SHA_QUEUE_ESTIMATE;
#pragma pack(pop)

/* Fills out for the account's (11 bytes) open order ord_no. 1 when the
 * order is located; 0 when it is not (no such order, its price not yet
 * seen in a quote since it arrived, or the estimate switched off): located
 * is 0, and price, remain_qty and the seed's fields are still given for a
 * known order. -1, writing nothing, for a null account or out, or an
 * out->size below 8. */
SHA_EXPORT int sha_get_queue_estimate(const char* account, int ord_no,
                                      SHA_QUEUE_ESTIMATE* out);
/* Switches the estimate on (flag != 0) or off, and returns whether it was
 * on. Off frees everything it learned and costs nothing per packet; on
 * again starts from the seed's positions of the orders already open. */
SHA_EXPORT int sha_set_queue_estimate(int flag);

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
SHA_LAYOUT(SHA_QUEUE_ESTIMATE, reserved, 76);

#undef SHA_LAYOUT
#undef SHA_SIZE
#undef SHA_STATIC_ASSERT

#endif /* SHA_H_ */
