/* A 32-bit Windows host compiled with stdcall as its default convention
 * (-mrtd), as Delphi, VB or a C compiler set to /Gz call by default. It
 * calls every export of sha.h once, in a short session, and checks that
 * the stack pointer is where it was after each call: the header's explicit
 * cdecl makes the caller remove the arguments, as the library expects. A
 * header without it would leave the arguments' bytes on the stack at every
 * call (the second build of this file, against such a header, shows it).
 * Prints "stdcall host ok" when every call left the stack as it found it
 * and the answers are the session's. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "sha.h"

/* Set by either macro and never cleared, so the session runs on after a mismatch and one run
   reports every one it meets; main turns it into the exit code. */
static int failed = 0;
/* Static rather than local, so that storing a reading does not depend on a stack that a call may
   have left shifted. The stack grows downwards: three 4-byte arguments left behind put sp_after 12
   below sp_before, which is reported as 12. */
static volatile uintptr_t sp_before, sp_after;

/* Copies the register straight to memory, without a call that could itself move the stack. The
   memory clobber keeps the compiler from carrying memory accesses across a reading. */
#define READ_SP(v) __asm__ __volatile__("movl %%esp, %0" : "=m"(v) : : "memory")

/* One call, with the stack pointer read on either side of it. */
#define CALL(stmt)                                                   \
  do {                                                               \
    READ_SP(sp_before);                                              \
    stmt;                                                            \
    READ_SP(sp_after);                                               \
    if (sp_before != sp_after) {                                     \
      printf("  stack moved by %d bytes across line %d: %s\n",       \
             (int)(sp_before - sp_after), __LINE__, #stmt);          \
      failed = 1;                                                    \
    }                                                                \
  } while (0)

/* Does not stop the run, so a condition on a returned pointer tests it for NULL before reading
   through it. */
#define CHECK(cond)                                      \
  do {                                                   \
    if (!(cond)) {                                       \
      printf("  FAILED line %d: %s\n", __LINE__, #cond); \
      failed = 1;                                        \
    }                                                    \
  } while (0)

/* Eleven characters fill the array with no terminator, so it has to be copied by size and not as a
   string. */
static const char account[11] = {'0', '0', '0', '1', '2', '3',
                                 '4', '5', '6', '7', '8'};

/* Builds ten levels a side, 10 apart: asks from 10100 up to 10190, bids from 10090 down to 10000.
   Only the best ask's quantity varies, so any change between two quotes of the session is at
   10100. */
static void fill_quote(_sha_hoga_packet* p, int code, int time, int ask_qty) {
  int i;
  memset(p, 0, sizeof *p);
  p->code = code;
  p->time = time;
  for (i = 0; i < 10; ++i) {
    p->hoga[i].medo_price = 10100 + 10 * i;
    p->hoga[i].mesu_price = 10090 - 10 * i;
    p->hoga[i].medo_qty = i == 0 ? ask_qty : 100;
    p->hoga[i].mesu_qty = 200;
  }
}

/* The price is fixed at 10100, the best ask of fill_quote, because that is the level whose queue
   the later checks follow. Zeroing first leaves every field not named here at 0. */
static SHA_REAL_INFO event(const char* gubun, int order_gubun, int code,
                           int org_ord_no, int ord_no, int qty, int time) {
  SHA_REAL_INFO e;
  memset(&e, 0, sizeof e);
  memcpy(e.account, account, sizeof e.account);
  strcpy(e.gubun, gubun);
  e.code = code;
  e.order_gubun = order_gubun;
  e.org_ord_no = org_ord_no;
  e.ord_no = ord_no;
  strcpy(e.buy_sell_tp, "1");
  e.price = 10100;
  e.order_qty = qty;
  e.che_remn_qty = qty;
  e.rcv_time = time;
  return e;
}

/* Runs one continuous session in which later answers depend on earlier calls: codes are registered
   before they are quoted, the watch opens between two quotes, and the order is announced before
   the quote that shows it. Moving a call can change the numbers expected further down. */
int main(void) {
  const int handle = 3;
  int code, fo_code, r, n, handles[8], bounds[2] = {100, 300};
  _sha_data* block;
  _sha_index* level;
  _sha_detail* entry;
  _sha_detail entries[500];
  _sha_hoga_packet q;
  _sha_sise_packet t;
  _sha_fo_hoga_packet fo;
  SHA_REAL_INFO e;
  SHA_MICHE_INFO* order;
  SHA_MICHE_INFO* orders[300];
  SHA_MICHE_INFO listed;
  SHA_TRACE_INFO* trace;
  SHA_REMAIN_ORDER_VOL ahead, ladder[20];
  SHA_IO* io;
  SHA_IO_PRICE* io_price;
  SHA_IO_LIST* io_list;
  SHA_IO_JJ_LIST* io_jj;
  SHA_IO_POWER io_power;
  SHA_EVENT replayed;
  SHA_POWER power;
  SHA_DIST_ITEM dist[3];
  SHA_QUEUE_ESTIMATE estimate;
  const SHA_VERSION_INFO* version;
  const char* text;

  /* A line printed before a crash must not be lost in a buffer. */
  setvbuf(stdout, NULL, _IONBF, 0);

  /* Version, codes, diagnostics. */
  CALL(version = sha_version());
  CHECK(version != NULL && version->major >= 1);
  CALL(code = sha_code_conv("012340", '1'));
  /* Kind 1, the five digits 01234, then the last character as two digits, 00. */
  CHECK(code == 10123400);
  CALL(fo_code = sha_code_conv_strict("101S3000", 8, '4'));
  /* Kind 4, first digit 1, year letter S as 2, month 3 as 03, then 000; the second and third
     characters do not enter the number. */
  CHECK(fo_code == 41203000);
  CALL(sha_set_debug(code, 0));
  CALL(sha_set_logging(code, 100, handle, 0));

  /* Registry. */
  CALL(r = sha_create_by_handle(code, handle));
  CHECK(r == 1);
  CALL(r = sha_create(fo_code, NULL));
  CHECK(r == 1);
  CALL(r = sha_create_dummy(20000010));
  CHECK(r == 1);
  CALL(r = sha_is_exist(code));
  CHECK(r == 1);
  CALL(r = sha_is_exist_by_handle(code, handle));
  CHECK(r == 1);
  CALL(n = sha_get_handle_list(code, handles));
  CHECK(n == 1 && handles[0] == handle);

  /* Market data. */
  fill_quote(&q, code, 90000, 500);
  CALL(sha_set_hoga(&q));
  /* Opened after the first quote, so that the next one, 620 against 500, brings an addition of
     120, above the watch's 100. */
  CALL(r = sha_io_create(code, 100, handle));
  CHECK(r == 1);
  fill_quote(&q, code, 90005, 620);
  CALL(sha_set_hoga(&q));
  t.code = code;
  t.time = 90006;
  t.price = 10100;
  t.vol = 100;
  CALL(sha_set_sise(&t));
  memset(&fo, 0, sizeof fo);
  fo.code = fo_code;
  fo.time = 90007;
  fo.hoga[0].medo_price = 30010;
  fo.hoga[0].medo_qty = 10;
  fo.hoga[0].mesu_price = 30000;
  fo.hoga[0].mesu_qty = 12;
  CALL(sha_set_fo_hoga(&fo));
  fo.price = 30010;
  fo.vol = 2;
  CALL(sha_set_fo_sise(&fo));
  CALL(level = sha_get_price(code, 10100));
  /* The trade takes its 100 off the quoted 620 without waiting for another quote. */
  CHECK(level != NULL && level->hoga_qty == 520);
  CALL(block = sha_get(code));
  CHECK(block != NULL && block->code == code);
  CALL(sha_set(code, block));

  /* Own orders. */
  e = event(SHA_GUBUN_JUBSU, SHA_ORDER_NEW, code, 0, 501, 70, 90008);
  CALL(sha_set_order(&e));
  CALL(sha_set_jubsu(&e));
  CALL(sha_set_real(&e));
  /* The level had 520, so 590 adds exactly the order's 70, at the order's own time. That match
     lets the order be located at the end of the queue with 520 ahead of it. */
  fill_quote(&q, code, 90008, 590);
  CALL(sha_set_hoga(&q));
  CALL(order = sha_get_miche(account, 501));
  CHECK(order != NULL);
  CALL(trace = sha_get_trace_info(order));
  CHECK(trace != NULL && trace->pos_kind == SHA_POS_CAPTURED);
  CALL(r = sha_get_remain_order_vol_by_orderno(account, 501, &ahead));
  CHECK(r == 1 && ahead.remain_vol == 520);
  CALL(level = sha_get_price_by_orderno(account, 501));
  CHECK(level != NULL && level->price == 10100);
  CALL(sha_get_remain_order_vol(level, order, &ahead));
  CHECK(ahead.remain_vol == 520);
  CALL(entry = sha_get_detail_by_orderno(account, 501));
  /* The order's entry comes first although 520 stand ahead of it, so detail runs from the newest
     entry to the oldest. */
  CHECK(entry == &level->detail[0]);
  CALL(order = sha_get_linked_miche(entry));
  CHECK(order != NULL && order->ord_no == 501);
  CALL(r = sha_get_remain_order_vol_array(account, code, ladder));
  CHECK(r == 1);
  CALL(n = sha_get_miche_account(account, orders));
  CHECK(n == 1);
  CALL(n = sha_count_miche());
  CHECK(n == 1);
  memset(&estimate, 0, sizeof estimate);
  estimate.size = (int32_t)sizeof estimate;
  CALL(r = sha_get_queue_estimate(account, 501, &estimate));
  CHECK(r == 1 && estimate.located == 1);
  CALL(r = sha_set_queue_estimate(1));
  CHECK(r == 1);
  /* Copied out first, so the list handed in is the host's own memory and not a record the call may
     rewrite. */
  listed = *orders[0];
  CALL(sha_set_miche(account, 1, &listed));
  CALL(r = sha_check_miche());
  CHECK(r == 1);
  CALL(n = sha_get_prv_chegyul_detail(code, 0, SHA_SIDE_ASK, entries));
  CHECK(n >= 1);
  /* Comes after the last use of order, trace, entry and orders, since the records behind them are
     given up here. */
  CALL(sha_clear_miche(account));
  CALL(n = sha_count_miche());
  CHECK(n == 0);

  /* Flow watches and power. */
  CALL(io = sha_io_get(code, 100, handle));
  CHECK(io != NULL);
  CALL(io_price = sha_io_get_price(code, 100, handle, 10100));
  CHECK(io_price != NULL);
  CALL(io_list = sha_io_get_new(code, 100, handle));
  /* The addition of 120 is what this list must hold. The level went 500, 620, 520 by the trade,
     then 590, so nothing was withdrawn and the cancel list is only checked for being there. */
  CHECK(io_list != NULL && io_list->item_cnt >= 1);
  CALL(io_list = sha_io_get_cancel(code, 100, handle));
  CHECK(io_list != NULL);
  CALL(io_jj = sha_io_get_jj(code, 100, handle));
  CHECK(io_jj != NULL);
  memset(&io_power, 0, sizeof io_power);
  io_power.min_qty = 100;
  CALL(r = sha_io_get_power(code, 100, handle, &io_power));
  CHECK(r == 0);
  CALL(r = sha_get_io_power_ratio(code, 100, 10, handle));
  CHECK(r >= -1 && r <= 100);
  /* The answer is left unchecked, as with sha_get_power_range and sha_get_power below; CALL still
     compares the stack. */
  CALL(r = sha_ch_get_power(code, 100, handle, &io_power));
  CALL(r = sha_get_ch_power_ratio(code, 100, 10, handle));
  CHECK(r >= -1 && r <= 100);
  memset(&replayed, 0, sizeof replayed);
  replayed.time = 90009;
  replayed.hoga_tp = SHA_SIDE_ASK;
  replayed.price = 10100;
  replayed.qty = 150;
  CALL(sha_io_set(code, 100, 1, &replayed));
  memset(&power, 0, sizeof power);
  CALL(r = sha_get_power_range(code, 100, 5, &power));
  CALL(r = sha_get_power(code, 100, &power));
  CALL(r = sha_get_power_ratio(code, 100));
  CHECK(r >= -1 && r <= 100);
  CALL(r = sha_get_power_range_ratio(code, 100, 5));
  CHECK(r >= -1 && r <= 100);
  CALL(sha_get_power_percent(code, 100, 5, &power));
  CALL(r = sha_get_max_filter(code, 1));
  CHECK(r >= 1);
  CALL(r = sha_get_max_bold(code, 1, SHA_SIDE_BID));
  CHECK(r >= 1);
  /* Two bounds, 100 and 300, divide the quantities into three ranges, so dist needs one element
     more than bounds. */
  CALL(r = sha_get_distribution(code, bounds, 2, dist));
  CHECK(r == 3);

  /* Recording: refused without a path. */
  CALL(r = sha_capture_start(NULL));
  CHECK(r == 0);
  CALL(text = sha_capture_error());
  CHECK(text != NULL);
  /* Answers 0 because the refused start left no recording to stop. */
  CALL(r = sha_capture_stop());
  CHECK(r == 0);

  /* Unregistering. */
  CALL(sha_io_delete(code, 100, handle));
  CALL(r = sha_delete(fo_code));
  CHECK(r == 1);
  CALL(r = sha_delete_by_handle(code, handle));
  /* The answer is 2 where the handle was the code's only registration; with others remaining it
     would be 1. */
  CHECK(r == 2);
  CALL(r = sha_delete_all_by_handle(handle));
  /* The handle's one pair was released just before, and the modules made without a handle do not
     count. */
  CHECK(r == 0);

  if (failed) {
    printf("stdcall host FAILED\n");
    return 1;
  }
  printf("stdcall host ok\n");
  return 0;
}
