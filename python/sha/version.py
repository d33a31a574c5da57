"""The library's own version, beside the package's.

A library that has the ``sha_version`` export returns a static record of
four int32: major, minor, patch and the capture format version. Older
libraries do not have it; asking them raises MissingExportError that says
so, never a guess.
"""

from __future__ import annotations

from typing import Any, NamedTuple

from .errors import MissingExportError

EXPORT = "sha_version"


class LibraryVersion(NamedTuple):
    major: int
    minor: int
    patch: int
    capture_format: int

    def __str__(self) -> str:
        return (f"{self.major}.{self.minor}.{self.patch} "
                f"(capture format {self.capture_format})")

    @property
    def text(self) -> str:
        """major.minor.patch, as the package's __version__ is written."""
        return f"{self.major}.{self.minor}.{self.patch}"


def read_version(lib: Any) -> LibraryVersion:
    """The version record of a loaded Library."""
    f = lib.fn.sha_version
    if not f:
        raise MissingExportError(
            EXPORT, lib.path, "this library is older than the version "
            "export, so its version cannot be read (only the package's, "
            "sha.__version__)")
    p = f()
    if not p:
        raise MissingExportError(EXPORT, lib.path,
                                 "it returned no version record")
    v = p.contents
    return LibraryVersion(v.major, v.minor, v.patch, v.capture_format)
