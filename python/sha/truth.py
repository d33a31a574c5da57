"""The ground truth sha-sim writes beside a capture: after every packet of
an instrument, where each of its own orders really stands in its queue."""

from __future__ import annotations

import collections
import os
from typing import Any, Iterable, Iterator

from .errors import CaptureError

HEADER = "record code ord_no price qty_ahead orders_ahead own_qty"


class TruthRow(collections.namedtuple("TruthRow", HEADER.split())):
    """record: index of the packet record in the capture, from 0."""


def truth_rows(source: Any) -> Iterator[TruthRow]:
    """Iterates over the rows of a ground-truth file (a path or a text file
    object). Raises CaptureError naming the line of a bad row."""
    path = source if isinstance(source, (str, os.PathLike)) else None
    if path is not None and os.path.isdir(path):
        raise CaptureError("a directory, not a ground-truth file",
                           path=os.fspath(path))
    f = open(source, "r", encoding="ascii", errors="replace") if path \
        else source
    try:
        for n, line in enumerate(f, 1):
            if n == 1:
                if not line.startswith(HEADER):
                    raise CaptureError("line 1: not a ground-truth file",
                                       line=1, path=path)
                continue
            parts = line.split()
            try:
                vals = [int(v) for v in parts[:7]]
            except ValueError:
                vals = []
            if len(vals) != 7:
                raise CaptureError(f"line {n}: bad ground-truth row", line=n,
                                   path=path)
            yield TruthRow(*vals)
    finally:
        if path:
            f.close()


def write_truth(target: Any, rows: Iterable[Any]) -> None:
    """Writes rows (TruthRow or 7-tuples) as a ground-truth file."""
    with open(target, "w", encoding="ascii") as f:
        f.write(HEADER + "\n")
        for r in rows:
            f.write(" ".join(str(int(v)) for v in r) + "\n")
