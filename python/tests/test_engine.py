"""The Engine: one per process, books and own orders read out of the
library, the queries, and refusals that raise instead of crashing."""

import ctypes
import json
import shutil

import pytest

import sha
from conftest import LIBRARY, ROOT, run_tool
from sha import structs as R
from sha.capture import Kind, Record

CODE = 10000010
ACCOUNT = "00012345678"
WATCH_HANDLE = 0x5E9  # the handle sha-replay opens its watches under


def test_the_engine_is_one_per_process(engine, tmp_path):
    assert sha.Engine() is engine
    assert sha.Engine(str(LIBRARY)) is engine
    other = tmp_path / "libsha-copy.so"
    shutil.copy(LIBRARY, other)
    with pytest.raises(sha.EngineError, match="one engine per process"):
        sha.Engine(str(other))


def test_a_quote_locates_the_own_order_and_the_book_shows_it(fresh):
    eng = fresh
    assert eng.create_by_handle(CODE, 1)
    assert eng.handles(CODE) == [1] and eng.exists_by_handle(CODE, 1)
    eng.set_real(sha.order_event(ACCOUNT, "jubsu", CODE, 1001, sha.BUY,
                                 5000, 37, 90002))
    quote = sha.hoga_packet(CODE, 90002, asks=[(5010, 300), (5020, 120)],
                            bids=[(5000, 237), (4995, 80)])
    eng.set_hoga(quote)
    assert quote.hoga_time == 90002, "the library stamps the caller's packet"
    eng.set_sise(sha.sise_packet(CODE, 90003, price=5010, vol=25))

    book = eng.book(CODE)
    assert (book.code, book.time, book.price, book.vol) == (CODE, 90003,
                                                            5010, 25)
    assert [(lv.side, lv.price, lv.total) for lv in book.levels] == [
        ("ask", 5020, 120), ("ask", 5010, 275), ("bid", 5000, 237),
        ("bid", 4995, 80)]
    assert [lv.price for lv in book.asks] == [5010, 5020]
    assert [lv.price for lv in book.bids] == [5000, 4995]
    bid = book.level(5000)
    assert [(e.qty, e.lump, e.own) for e in bid.entries] == [(237, True,
                                                              1001)]
    assert bid.ahead_of(1001) == (0, 0) and bid.ahead_of(7) is None
    assert book.quote[0] == (5010, 275, 5000, 237), "less the trade"

    (own,) = eng.own_orders()
    assert (own.ord_no, own.code, own.side, own.price, own.remaining,
            own.position, own.qty_ahead, own.orders_ahead) == (
        1001, CODE, "bid", 5000, 37, "presumed", 0, 0)
    assert eng.own_order(ACCOUNT, 1001) == own
    assert eng.own_orders(ACCOUNT, code=CODE + 10) == []
    assert eng.remain_order_vol(ACCOUNT, 1001) == \
        eng.remain_order_vol_by_orderno(ACCOUNT, 1001)
    assert eng.price_by_orderno(ACCOUNT, 1001).price == 5000
    assert eng.detail_by_orderno(ACCOUNT, 1001).own == 1001
    assert eng.linked_order(bid.entries[0]).ord_no == 1001
    assert eng.trace(ACCOUNT, 1001).pos_kind == 1
    assert eng.miche(ACCOUNT, 1001).order_qty == 37
    assert [m.ord_no for m in eng.miche_account(ACCOUNT)] == [1001]
    arr = eng.remain_order_vol_array(ACCOUNT, CODE)
    assert len(arr) == 20 and arr[10].price == 5000
    frame = book.to_frame()
    assert list(frame.price) == [5020, 5010, 5000, 4995]
    assert frame.own.tolist()[2] == 1001 and frame.own.isna().sum() == 3

    eng.set_real(sha.order_event(ACCOUNT, "chegyul", CODE, 1001, sha.BUY,
                                 5000, 37, 90004, che_qty=37, remaining=0))
    assert eng.own_orders() == []
    # Nothing found is None or False, not an error.
    assert eng.book(CODE + 10) is None and not eng.exists(CODE + 10)
    assert eng.level(CODE, 4000) is None
    assert eng.own_order(ACCOUNT, 1001) is None
    assert eng.remain_order_vol_array(ACCOUNT, CODE + 10) is None
    assert eng.distribution(CODE + 10, [10]) is None


def _with_watches(capture, filters):
    """The capture's records with a flow watch opened after each
    instrument's first quote, as sha-replay opens its own."""
    seen = set()
    for rec in sha.capture.records(capture):
        yield rec
        if rec.kind in (Kind.HOGA, Kind.FO_HOGA) and rec.code not in seen:
            seen.add(rec.code)
            yield Record.of(Kind.IO_CREATE, rec.code, filters[rec.code],
                            WATCH_HANDLE)


def test_books_own_orders_power_and_flows_are_the_replay_programs(
        fresh, session):
    cap, truth = session
    report = json.loads(run_tool("sha-replay", "--json", "--truth", truth,
                                 cap).stdout)
    filters = {i["code"]: i["flow"]["filter"] for i in report["instruments"]}
    sha.replay(_with_watches(cap, filters), engine=fresh)
    checked_entries = checked_own = 0
    for inst in report["instruments"]:
        code, flt = inst["code"], inst["flow"]["filter"]
        book = fresh.book(code)
        assert (book.time, book.price, book.vol) == (inst["time"],
                                                     inst["price"],
                                                     inst["volume"])
        for lv in inst["levels"]:
            mine = book.level(lv["price"])
            assert (mine.side, mine.total) == (lv["side"], lv["model"])
            assert [(e.qty, e.time, e.lump, e.own or 0)
                    for e in mine.entries] == [
                (e["qty"], e["time"], e["lump"], e["own"])
                for e in lv["entries"]]
            checked_entries += len(mine.entries)
        own = {o.ord_no: o for o in fresh.own_orders(code=code)}
        assert sorted(own) == sorted(o["ord_no"] for o in inst["own_orders"])
        for o in inst["own_orders"]:
            mine = own[o["ord_no"]]
            assert (mine.side, mine.price, mine.remaining, mine.position,
                    mine.seq_time) == (o["side"], o["price"], o["remaining"],
                                       o["position"], o["seq_time"])
            located = o.get("qty_ahead", -1) >= 0
            assert mine.qty_ahead == (o["qty_ahead"] if located else None)
            checked_own += 1
        pw = inst["power"]
        power = fresh.power(code, flt)
        assert (power.ask.power if power else 0) == pw["ask"]
        assert (power.bid.power if power else 0) == pw["bid"]
        ratio = fresh.power_ratio(code, flt)
        assert (-1 if ratio is None else ratio) == pw["bid_share"]
        assert fresh.max_filter(code, 3) == pw["max_filter"]
        fl = inst["flow"]
        watch = fresh.io_get(code, flt, WATCH_HANDLE)
        assert (watch.io_new.item_cnt, watch.io_cancel.item_cnt,
                watch.io_jj.item_cnt) == (fl["new"], fl["cancelled"],
                                          fl["amended"])
        assert len(fresh.io_new(code, flt, WATCH_HANDLE)) == min(fl["new"],
                                                                 100)
        sums = fresh.io_power(code, flt, WATCH_HANDLE, min_qty=flt)
        assert (sums.ask, sums.bid) == (fl["ask_sum"], fl["bid_sum"])
        ratio = fresh.io_power_ratio(code, flt, 10, WATCH_HANDLE)
        assert (-1 if ratio is None else ratio) == fl["bid_share"]
        ratio = fresh.ch_power_ratio(code, flt, 10, WATCH_HANDLE)
        assert (-1 if ratio is None else ratio) == fl["buyer_share"]
    assert checked_entries > 100 and checked_own > 3


def test_flow_events_power_and_distribution_queries(fresh):
    eng = fresh
    assert eng.create_by_handle(CODE, 1)
    assert eng.io_create(CODE, 100, 2)
    eng.set_hoga(sha.hoga_packet(CODE, 90000, asks=[(5010, 300)],
                                 bids=[(5000, 500), (4995, 80)]))
    eng.set_hoga(sha.hoga_packet(CODE, 90001, asks=[(5010, 300)],
                                 bids=[(5000, 900), (4995, 80)]))
    # The first quote's levels come in as new, then the 400 that joined
    # the bid, newest first.
    news = eng.io_new(CODE, 100, 2)
    assert [(i.time, i.price, i.qty) for i in news] == [
        (90001, 5000, 400), (90000, 5000, 500), (90000, 5010, 300)]
    assert eng.io_cancel(CODE, 100, 2) == [] and eng.io_jj(CODE, 100, 2) == []
    assert eng.io_price(CODE, 100, 2, 5000)[0].qty == 400
    power = eng.power(CODE, 100)
    assert (power.bid.power, power.ask.power) == (400, 0)
    assert [(i.price, i.side, i.power) for i in power.items] == [
        (5010, "ask", 0), (5000, "bid", 400), (4995, "bid", 0)]
    assert eng.power_ratio(CODE, 100) == 100
    # Each price's share of the largest power.
    assert [(i.price, i.power, i.percent)
            for i in eng.power_percent(CODE, 100).items] == [
        (5010, 0, 0.0), (5000, 400, 100.0), (4995, 0, 0.0)]
    assert eng.max_bold(CODE, 1, "bid") == 400
    buckets = eng.distribution(CODE, [100, 1000])
    assert [(b.mesu_vol, b.mesu_cnt, b.medo_vol) for b in buckets] == [
        (80, 1, 0), (900, 2, 300), (0, 0, 0)]
    eng.io_set(CODE, 100, [sha.flow_event(90002, "ask", 5010, 0, "new", 700)])
    eng.io_delete(CODE, 100, 2)
    assert eng.io_get(CODE, 100, 2) is None
    assert eng.io_new(CODE, 100, 2) is None


@pytest.mark.parametrize("call, error", [
    (lambda e: e.create(5), sha.RefusedError),
    (lambda e: e.create_by_handle(10000000, 1), sha.RefusedError),
    (lambda e: e.delete_by_handle(-3, 1), sha.RefusedError),
    (lambda e: e.io_create(1, 1, 1), sha.RefusedError),
    (lambda e: e.io_power(9, 1, 1, 1), sha.RefusedError),
    (lambda e: e.max_filter(3), sha.RefusedError),
    (lambda e: e.distribution(0, [1]), sha.RefusedError),
    (lambda e: e.code_conv("12345", "1"), sha.RefusedError),
    (lambda e: e.code_conv(None, "1"), TypeError),
    (lambda e: e.create(2**40), ValueError),
    (lambda e: e.level("10000010", 5000), TypeError),
    (lambda e: e.set_hoga(sha.sise_packet(CODE, 1, 1, 1)), TypeError),
    (lambda e: e.set_hoga(None), TypeError),
    (lambda e: e.set_real(b"\0" * 92), TypeError),
    (lambda e: e.miche("0" * 12, 1), ValueError),
    (lambda e: e.set_miche(ACCOUNT, [object()]), TypeError),
    (lambda e: e.set_block(CODE, b"\0" * 10), ValueError),
    (lambda e: e.max_bold(CODE, 1, "up"), ValueError),
    (lambda e: sha.hoga_packet(CODE, 1, asks=[(1, 1)] * 11), ValueError),
    (lambda e: sha.order_event(ACCOUNT, "sold", CODE, 1, "buy", 1, 1, 1),
     ValueError),
])
def test_refused_arguments_raise(fresh, call, error):
    fresh.create_by_handle(CODE, 1)
    with pytest.raises(error):
        call(fresh)
    assert fresh.exists(CODE), "the engine carries on"


def test_what_the_library_refuses_itself_is_an_answer_not_a_crash(fresh):
    eng = fresh
    garbage = bytes((i * 37) % 251 for i in range(ctypes.sizeof(R._sha_data)))
    assert not eng.create(CODE, garbage), "a block it could not have made"
    assert not eng.exists(CODE)
    assert eng.create(CODE)
    assert not eng.create(CODE), "an existing module"
    eng.set_block(CODE, garbage)
    assert eng.book(CODE).levels == []
    # The raw exports take null pointers where the header says so.
    eng.fn.sha_set_hoga(None)
    eng.fn.sha_set_real(None)
    assert eng.fn.sha_get_miche(None, 1) is not None  # a null pointer
    assert not eng.fn.sha_get_miche(None, 1)
    assert eng.delete(CODE)


def test_reset_empties_the_engine(fresh, session):
    cap, truth = session
    first = sha.replay(cap, truth=truth, engine=fresh).table()
    assert fresh.count_miche() > 0 or fresh.own_orders() == []
    fresh.reset()
    assert not any(fresh.exists(c) for c in first.code)
    assert fresh.count_miche() == 0
    again = sha.replay(cap, truth=truth, engine=fresh).table()
    assert again.equals(first)


def test_the_queue_estimate_is_keyed_to_its_export(fresh):
    fresh.create_by_handle(CODE, 1)
    if fresh.has_queue_estimate:
        assert fresh.queue_estimate(ACCOUNT, 1) is None
    else:
        with pytest.raises(sha.MissingExportError,
                           match="sha_get_queue_estimate"):
            fresh.queue_estimate(ACCOUNT, 1)


def test_the_queue_estimate_follows_an_order_from_its_first_quote(fresh):
    if not fresh.has_queue_estimate:
        pytest.skip("the library has no queue estimate")
    eng = fresh
    eng.create_by_handle(CODE, 1)
    eng.set_real(sha.order_event(ACCOUNT, "jubsu", CODE, 1001, sha.BUY,
                                 5000, 37, 90002))
    assert eng.queue_estimate(ACCOUNT, 1001) is None, "no quote seen yet"
    eng.set_hoga(sha.hoga_packet(CODE, 90002, asks=[(5010, 300)],
                                 bids=[(5000, 237)]))
    est = eng.queue_estimate(ACCOUNT, 1001)
    assert (est.price, est.remaining) == (5000, 37)
    if est.in_lump:
        # Accepted before its price was ever seen: somewhere in the 200
        # ahead of its own 37, and the range says so.
        assert 0 <= est.low < est.ahead < est.high <= 200
    else:
        assert (est.ahead, est.low, est.high) == (200, 200, 200)
    # The seed presumes the order at the one entry the quote made.
    assert est.seed_ahead == 0 and 0 < est.back_share < 1
    assert eng.own_order(ACCOUNT, 1001).estimate == est
    assert eng.set_queue_estimate(False) is True
    assert eng.queue_estimate(ACCOUNT, 1001) is None
    assert eng.set_queue_estimate(True) is False


def test_an_order_presumed_inside_a_lump_says_so(fresh):
    if not fresh.has_queue_estimate:
        pytest.skip("the library has no queue estimate")
    header = (ROOT / "include" / "sha.h").read_text()
    flagged = "SHA_QUEUE_ESTIMATE_IN_LUMP" in header
    assert R.SHA_QUEUE_ESTIMATE_IN_LUMP == 0x1
    eng = fresh
    eng.create_by_handle(CODE, 1)
    # The start of day: the open orders come before the first quote, which
    # shows the order's price as one lump of orders never seen one by one.
    eng.set_miche(ACCOUNT, [sha.open_order(ACCOUNT, CODE, 1001, sha.BUY,
                                           5000, 37, 90000)])
    eng.set_hoga(sha.hoga_packet(CODE, 90001, asks=[(5010, 300)],
                                 bids=[(5000, 500)]))
    est = eng.queue_estimate(ACCOUNT, 1001)
    assert est is not None
    assert est.in_lump == flagged
    assert bool(est.flags & R.SHA_QUEUE_ESTIMATE_IN_LUMP) == est.in_lump
    if flagged:
        assert est.low < est.high, "an honest range, not [0, 0]"
    frame = eng.own_orders_frame()
    assert frame.in_lump.tolist() == [est.in_lump]


def test_the_strict_code_conversion_where_the_library_has_it(fresh):
    if not fresh.lib.has("sha_code_conv_strict"):
        with pytest.raises(sha.MissingExportError,
                           match="sha_code_conv_strict"):
            fresh.code_conv_strict("005930", "1")
        return
    assert fresh.code_conv_strict("005930", "1") == \
        fresh.code_conv("005930", "1")
    # Only len(text) bytes are read, so a fixed-width field needs no NUL.
    assert fresh.code_conv_strict(b"005930", b"1") > 10000000
    with pytest.raises(sha.RefusedError, match="not a well-formed code"):
        fresh.code_conv_strict("00593", "1")
