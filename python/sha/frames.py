"""Own orders and flows as pandas DataFrames, with datetime columns beside
the HHMMSS integers when the session's day is given."""

from __future__ import annotations

import dataclasses
from typing import Any, List, Optional

from .times import to_datetime

OWN_COLUMNS = ["account", "ord_no", "code", "side", "price", "order_qty",
               "remaining", "position", "seq_time", "qty_ahead",
               "orders_ahead", "estimate", "estimate_low", "estimate_high",
               "in_lump"]
FLOW_COLUMNS = ["code", "kind", "time", "side", "price", "level", "qty",
                "seq", "to_price", "to_level"]
_SIDE = {1: "ask", -1: "bid"}


def own_orders_frame(orders: List[Any], date: Any = None) -> Any:
    """One row per OwnOrder; the engine's quantity ahead as nullable
    integers (missing while not located), the queue estimate's median and
    range as floats (NaN without one)."""
    import pandas as pd
    rows = []
    for o in orders:
        d = dataclasses.asdict(o)
        est = o.estimate
        d["estimate"] = est.ahead if est else float("nan")
        d["estimate_low"] = est.low if est else float("nan")
        d["estimate_high"] = est.high if est else float("nan")
        d["in_lump"] = est.in_lump if est else False
        rows.append({k: d[k] for k in OWN_COLUMNS})
    frame = pd.DataFrame(rows, columns=OWN_COLUMNS)
    for col in ("ord_no", "code", "price", "order_qty", "remaining",
                "seq_time"):
        frame[col] = frame[col].astype("int64")
    for col in ("qty_ahead", "orders_ahead"):
        frame[col] = frame[col].astype("Int64")
    frame["in_lump"] = frame["in_lump"].astype(bool)
    if date is not None:
        frame["seq_datetime"] = to_datetime(frame["seq_time"], date)
    return frame


def flows_frame(code: int, new: Optional[list], cancel: Optional[list],
                amend: Optional[list], date: Any = None) -> Any:
    """The three flow lists of a watch in one frame (see
    Engine.flows_frame)."""
    import pandas as pd
    rows = []
    for kind, items in (("new", new), ("cancel", cancel)):
        for i in items or []:
            rows.append((code, kind, i.time, _SIDE.get(i.io_tp), i.price,
                         i.level, i.qty, i.seq, None, None))
    for i in amend or []:
        rows.append((code, "amend", i.time, _SIDE.get(i.io_tp), i.from_price,
                     i.from_level, i.qty, i.seq, i.to_price, i.to_level))
    frame = pd.DataFrame(rows, columns=FLOW_COLUMNS)
    for col in ("to_price", "to_level"):
        frame[col] = frame[col].astype("Int64")
    for col in ("code", "time", "price", "level", "qty", "seq"):
        frame[col] = frame[col].astype("int64")
    if date is not None:
        frame["datetime"] = to_datetime(frame["time"], date)
    return frame
