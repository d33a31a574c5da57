"""Python access to the sha order-queue analysis engine (libsha.so).

The package calls the library through ctypes, the way a host does:

    import sha
    eng = sha.Engine()                     # the one engine of this process
    run = sha.replay("session.cap", truth="session.truth")
    print(run.table())

Modules: ``records`` (the boundary records as ctypes structures),
``library`` (loading and the raw exports), ``engine`` (the Engine),
``book`` (books, levels, own orders), ``capture`` and ``truth`` (the
capture format and the ground truth), ``replay``, ``plot``, ``batch``
(replays across a Dask cluster: ``python3 -m sha.batch``).
"""

from . import capture, records
from ._version import __version__
from .book import Book, Entry, Level, OwnOrder
from .capture import Kind, Record
from .engine import Engine
from .errors import (CaptureError, EngineError, LibraryNotFoundError,
                     MissingExportError, RefusedError, ShaError)
from .packets import (BUY, SELL, flow_event, fo_packet, hoga_packet,
                      open_order, order_event, sise_packet)
from .replay import Replay, replay
from .truth import truth_rows


def plot_queue(book, **kwargs):
    """The ladder of a Book, one bar per queue entry (see sha.plot)."""
    from .plot import plot_queue as draw
    return draw(book, **kwargs)


def plot_accuracy(frame, **kwargs):
    """Quantity ahead against the truth over time (see sha.plot)."""
    from .plot import plot_accuracy as draw
    return draw(frame, **kwargs)


__all__ = [
    "__version__", "Engine", "Book", "Level", "Entry", "OwnOrder", "Kind",
    "Record", "Replay", "replay", "truth_rows", "capture", "records",
    "hoga_packet", "sise_packet", "fo_packet", "order_event", "open_order",
    "flow_event", "SELL", "BUY", "plot_queue", "plot_accuracy", "ShaError",
    "RefusedError", "MissingExportError", "LibraryNotFoundError",
    "EngineError", "CaptureError",
]
