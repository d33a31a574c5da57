"""The two queue-position baselines the engine is judged against, fed the
same packets and order events as the library. They are the replay
program's estimators, step for step, so a Python replay scores them
exactly as ``sha-replay --truth`` does.

Risk-averse: what is ahead of an order shrinks only by trades at its
price, and never exceeds what the book displays there besides the order.
Probabilistic: a decrease that no trade explains is split between the
quantity ahead (a) and behind (b) in the ratio a^n : b^n.
"""

from __future__ import annotations

import collections
import math
import struct
from typing import Optional, Sequence, Tuple

from .capture import GUBUN_NAMES

DEFAULT_EXPONENT = 2.0

_JUBSU = GUBUN_NAMES[b"@jubsu"]
_CHEGYUL = GUBUN_NAMES[b"@chegyul"]
_HWAKIN = GUBUN_NAMES[b"@hwakin"]
_GEOBU = GUBUN_NAMES[b"@geobu"]


_REAL = struct.Struct("<4i8s2i4x2i")


class RealEvent(collections.namedtuple("RealEvent", (
        "account", "gubun", "code", "order_gubun", "org_ord_no", "ord_no",
        "side", "price", "order_qty", "che_qty", "che_remn_qty"))):
    """The fields of an order event the estimators read; account and gubun
    are the record's raw 11 and 7 bytes, side 1 for a sell, -1 a buy."""

    @classmethod
    def from_payload(cls, p):
        code, og, org, no, bst, price, qty, che, remn = _REAL.unpack_from(
            p, 24)
        return cls(bytes(p[0:11]), bytes(p[17:24]), code, og, org, no,
                   1 if bst[:1] == b"1" else -1, price, qty, che, remn)


def _is(gubun, text):
    # The field holds the text, then a NUL unless the text fills it.
    n = len(text)
    return gubun[:n] == text and (n >= 7 or gubun[n:n + 1] in (b"\0", b""))


class _State:
    __slots__ = ("code", "price", "side", "own", "placed", "shown",
                 "own_cut", "risk_averse", "ahead", "behind")

    def __init__(self, code, price, side, own):
        self.code, self.price, self.side, self.own = code, price, side, own
        self.placed = False
        self.shown = 0
        self.own_cut = 0
        self.risk_averse = 0.0
        self.ahead = 0.0
        self.behind = 0.0


class Estimators:
    def __init__(self, exponent: float = DEFAULT_EXPONENT):
        self.exponent = exponent
        # Per instrument, so a packet visits only the orders of its code.
        self.by_code = {}
        self._code_of = {}

    def _find(self, key):
        code = self._code_of.get(key)
        return None if code is None else self.by_code[code].get(key)

    def _erase(self, key):
        code = self._code_of.pop(key, None)
        if code is not None:
            self.by_code[code].pop(key, None)

    def _put(self, key, s):
        self._erase(key)
        self.by_code.setdefault(s.code, {})[key] = s
        self._code_of[key] = s.code

    def on_real(self, e: RealEvent) -> None:
        """An order event (a RealEvent)."""
        acc = e.account
        if _is(e.gubun, _JUBSU) and e.order_gubun in (1, 2):
            key = (acc, e.ord_no)
            if self._find(key) is None:
                self._put(key, _State(e.code, e.price, e.side, e.order_qty))
        elif _is(e.gubun, _CHEGYUL):
            key = (acc, e.ord_no)
            s = self._find(key)
            if s is None:
                return
            s.own -= e.che_qty
            if s.own <= 0:
                self._erase(key)
        elif _is(e.gubun, _HWAKIN) and e.order_gubun in (3, 4):
            org = (acc, e.org_ord_no)
            old = self._find(org)
            side = old.side if old is not None else e.side
            if old is not None:
                old.own -= e.order_qty
                old.own_cut += e.order_qty
                if old.own <= 0:
                    self._erase(org)
            if e.order_gubun == 3:
                self._put((acc, e.ord_no),
                          _State(e.code, e.price, side, e.order_qty))
        elif _is(e.gubun, _GEOBU):
            self._erase((acc, e.org_ord_no))

    def on_quote(self, code: int, levels: Sequence[int], count: int
                 ) -> None:
        """One quote: levels is the 40 ints of its ten levels (ask price,
        bid price, ask qty, bid qty per level); count levels are read."""
        orders = self.by_code.get(code)
        if not orders:
            return
        exp = self.exponent
        for s in orders.values():
            shown = -1
            pi, qi = (0, 2) if s.side > 0 else (1, 3)
            for i in range(count):
                if levels[4 * i + pi] == s.price:
                    shown = levels[4 * i + qi]
            if shown < 0:
                continue  # outside the displayed book: nothing learnt
            others = float(max(0, shown - s.own))
            if not s.placed:
                s.placed = True
                s.risk_averse = s.ahead = others
                s.behind = 0.0
            else:
                change = float(shown - s.shown + s.own_cut)
                if change > 0:
                    s.behind += change
                elif change < 0:
                    a = math.pow(max(s.ahead, 0.0), exp)
                    b = math.pow(max(s.behind, 0.0), exp)
                    share = a / (a + b) if a + b > 0 else 0.0
                    s.ahead += change * share
                    s.behind += change * (1.0 - share)
                s.risk_averse = min(s.risk_averse, others)
                s.ahead = min(max(s.ahead, 0.0), others)
                s.behind = others - s.ahead
            s.shown = shown
            s.own_cut = 0

    def on_trade(self, code: int, price: int, qty: int) -> None:
        """A trade of qty at price."""
        orders = self.by_code.get(code)
        if not orders:
            return
        for s in orders.values():
            if s.price != price or not s.placed:
                continue
            s.risk_averse = max(0.0, s.risk_averse - qty)
            s.ahead = max(0.0, s.ahead - qty)
            s.shown = max(0, s.shown - qty)

    def estimate(self, account: bytes, ord_no: int
                 ) -> Optional[Tuple[float, float]]:
        """(risk-averse, probabilistic) for an order, or None while it is
        not placed. account is the raw 11 bytes."""
        s = self._find((account, ord_no))
        if s is None or not s.placed:
            return None
        return s.risk_averse, s.ahead
