"""What the package raises. Every error is a ShaError."""


class ShaError(Exception):
    """Base of every error this package raises."""


class LibraryNotFoundError(ShaError, OSError):
    """libsha.so could not be loaded."""


class MissingExportError(ShaError, AttributeError):
    """The loaded library lacks an export (an older or unfinished build)."""

    def __init__(self, name, path):
        super().__init__(f"{name} is not exported by {path}")
        self.name = name
        self.path = path


class RefusedError(ShaError, ValueError):
    """The library refuses the argument (its result -1), or would: the
    package checks what the library is known to refuse before calling."""


class EngineError(ShaError, RuntimeError):
    """The engine cannot do what was asked (a second library in one
    process, a reset that left state behind)."""


class CaptureError(ShaError):
    """A capture or ground-truth file is damaged. ``offset`` (binary form)
    or ``line`` (text form) names the place; every record before it was
    complete and has been delivered."""

    def __init__(self, message, offset=None, line=None, path=None):
        where = f"{path}: " if path else ""
        super().__init__(where + message)
        self.offset = offset
        self.line = line
        self.path = path
