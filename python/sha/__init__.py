"""Python access to the sha order-queue analysis engine (libsha.so).

The package calls the library through ctypes, the way a host does:

    import sha
    eng = sha.Engine()                     # the one engine of this process
    run = sha.replay("session.cap", truth="session.truth")
    print(run.table())

Modules: ``structs`` (the boundary records as ctypes structures),
``library`` (loading and the raw exports), ``engine`` (the Engine),
``book`` (books, levels, own orders), ``capture`` and ``truth`` (the
capture format and the ground truth), ``replay``, ``plot``, ``batch``
(replays across a Dask cluster: ``python3 -m sha.batch``), ``checks``
(how arguments are taken), ``times`` (HHMMSS and datetimes).

``sha.__version__`` is the package's version; ``sha.library_version()``
the loaded library's own, where the library can tell it.
"""

from __future__ import annotations

from typing import Any

from . import capture, structs
from ._version import __version__
from .book import Book, Entry, Level, OwnOrder, QueueEstimate
from .capture import Kind, Record
from .engine import Engine, library_version
from .errors import (BatchError, CaptureError, EngineError,
                     LibraryNotFoundError, MissingExportError, RefusedError,
                     ShaError, ShaTypeError, ShaValueError, StaleReplayError,
                     TruthMismatchError)
from .packets import (BUY, SELL, flow_event, fo_packet, hoga_packet,
                      open_order, order_event, sise_packet)
from .replay import Replay, replay
from .times import hhmmss_text, to_datetime
from .truth import truth_rows
from .version import LibraryVersion


def read_capture(source: Any) -> list:
    """Every record of a binary capture (a path or its bytes), as a list
    of Record; CaptureError at a fault."""
    return capture.read(source)


def plot_queue(book: Book, **kwargs: Any) -> Any:
    """The ladder of a Book, one bar per queue entry (see sha.plot)."""
    from .plot import plot_queue as draw
    return draw(book, **kwargs)


def plot_accuracy(frame: Any, **kwargs: Any) -> Any:
    """Quantity ahead against the truth over time, with the estimate's
    range as a band (see sha.plot)."""
    from .plot import plot_accuracy as draw
    return draw(frame, **kwargs)


def versions() -> str:
    """The package's and the loaded library's versions in one line, saying
    so when the library is too old to tell its own."""
    try:
        lib = f"library {library_version()}"
    except MissingExportError:
        lib = "library version unknown (it has no sha_version export)"
    return f"sha {__version__} (package), {lib}, at {Engine().path}"


def __getattr__(name: str):
    # sha.records was the ctypes module's name; it imports with a warning.
    if name == "records":
        import importlib
        return importlib.import_module(".records", __name__)
    raise AttributeError(f"module 'sha' has no attribute {name!r}")


__all__ = [
    "__version__", "library_version", "versions", "LibraryVersion",
    "Engine", "Book", "Level", "Entry", "OwnOrder", "QueueEstimate", "Kind",
    "Record", "Replay", "replay", "read_capture", "truth_rows", "capture",
    "structs", "hoga_packet", "sise_packet", "fo_packet", "order_event",
    "open_order", "flow_event", "SELL", "BUY", "plot_queue", "plot_accuracy",
    "hhmmss_text", "to_datetime", "ShaError", "ShaTypeError",
    "ShaValueError", "RefusedError", "MissingExportError",
    "LibraryNotFoundError", "EngineError", "StaleReplayError",
    "CaptureError", "TruthMismatchError", "BatchError",
]
