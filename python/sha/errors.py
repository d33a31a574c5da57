"""What the package raises. Every error is a ShaError; those about an
argument are also the built-in TypeError or ValueError, so code written
against either family catches them.

    ShaError
    ├── ShaTypeError (TypeError)         an argument of the wrong type
    ├── ShaValueError (ValueError)       an argument out of range
    │   ├── RefusedError                 what the library refuses
    │   └── CaptureError                 a damaged or foreign capture/truth
    │       └── TruthMismatchError       truth of another capture
    ├── LibraryNotFoundError (OSError)
    ├── MissingExportError (AttributeError)
    ├── EngineError (RuntimeError)
    │   └── StaleReplayError             the engine has moved on
    └── BatchError (RuntimeError)        a cluster that cannot run the batch
"""

from __future__ import annotations

from typing import Optional


class ShaError(Exception):
    """Base of every error this package raises."""


class ShaTypeError(ShaError, TypeError):
    """An argument of a type the call does not take."""


class ShaValueError(ShaError, ValueError):
    """An argument of the right type whose value the call does not take."""


class LibraryNotFoundError(ShaError, OSError):
    """libsha.so could not be loaded."""


class MissingExportError(ShaError, AttributeError):
    """The loaded library lacks an export (an older or unfinished build)."""

    def __init__(self, name: str, path: str, why: str = ""):
        super().__init__(f"{name} is not exported by {path}" +
                         (f": {why}" if why else ""))
        self.name = name
        self.path = path


class RefusedError(ShaValueError):
    """The library refuses the argument (its result -1), or would: the
    package checks what the library is known to refuse before calling."""


class EngineError(ShaError, RuntimeError):
    """The engine cannot do what was asked (a second library in one
    process, a reset that left state behind)."""


class StaleReplayError(EngineError):
    """A Replay was asked for the engine's state after the engine moved on
    (a reset or a later replay): what the engine holds now is another
    session's."""


class BatchError(ShaError, RuntimeError):
    """A batch that cannot run: no cluster within the start-up time, a
    TLS mismatch, no workers."""


class CaptureError(ShaValueError):
    """A capture or ground-truth file is damaged, or is not one at all.
    ``offset`` (binary form) or ``line`` (text form) names the place; every
    record before it was complete and has been delivered."""

    def __init__(self, message: str, offset: Optional[int] = None,
                 line: Optional[int] = None, path: Optional[str] = None):
        where = f"{path}: " if path else ""
        super().__init__(where + message)
        self.offset = offset
        self.line = line
        self.path = path


class TruthMismatchError(CaptureError):
    """A ground-truth file whose rows do not belong to the capture being
    replayed (another session's truth)."""
