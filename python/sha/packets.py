"""Building the records a host passes in: quotes, trades, order events.

    sha.hoga_packet(10000010, 90002, asks=[(5010, 300)], bids=[(5000, 237)])

Quote levels are given best first as (price, quantity) pairs, at most ten
a side. Order events name their kind by the text form's names: "jubsu"
(acceptance), "chegyul" (execution), "hwakin" (confirmation of an
amendment or cancellation), "geobu" (rejection).
"""

from . import records as R
from .capture import GUBUN_NAMES, account_bytes

SELL, BUY = "sell", "buy"  # sides of an own order; a sell rests as an ask

_SIDE_CODE = {SELL: b"1", BUY: b"2"}


def _levels(items, asks, bids):
    for name, side in (("asks", asks), ("bids", bids)):
        if len(side) > R.QUOTE_LEVELS:
            raise ValueError(f"{name}: at most {R.QUOTE_LEVELS} levels, "
                             f"not {len(side)}")
    for i, (price, qty) in enumerate(asks):
        items[i].medo_price, items[i].medo_qty = price, qty
    for i, (price, qty) in enumerate(bids):
        items[i].mesu_price, items[i].mesu_qty = price, qty


def hoga_packet(code, time, asks=(), bids=(), vol=0, gubun=0):
    """A stock quote (the input of Engine.set_hoga)."""
    p = R._sha_hoga_packet(code=code, time=time, gubun=gubun, vol=vol)
    _levels(p.hoga, asks, bids)
    return p


def sise_packet(code, time, price, vol):
    """A stock trade: price and cumulative volume."""
    return R._sha_sise_packet(code=code, time=time, price=price, vol=vol)


def fo_packet(code, time, price=0, vol=0, asks=(), bids=()):
    """A futures or options quote or trade (five levels a side shown)."""
    p = R._sha_fo_hoga_packet(code=code, time=time, price=price, vol=vol)
    _levels(p.hoga, asks, bids)
    return p


def gubun_bytes(gubun):
    """The CP949 text of an event kind name ("jubsu", ...), or raw bytes
    as they are."""
    if isinstance(gubun, bytes):
        return gubun
    try:
        return GUBUN_NAMES[b"@" + gubun.encode()]
    except KeyError:
        raise ValueError(f"unknown order event kind {gubun!r}; one of "
                         "jubsu, chegyul, hwakin, geobu") from None


def order_event(account, gubun, code, ord_no, side, price, qty, time,
                order_gubun=1, org_ord_no=0, che_qty=0, remaining=None,
                jj_qty=0):
    """An own-order event (the input of Engine.set_real and friends).

    order_gubun: 1 or 2 new, 3 amendment, 4 cancellation. remaining is the
    order's unexecuted quantity after the event (qty when not given).
    """
    if side not in _SIDE_CODE:
        raise ValueError(f"side is 'sell' or 'buy', not {side!r}")
    e = R.SHA_REAL_INFO(code=code, order_gubun=order_gubun,
                        org_ord_no=org_ord_no, ord_no=ord_no, price=price,
                        order_qty=qty, che_qty=che_qty,
                        che_remn_qty=qty if remaining is None else remaining,
                        jj_qty=jj_qty, rcv_time=time)
    e.account = account_bytes(account)
    e.gubun = gubun_bytes(gubun)
    e.buy_sell_tp = _SIDE_CODE[side]
    return e


def open_order(account, code, ord_no, side, price, qty, time, remaining=None,
               order_gubun=1, org_ord_no=0):
    """One open order of an account list (the items of Engine.set_miche)."""
    if side not in _SIDE_CODE:
        raise ValueError(f"side is 'sell' or 'buy', not {side!r}")
    m = R.SHA_MICHE_INFO(code=code, org_ord_no=org_ord_no, ord_no=ord_no,
                         order_gubun=order_gubun, price=price, order_qty=qty,
                         che_remn_qty=qty if remaining is None else remaining,
                         rcv_time=time)
    m.account = account_bytes(account)
    m.buy_sell_tp = _SIDE_CODE[side]
    return m


def flow_event(time, side, price, level, kind, qty):
    """One event for Engine.io_set. side 'ask' or 'bid'; kind 'new',
    'cancel', 'execution' or 'execution over'."""
    kinds = {"new": 0, "cancel": 1, "execution": 2, "execution over": 3}
    sides = {"ask": 1, "bid": -1}
    if kind not in kinds or side not in sides:
        raise ValueError(f"side in {list(sides)}, kind in {list(kinds)}")
    return R.SHA_EVENT(time=time, hoga_tp=sides[side], price=price,
                       level=level, event_tp=kinds[kind], qty=qty)
