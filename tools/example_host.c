/* The walkthrough of docs/host-guide.md: a small host that registers a
 * stock, feeds quotes and a trade, follows one of the user's orders through
 * the queue, reads a flow watch, makes the three mistakes new hosts make,
 * has an order rejected, loads an order into an opening lump and feeds a
 * locked quote. Every result is checked against what the guide says; the
 * program prints "walkthrough ok" and exits 0 only when all of them hold. */
#include <stdio.h>
#include <string.h>

#include "sha.h"

static int failed = 0;

#define CHECK(cond)                                      \
  do {                                                   \
    if (!(cond)) {                                       \
      printf("  FAILED line %d: %s\n", __LINE__, #cond); \
      failed = 1;                                        \
    }                                                    \
  } while (0)

/* The walkthrough's stock shows three prices a side; a real feed shows
 * ten. qty holds the best three asks, then the best three bids. */
static const int ask_price[3] = {10100, 10110, 10120};
static const int bid_price[3] = {10090, 10080, 10070};

static void quote_at(int code, int time, int vol, const int asks[3],
                     const int bids[3], const int qty[6]) {
  _sha_hoga_packet p;
  int i;
  memset(&p, 0, sizeof p);
  p.code = code;
  p.time = time;
  for (i = 0; i < 3; ++i) {
    p.hoga[i].medo_price = asks[i];
    p.hoga[i].medo_qty = qty[i];
    p.hoga[i].mesu_price = bids[i];
    p.hoga[i].mesu_qty = qty[3 + i];
  }
  p.vol = vol; /* the day's running volume as the quote feed knows it */
  sha_set_hoga(&p);
}

static void quote(int code, int time, int vol, const int qty[6]) {
  quote_at(code, time, vol, ask_price, bid_price, qty);
}

static void trade(int code, int time, int price, int vol) {
  _sha_sise_packet p;
  p.code = code;
  p.time = time;
  p.price = price;
  p.vol = vol; /* the day's running total, not this trade's size */
  sha_set_sise(&p);
}

static const char account[11] = {'0', '0', '0', '1', '2', '3',
                                 '4', '5', '6', '7', '8'};

static SHA_REAL_INFO order_event(const char* gubun, int order_gubun, int code,
                                 int org_ord_no, int ord_no, int price, int qty,
                                 int rcv_time) {
  SHA_REAL_INFO e;
  memset(&e, 0, sizeof e);
  memcpy(e.account, account, sizeof e.account);
  strcpy(e.gubun, gubun);
  e.code = code;
  e.order_gubun = order_gubun;
  e.org_ord_no = org_ord_no;
  e.ord_no = ord_no;
  strcpy(e.buy_sell_tp, "1"); /* the host's own text; only copied */
  e.price = price;
  e.order_qty = qty;
  e.rcv_time = rcv_time;
  return e;
}

int main(void) {
  const int handle = 7;
  int code, j, book[6] = {500, 300, 800, 400, 600, 200};
  _sha_index* level;
  SHA_REAL_INFO e;
  SHA_MICHE_INFO* order;
  SHA_REMAIN_ORDER_VOL ahead;

  /* Step 1: register the instrument. */
  code = sha_code_conv("012340", '1');
  CHECK(code == 10123400);
  CHECK(sha_create_by_handle(code, handle) == 1);

  /* Step 2: the first quote. Every price it shows becomes one lump. */
  quote(code, 90000, 0, book);
  level = sha_get_price(code, 10100);
  CHECK(level != NULL);
  CHECK(level->detail_cnt == 1 && level->detail[0].qty == 500);
  CHECK(level->lump_flag == 1 && level->lump_qty == 500);
  CHECK(level->hoga_qty == 500 && level->hoga_tp == SHA_SIDE_ASK);

  /* Step 3: open a flow watch for entries of 100 and more. */
  CHECK(sha_io_create(code, 100, handle) == 1);

  /* Step 4: two arrivals join the tail. */
  book[0] = 620;
  quote(code, 90005, 0, book);
  book[0] = 650;
  quote(code, 90007, 0, book);
  level = sha_get_price(code, 10100);
  CHECK(level->detail_cnt == 3);
  CHECK(level->detail[0].qty == 30 && level->detail[0].time == 90007);
  CHECK(level->detail[1].qty == 120 && level->detail[1].time == 90005);
  CHECK(level->detail[2].qty == 500 && level->lump_flag == 1);
  CHECK(level->new_qty == 30 && level->total_qty == 650);

  /* Step 5: the user's sell order of 70 at 10100 is accepted, and the
   * next quote shows it. */
  e = order_event(SHA_GUBUN_JUBSU, SHA_ORDER_NEW, code, 0, 1001, 10100, 70,
                  90010);
  sha_set_real(&e);
  order = sha_get_miche(account, 1001);
  CHECK(order != NULL && order->che_remn_qty == 70);
  book[0] = 720;
  quote(code, 90010, 0, book);
  level = sha_get_price(code, 10100);
  CHECK(sha_get_trace_info(order)->pos_kind == SHA_POS_CAPTURED);
  CHECK(sha_get_linked_miche(&level->detail[0]) == order);
  CHECK(sha_get_remain_order_vol_by_orderno(account, 1001, &ahead) == 1);
  CHECK(ahead.price == 10100);
  CHECK(ahead.remain_vol == 650); /* 720 shown less its own 70 */
  CHECK(ahead.remain_cnt == 3);   /* 30, 120 and the lump of 500 */

  /* Step 6: a buy order of 50 at 10090 whose quote comes before its
   * acceptance. It is located at the next quote. */
  book[3] = 450;
  quote(code, 90011, 0, book);
  e = order_event(SHA_GUBUN_JUBSU, SHA_ORDER_NEW, code, 0, 1002, 10090, 50,
                  90011);
  sha_set_real(&e);
  CHECK(sha_get_trace_info(sha_get_miche(account, 1002))->pos_kind ==
        SHA_POS_NONE);
  CHECK(sha_get_remain_order_vol_by_orderno(account, 1002, &ahead) == -1);
  CHECK(ahead.remain_vol == -1 && ahead.remain_cnt == -1);

  /* Step 7: someone cancels 120 at 10100, and 20 more join the bid at
   * 10090. The cancellation comes off the head, the lump first. The same
   * quote locates order 1002, which now has a newer entry behind it. */
  book[0] = 600;
  book[3] = 470;
  quote(code, 90012, 0, book);
  level = sha_get_price(code, 10100);
  CHECK(level->detail_cnt == 4 && level->detail[3].qty == 380);
  CHECK(level->cancel_qty == 120 && level->lump_flag == 1);
  CHECK(sha_get_remain_order_vol_by_orderno(account, 1001, &ahead) == 1);
  CHECK(ahead.remain_vol == 530 && ahead.remain_cnt == 3);
  order = sha_get_miche(account, 1002);
  CHECK(sha_get_trace_info(order)->pos_kind == SHA_POS_CAPTURED);
  CHECK(sha_get_remain_order_vol_by_orderno(account, 1002, &ahead) == 1);
  CHECK(ahead.remain_vol == 400 && ahead.remain_cnt == 1);
  {
    /* The order's own entry, found by its link; sha_get_detail_by_orderno
     * gives the level's newest entry instead. */
    _sha_index* bid = sha_get_price_by_orderno(account, 1002);
    for (j = 0; j < bid->detail_cnt; ++j)
      if (sha_get_linked_miche(&bid->detail[j]) == order) break;
    CHECK(j == 1 && bid->detail[1].qty == 50);
    CHECK(sha_get_detail_by_orderno(account, 1002) == &bid->detail[0]);
  }

  /* Step 8: a trade of 400 at 10100, the first of the day, then the quote
   * that confirms it. The trade executes from the head. */
  trade(code, 90015, 10100, 400);
  level = sha_get_price(code, 10100);
  CHECK(level->che_qty == 400 && level->hoga_qty == 200);
  CHECK(level->detail_cnt == 3 && level->lump_flag == 0);
  CHECK(level->detail[2].qty == 100 && level->detail[1].qty == 30);
  book[0] = 200;
  quote(code, 90015, 400, book);
  level = sha_get_price(code, 10100);
  CHECK(level->detail_cnt == 3 && level->total_qty == 200);
  CHECK(sha_get_remain_order_vol_by_orderno(account, 1001, &ahead) == 1);
  CHECK(ahead.remain_vol == 130 && ahead.remain_cnt == 2);

  /* Step 9: the watch's records. */
  {
    const SHA_IO_LIST* news = sha_io_get_new(code, 100, handle);
    const SHA_IO_LIST* cancels = sha_io_get_cancel(code, 100, handle);
    const SHA_IO_PRICE* at = sha_io_get_price(code, 100, handle, 10100);
    CHECK(news != NULL && news->item_cnt == 2);
    CHECK(news->io_item[0].io_tp == SHA_IO_CHE_ASK);
    CHECK(news->io_item[0].qty == 400 && news->io_item[0].time == 90015);
    CHECK(news->io_item[1].io_tp == SHA_IO_ASK);
    CHECK(news->io_item[1].qty == 120 && news->io_item[1].time == 90005);
    CHECK(news->io_item[0].seq == 2 && news->io_item[0].level == 0);
    CHECK(cancels != NULL && cancels->item_cnt == 1);
    CHECK(cancels->io_item[0].qty == 120 && cancels->io_item[0].time == 90012);
    CHECK(at != NULL && at->flow_cnt == 3);
    CHECK(at->flow[0].io_tp == SHA_IO_CHE_ASK && at->flow[0].qty == -400);
    CHECK(at->flow[1].io_tp == SHA_IO_ASK && at->flow[1].qty == -120);
    CHECK(at->flow[2].io_tp == SHA_IO_ASK && at->flow[2].qty == 120);
  }

  /* Step 10: the user cancels order 1001. Its quantity leaves the queue
   * at the order's own place, not at the head. */
  e = order_event(SHA_GUBUN_HWAKIN, SHA_ORDER_CANCEL, code, 1001, 1003, 10100,
                  70, 90020);
  sha_set_real(&e);
  CHECK(sha_get_miche(account, 1001) == NULL);
  book[0] = 130;
  quote(code, 90020, 400, book);
  level = sha_get_price(code, 10100);
  CHECK(level->detail_cnt == 2 && level->cancel_qty == 70);
  CHECK(level->detail[1].qty == 100 && level->detail[0].qty == 30);

  /* Mistake 1: an acceptance given to sha_set_jubsu registers nothing. */
  e = order_event(SHA_GUBUN_JUBSU, SHA_ORDER_NEW, code, 0, 1004, 10080, 60,
                  90021);
  sha_set_jubsu(&e);
  CHECK(sha_get_miche(account, 1004) == NULL);
  sha_set_real(&e);
  CHECK(sha_get_miche(account, 1004) != NULL);

  /* Mistake 2: a trade's size sent as vol. 30 is below the 400 already
   * traded, so the trade is ignored and its quote books a cancellation. */
  trade(code, 90025, 10100, 30);
  level = sha_get_price(code, 10100);
  CHECK(level->che_qty == 0 && level->hoga_qty == 130);
  book[0] = 100;
  quote(code, 90025, 430, book);
  level = sha_get_price(code, 10100);
  CHECK(level->che_qty == 0 && level->cancel_qty == 30);
  CHECK(level->detail[1].qty == 70);

  /* Mistake 3: a watch opened before the instrument's first quote takes
   * that whole first book for new orders. */
  {
    const int other = sha_code_conv("056780", '1');
    const int first[6] = {300, 150, 80, 250, 120, 90};
    CHECK(sha_create_by_handle(other, handle) == 1);
    CHECK(sha_io_create(other, 100, handle) == 1);
    quote(other, 90030, 0, first);
    CHECK(sha_io_get_new(other, 100, handle)->item_cnt == 4);
  }

  /* Step 11: order 1004 is rejected. The rejection names the order in
   * org_ord_no; with ord_no 0, the org_ord_no of every new order, it is
   * ignored. With a number of its own it removes the order. */
  e = order_event(SHA_GUBUN_GEOBU, SHA_ORDER_NEW, code, 1004, 0, 10080, 60,
                  90031);
  sha_set_real(&e);
  CHECK(sha_get_miche(account, 1004) != NULL);
  e.ord_no = 1005;
  sha_set_real(&e);
  CHECK(sha_get_miche(account, 1004) == NULL);

  /* Step 12: another account's open orders are loaded at the start of
   * the day, before the instrument's first quote. The first quote shows
   * the order's price as one lump, and the order is presumed there: 0
   * ahead, which here means "somewhere in the lump". */
  {
    static const char account2[11] = {'0', '0', '0', '9', '8', '7',
                                      '6', '5', '4', '3', '2'};
    const int third = sha_code_conv("034560", '1');
    const int opening[6] = {500, 300, 800, 400, 600, 200};
    SHA_MICHE_INFO reloaded;
    _sha_index* head_level;
    memset(&reloaded, 0, sizeof reloaded);
    memcpy(reloaded.account, account2, sizeof reloaded.account);
    reloaded.code = third;
    reloaded.ord_no = 2001;
    reloaded.order_gubun = SHA_ORDER_NEW;
    strcpy(reloaded.buy_sell_tp, "1");
    reloaded.price = 10100;
    reloaded.order_qty = 50;
    reloaded.che_remn_qty = 50;
    reloaded.rcv_time = 85500;
    CHECK(sha_create_by_handle(third, handle) == 1);
    sha_set_miche(account2, 1, &reloaded);
    quote(third, 90032, 0, opening);
    order = sha_get_miche(account2, 2001);
    head_level = sha_get_price(third, 10100);
    CHECK(sha_get_remain_order_vol_by_orderno(account2, 2001, &ahead) == 1);
    CHECK(ahead.remain_vol == 0 && ahead.remain_cnt == 0);
    /* The host's test: the order is linked at the head while the head is
     * a lump. Show its place as unknown: from 0 to the lump less the
     * order's own quantity. */
    CHECK(head_level->lump_flag == 1);
    CHECK(sha_get_linked_miche(&head_level->detail[head_level->detail_cnt -
                                                  1]) == order);
    CHECK(head_level->lump_qty - order->che_remn_qty == 450);
    /* The queue estimate says so in its own record: the order is flagged
     * as inside the lump, and its range spans the lump instead of [0, 0]. */
    {
      SHA_QUEUE_ESTIMATE est;
      memset(&est, 0, sizeof est);
      est.size = (int32_t)sizeof est;
      CHECK(sha_get_queue_estimate(account2, 2001, &est) == 1);
      CHECK((est.flags & SHA_QUEUE_ESTIMATE_IN_LUMP) != 0);
      CHECK(est.ahead_low <= est.ahead && est.ahead <= est.ahead_high);
      CHECK(est.ahead_high > 0 && est.ahead_high <= 450);
    }
  }

  /* Step 13: a locked quote, as pre-open auction quotes show: the bid
   * rises to 10100, where 100 are offered. The price restarts on the bid
   * as one entry of 150; the ask's queue there is gone, and the watch
   * records 150 new on both sides. The next ordinary quote restarts 10100
   * on the ask as one entry of 100, new to the watch again. */
  {
    const int locked_bids[3] = {10100, 10090, 10080};
    int locked[6];
    memcpy(locked, book, sizeof locked);
    locked[3] = 150;
    locked[4] = book[3];
    locked[5] = book[4];
    quote_at(code, 90033, 430, ask_price, locked_bids, locked);
    level = sha_get_price(code, 10100);
    CHECK(level->hoga_tp == SHA_SIDE_BID && level->detail_cnt == 1);
    CHECK(level->detail[0].qty == 150 && level->lump_flag == 0);
    {
      const SHA_IO_LIST* news = sha_io_get_new(code, 100, handle);
      CHECK(news->item_cnt == 4);
      CHECK(news->io_item[0].io_tp == SHA_IO_BID && news->io_item[0].qty == 150);
      CHECK(news->io_item[1].io_tp == SHA_IO_ASK && news->io_item[1].qty == 150);
    }
    quote(code, 90034, 430, book);
    level = sha_get_price(code, 10100);
    CHECK(level->hoga_tp == SHA_SIDE_ASK && level->detail_cnt == 1);
    CHECK(level->detail[0].qty == 100 && level->detail[0].time == 90034);
    CHECK(sha_io_get_new(code, 100, handle)->io_item[0].qty == 100);
  }

  /* Step 14: unregister. The last handle of a code takes its module. */
  sha_io_delete(code, 100, handle);
  CHECK(sha_io_get(code, 100, handle) == NULL);
  CHECK(sha_delete_by_handle(code, handle) == 2);
  CHECK(sha_is_exist(code) == 0);
  CHECK(sha_delete_all_by_handle(handle) == 2);

  if (failed) {
    printf("walkthrough FAILED\n");
    return 1;
  }
  printf("walkthrough ok\n");
  return 0;
}
