"""Read-only pictures of what the engine holds, copied out of its memory.

The engine's records change with every later call and a module's memory
goes with the module, so nothing here points into the library: a Book or
an OwnOrder is a copy taken at one moment.
"""

from __future__ import annotations

import ctypes
import dataclasses
import html
import struct
from typing import Any, Callable, List, Optional, Tuple

from . import structs as R
from .times import hhmmss_text, to_datetime

ASK, BID = "ask", "bid"
SIDES = {1: ASK, -1: BID}
POSITIONS = {0: "not located", 1: "presumed", 2: "captured"}

INDEX_SIZE = ctypes.sizeof(R._sha_index)
INDEX_AT = R._sha_data.index.offset
_DETAIL_AT = R._sha_index.detail.offset
_TAIL_AT = R._sha_index.detail_cnt.offset
_LEVEL_TAIL = struct.Struct("<8i2hi")  # detail_cnt .. hoga_qty


@dataclasses.dataclass(frozen=True)
class Entry:
    """One queued order, or a lump of orders that cannot be told apart.

    own is the order number of the user's order located at this entry,
    -1 when the entry links an order the engine no longer resolves, None
    when the entry holds no own order. link is the raw 4-byte field.
    """

    qty: int
    time: int
    lump: bool = False
    own: Optional[int] = None
    link: int = 0


@dataclasses.dataclass(frozen=True)
class Level:
    """One price level; entries run from the head of the queue (first to
    trade) to the newest."""

    price: int
    side: Optional[str]      # "ask", "bid", None while not analysed
    shown: int               # displayed quantity of the last quote
    total: int               # modelled quantity (sum of the entries)
    executed: int            # che_qty
    cancelled: int           # cancel_qty
    added: int               # new_qty
    lump_qty: int
    entries: List[Entry]
    slot: int                # index in the engine's 30-level table

    @property
    def count(self) -> int:
        """How many queue entries the level holds."""
        return len(self.entries)

    def __repr__(self) -> str:
        own = [f"#{e.own}" for e in self.entries if e.own is not None]
        return (f"Level({self.side or '-'} {self.price}: shown {self.shown}, "
                f"model {self.total} in {self.count} entries"
                + (f", own {' '.join(own)}" if own else "") + ")")

    def ahead_of(self, ord_no: int) -> Optional[Tuple[int, int]]:
        """Quantity and entries ahead of an own order at this level, or
        None when it is not linked here."""
        qty = 0
        for n, e in enumerate(self.entries):
            if e.own == ord_no:
                return qty, n
            qty += e.qty
        return None


def level_from_bytes(raw: bytes, base: int, slot: int,
                     resolve: Optional[Callable[[int], int]] = None
                     ) -> Optional[Level]:
    """A Level from the bytes of an _sha_index at base, or None for an
    empty slot. resolve(link) gives the order number behind a link."""
    price = struct.unpack_from("<i", raw, base)[0]
    if price == 0:
        return None
    (cnt, total, che, cancel, new, hoga_tp, lump_flag, lump_qty, _changed,
     _over, shown) = _LEVEL_TAIL.unpack_from(raw, base + _TAIL_AT)
    n = min(max(cnt, 0), R.DETAILS)
    vals = struct.unpack_from(f"<{3 * n}i", raw, base + _DETAIL_AT)
    entries = []
    # detail[0] is the newest entry, detail[n-1] the head of the queue.
    for j in range(n - 1, -1, -1):
        qty, link, t = vals[3 * j:3 * j + 3]
        link &= 0xFFFFFFFF
        own = None
        if link:
            own = resolve(link) if resolve else -1
        entries.append(Entry(qty=qty, time=t,
                             lump=bool(lump_flag) and j == n - 1,
                             own=own, link=link))
    return Level(price=price, side=SIDES.get(hoga_tp), shown=shown,
                 total=total, executed=che, cancelled=cancel, added=new,
                 lump_qty=lump_qty, entries=entries, slot=slot)


@dataclasses.dataclass(frozen=True)
class Book:
    """A module's book: the last packet's time, price and volume, and
    every analysed price level, highest price first (asks above bids).

    quote holds the last quote's displayed levels, best first:
    [(ask price, ask qty, bid price, bid qty), ...].
    """

    code: int
    time: int
    price: int
    vol: int
    levels: List[Level]
    quote: List[tuple]

    def __repr__(self) -> str:
        asks = sum(1 for lv in self.levels if lv.side == ASK)
        bids = sum(1 for lv in self.levels if lv.side == BID)
        entries = sum(lv.count for lv in self.levels)
        return (f"<Book {self.code} at {hhmmss_text(self.time)}: "
                f"{len(self.levels)} levels ({asks} ask, {bids} bid), "
                f"{entries} entries, {len(self.own_entries())} own; last "
                f"{self.price} volume {self.vol}>")

    def _repr_html_(self) -> str:
        """The ladder as a small table: one row per level, its first
        entries from the head of the queue (own orders in bold)."""
        shown = 8
        rows = []
        for lv in self.levels:
            cells = []
            for e in lv.entries[:shown]:
                t = f"{e.qty}{'L' if e.lump else ''}"
                cells.append(f"<b>{t}*{e.own}</b>" if e.own is not None
                             else t)
            if lv.count > shown:
                cells.append(f"... +{lv.count - shown}")
            rows.append(f"<tr><td>{lv.side or '-'}</td><td>{lv.price}</td>"
                        f"<td>{lv.shown}</td><td>{lv.total}</td>"
                        f"<td>{lv.count}</td><td>{' '.join(cells)}</td></tr>")
        head = html.escape(repr(self))
        return (f"<div><p><code>{head}</code></p><table><thead><tr>"
                "<th>side</th><th>price</th><th>shown</th><th>model</th>"
                "<th>entries</th><th>queue from the head (L lump, *N own)"
                f"</th></tr></thead><tbody>{''.join(rows)}</tbody></table>"
                "</div>")

    @property
    def asks(self) -> List[Level]:
        """Ask levels, best (lowest) first."""
        return sorted((lv for lv in self.levels if lv.side == ASK),
                      key=lambda lv: lv.price)

    @property
    def bids(self) -> List[Level]:
        """Bid levels, best (highest) first."""
        return sorted((lv for lv in self.levels if lv.side == BID),
                      key=lambda lv: -lv.price)

    def level(self, price: int) -> Optional[Level]:
        """The level of price, or None."""
        for lv in self.levels:
            if lv.price == price:
                return lv
        return None

    def own_entries(self) -> List[Tuple[Level, int, Entry]]:
        """(level, position, entry) of every entry holding an own order."""
        return [(lv, n, e) for lv in self.levels
                for n, e in enumerate(lv.entries) if e.own is not None]

    def to_frame(self, date: Any = None) -> Any:
        """One row per queue entry: its level, its place from the head,
        the quantity queued ahead of it at its price, its size and time,
        and whether it is a lump or an own order (own: order number).
        With date (the session's day), the entry's time also as a datetime
        column ``datetime``."""
        import pandas as pd
        rows = []
        for lv in self.levels:
            ahead = 0
            for n, e in enumerate(lv.entries):
                rows.append((self.code, lv.side, lv.price, lv.shown,
                             lv.total, n, ahead, e.qty, e.time, e.lump,
                             e.own))
                ahead += e.qty
        cols = ["code", "side", "price", "shown", "total", "position",
                "qty_ahead", "qty", "time", "lump", "own"]
        frame = pd.DataFrame(rows, columns=cols)
        frame["own"] = frame["own"].astype("Int64")
        if date is not None:
            frame["datetime"] = to_datetime(frame["time"], date)
        return frame


@dataclasses.dataclass(frozen=True)
class OwnOrder:
    """One of the user's open orders as the engine tracks it.

    qty_ahead and orders_ahead are what the engine says stands ahead of
    the order at its price (None while it is not located); estimate is the
    engine's queue estimate where the library has one, else None.
    """

    account: str
    ord_no: int
    code: int
    side: str
    price: int
    order_qty: int
    remaining: int
    position: str
    seq_time: int
    qty_ahead: Optional[int]
    orders_ahead: Optional[int]
    estimate: Optional["QueueEstimate"] = None


@dataclasses.dataclass(frozen=True)
class Remain:
    """What stands ahead of an own order at a price."""

    price: int
    qty: int      # -1: not linked here
    count: int    # -1: not linked here


@dataclasses.dataclass(frozen=True)
class QueueEstimate:
    """The engine's estimate of what stands ahead of an own order, beside
    the seed's own answer (seed_ahead and seed_orders, -1 when the seed
    does not locate the order)."""

    price: int
    remaining: int
    seed_ahead: int
    seed_orders: int
    ahead: float        # the median of the estimate
    low: float          # its 10th percentile
    high: float         # its 90th percentile
    mean: float
    orders_ahead: float
    back_share: float   # 0 cancellations at the head .. 1 at the back
    evidence: int
    flags: int = 0      # QUEUE_* bits of the record

    @property
    def in_lump(self) -> bool:
        """The order is presumed inside a lump: what stands ahead of it is
        not known from the book, and the range says how little is."""
        return bool(self.flags & R.QUEUE_IN_LUMP)


def estimate_from(out: Any) -> QueueEstimate:
    """A QueueEstimate from a filled SHA_QUEUE_ESTIMATE."""
    return QueueEstimate(
        price=out.price, remaining=out.remain_qty,
        seed_ahead=out.seed_ahead, seed_orders=out.seed_orders,
        ahead=out.ahead, low=out.ahead_low, high=out.ahead_high,
        mean=out.ahead_mean, orders_ahead=out.orders_ahead,
        back_share=out.back_share, evidence=out.evidence,
        flags=getattr(out, R.ESTIMATE_FLAGS_FIELD))


@dataclasses.dataclass(frozen=True)
class PowerItem:
    price: int
    side: Optional[str]
    shown: int
    power: int
    percent: float


@dataclasses.dataclass(frozen=True)
class Power:
    """Large-order power of an instrument at a size filter: the qualifying
    quantity per displayed price, and the two sides' totals."""

    code: int
    filter: int
    items: List[PowerItem]
    ask: PowerItem
    bid: PowerItem


def power_from(rec: Any) -> "Power":
    """A Power from a filled SHA_POWER."""
    items = [PowerItem(i.price, SIDES.get(i.hoga_tp), i.hoga_qty, i.power,
                       i.percent) for i in rec.power_item]
    return Power(code=rec.code, filter=rec.filter,
                 items=[i for i in items[:20] if i.price],
                 ask=items[20], bid=items[21])


@dataclasses.dataclass(frozen=True)
class FlowPower:
    """Sums of a flow watch's large flows (or executions) per side."""

    ask: int
    bid: int
    ratio: float
