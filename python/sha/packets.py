"""Building the records a host passes in: quotes, trades, order events.

    sha.hoga_packet(10000010, 90002, asks=[(5010, 300)], bids=[(5000, 237)])

Quote levels are given best first as (price, quantity) pairs, at most ten
a side. Order events name their kind by the text form's names: "jubsu"
(acceptance), "chegyul" (execution), "hwakin" (confirmation of an
amendment or cancellation), "geobu" (rejection).

Every number is checked against the width of its field (ctypes would
keep its low bits silently: 2**40 as a code would become 0), and taken
through operator.index, so numpy integers from a DataFrame do.
"""

from __future__ import annotations

from typing import Iterable, Optional, Tuple, Union

from . import structs as R
from .capture import GUBUN_NAMES
from .checks import Account, account_bytes, choice, int16, int32
from .errors import ShaValueError

SELL, BUY = "sell", "buy"  # sides of an own order; a sell rests as an ask

_SIDE_CODE = {SELL: b"1", BUY: b"2"}

Levels = Iterable[Tuple[int, int]]


def _levels(items, asks: Levels, bids: Levels) -> None:
    for name, side in (("asks", asks), ("bids", bids)):
        side = list(side)
        if len(side) > R.QUOTE_LEVELS:
            raise ShaValueError(f"{name}: at most {R.QUOTE_LEVELS} levels, "
                                f"not {len(side)}")
        for i, level in enumerate(side):
            try:
                price, qty = level
            except (TypeError, ValueError):
                raise ShaValueError(f"{name}[{i}] is a (price, quantity) "
                                    f"pair, not {level!r}") from None
            price = int32(f"{name}[{i}] price", price)
            qty = int32(f"{name}[{i}] quantity", qty)
            if name == "asks":
                items[i].medo_price, items[i].medo_qty = price, qty
            else:
                items[i].mesu_price, items[i].mesu_qty = price, qty


def hoga_packet(code: int, time: int, asks: Levels = (), bids: Levels = (),
                vol: int = 0, gubun: int = 0) -> R._sha_hoga_packet:
    """A stock quote (the input of Engine.set_hoga)."""
    p = R._sha_hoga_packet(code=int32("code", code), time=int32("time", time),
                           gubun=int16("gubun", gubun), vol=int32("vol", vol))
    _levels(p.hoga, asks, bids)
    return p


def sise_packet(code: int, time: int, price: int, vol: int
                ) -> R._sha_sise_packet:
    """A stock trade: price and cumulative volume."""
    return R._sha_sise_packet(code=int32("code", code),
                              time=int32("time", time),
                              price=int32("price", price),
                              vol=int32("vol", vol))


def fo_packet(code: int, time: int, price: int = 0, vol: int = 0,
              asks: Levels = (), bids: Levels = ()) -> R._sha_fo_hoga_packet:
    """A futures or options quote or trade (five levels a side shown)."""
    p = R._sha_fo_hoga_packet(code=int32("code", code),
                              time=int32("time", time),
                              price=int32("price", price),
                              vol=int32("vol", vol))
    _levels(p.hoga, asks, bids)
    return p


def gubun_bytes(gubun: Union[str, bytes]) -> bytes:
    """The CP949 text of an event kind name ("jubsu", ...), or raw bytes
    (at most 7) as they are."""
    if isinstance(gubun, bytes):
        if len(gubun) > 7:
            raise ShaValueError(f"an event kind is at most 7 bytes, not "
                                f"{len(gubun)}")
        return gubun
    names = {k[1:].decode(): v for k, v in GUBUN_NAMES.items()}
    return choice("the order event kind", gubun, names)


def order_event(account: Account, gubun: Union[str, bytes], code: int,
                ord_no: int, side: str, price: int, qty: int, time: int,
                order_gubun: int = 1, org_ord_no: int = 0, che_qty: int = 0,
                remaining: Optional[int] = None, jj_qty: int = 0
                ) -> R.SHA_REAL_INFO:
    """An own-order event (the input of Engine.set_real and friends).

    account is text (see sha.checks.account_bytes: a number is refused
    with the way to convert it). order_gubun: 1 or 2 new, 3 amendment, 4
    cancellation. remaining is the order's unexecuted quantity after the
    event (qty when not given).
    """
    side_code = choice("side", side, _SIDE_CODE)
    e = R.SHA_REAL_INFO(
        code=int32("code", code), order_gubun=int32("order_gubun",
                                                    order_gubun),
        org_ord_no=int32("org_ord_no", org_ord_no),
        ord_no=int32("ord_no", ord_no), price=int32("price", price),
        order_qty=int32("qty", qty), che_qty=int32("che_qty", che_qty),
        che_remn_qty=int32("remaining", qty if remaining is None
                           else remaining),
        jj_qty=int32("jj_qty", jj_qty), rcv_time=int32("time", time))
    e.account = account_bytes(account)
    e.gubun = gubun_bytes(gubun)
    e.buy_sell_tp = side_code
    return e


def open_order(account: Account, code: int, ord_no: int, side: str,
               price: int, qty: int, time: int,
               remaining: Optional[int] = None, order_gubun: int = 1,
               org_ord_no: int = 0) -> R.SHA_MICHE_INFO:
    """One open order of an account list (the items of Engine.set_miche)."""
    side_code = choice("side", side, _SIDE_CODE)
    m = R.SHA_MICHE_INFO(
        code=int32("code", code), org_ord_no=int32("org_ord_no", org_ord_no),
        ord_no=int32("ord_no", ord_no),
        order_gubun=int32("order_gubun", order_gubun),
        price=int32("price", price), order_qty=int32("qty", qty),
        che_remn_qty=int32("remaining", qty if remaining is None
                           else remaining),
        rcv_time=int32("time", time))
    m.account = account_bytes(account)
    m.buy_sell_tp = side_code
    return m


def flow_event(time: int, side: str, price: int, level: int, kind: str,
               qty: int) -> R.SHA_EVENT:
    """One event for Engine.io_set. side 'ask' or 'bid'; kind 'new',
    'cancel', 'execution' or 'execution over'."""
    kinds = {"new": 0, "cancel": 1, "execution": 2, "execution over": 3}
    return R.SHA_EVENT(time=int32("time", time),
                       hoga_tp=choice("side", side, {"ask": 1, "bid": -1}),
                       price=int32("price", price),
                       level=int16("level", level),
                       event_tp=choice("kind", kind, kinds),
                       qty=int32("qty", qty))
