"""Loading libsha.so and the signature of every export.

``EXPORTS`` lists each ``sha_*`` function of include/sha.h with its result
and parameter types, so ctypes converts arguments exactly as a C host
would. A test checks this table against the header's declarations and the
built library's symbol table.

The raw functions are reachable as ``Library.fn.sha_...``; they do what the
C functions do, including trusting their pointers. ``Engine`` is the safe
way in: it never hands the library a pointer the library did not give out.
"""

import ctypes
import os
import pathlib
from ctypes import POINTER, c_char, c_char_p, c_int

from . import structs as R
from .errors import LibraryNotFoundError, MissingExportError

_P = POINTER

# (name, result type, parameter types), in the header's order. A result of
# None is void.
EXPORTS = [
    # Module registry
    ("sha_is_exist", c_int, [c_int]),
    ("sha_create", c_int, [c_int, _P(R._sha_data)]),
    ("sha_create_by_handle", c_int, [c_int, c_int]),
    ("sha_delete", c_int, [c_int]),
    ("sha_delete_by_handle", c_int, [c_int, c_int]),
    ("sha_delete_all_by_handle", c_int, [c_int]),
    ("sha_get_handle_list", c_int, [c_int, _P(c_int)]),
    ("sha_is_exist_by_handle", c_int, [c_int, c_int]),
    ("sha_create_dummy", c_int, [c_int]),
    ("sha_set", None, [c_int, _P(R._sha_data)]),
    ("sha_get", _P(R._sha_data), [c_int]),
    # Code conversion and diagnostics
    ("sha_code_conv", c_int, [c_char_p, c_char]),
    ("sha_set_debug", None, [c_int, c_int]),
    ("sha_set_logging", None, [c_int, c_int, c_int, c_int]),
    # Market data
    ("sha_set_hoga", None, [_P(R._sha_hoga_packet)]),
    ("sha_set_sise", None, [_P(R._sha_sise_packet)]),
    ("sha_set_fo_hoga", None, [_P(R._sha_fo_hoga_packet)]),
    ("sha_set_fo_sise", None, [_P(R._sha_fo_hoga_packet)]),
    ("sha_get_price", _P(R._sha_index), [c_int, c_int]),
    # Own orders
    ("sha_set_real", None, [_P(R.SHA_REAL_INFO)]),
    ("sha_set_order", None, [_P(R.SHA_REAL_INFO)]),
    ("sha_set_jubsu", None, [_P(R.SHA_REAL_INFO)]),
    ("sha_set_miche", None, [c_char_p, c_int, _P(R.SHA_MICHE_INFO)]),
    ("sha_get_miche", _P(R.SHA_MICHE_INFO), [c_char_p, c_int]),
    ("sha_get_miche_account", c_int,
     [c_char_p, _P(_P(R.SHA_MICHE_INFO))]),
    ("sha_clear_miche", None, [c_char_p]),
    ("sha_count_miche", c_int, []),
    ("sha_check_miche", c_int, []),
    ("sha_get_remain_order_vol", None,
     [_P(R._sha_index), _P(R.SHA_MICHE_INFO), _P(R.SHA_REMAIN_ORDER_VOL)]),
    ("sha_get_remain_order_vol_array", c_int,
     [c_char_p, c_int, _P(R.SHA_REMAIN_ORDER_VOL)]),
    ("sha_get_remain_order_vol_by_orderno", c_int,
     [c_char_p, c_int, _P(R.SHA_REMAIN_ORDER_VOL)]),
    ("sha_get_price_by_orderno", _P(R._sha_index), [c_char_p, c_int]),
    ("sha_get_detail_by_orderno", _P(R._sha_detail), [c_char_p, c_int]),
    ("sha_get_prv_chegyul_detail", c_int,
     [c_int, c_int, c_int, _P(R._sha_detail)]),
    # Flow watches
    ("sha_io_create", c_int, [c_int, c_int, c_int]),
    ("sha_io_delete", None, [c_int, c_int, c_int]),
    ("sha_io_get", _P(R.SHA_IO), [c_int, c_int, c_int]),
    ("sha_io_get_price", _P(R.SHA_IO_PRICE), [c_int, c_int, c_int, c_int]),
    ("sha_io_get_new", _P(R.SHA_IO_LIST), [c_int, c_int, c_int]),
    ("sha_io_get_cancel", _P(R.SHA_IO_LIST), [c_int, c_int, c_int]),
    ("sha_io_get_jj", _P(R.SHA_IO_JJ_LIST), [c_int, c_int, c_int]),
    ("sha_io_get_power", c_int, [c_int, c_int, c_int, _P(R.SHA_IO_POWER)]),
    ("sha_get_io_power_ratio", c_int, [c_int, c_int, c_int, c_int]),
    ("sha_io_set", None, [c_int, c_int, c_int, _P(R.SHA_EVENT)]),
    # Power
    ("sha_get_power_range", c_int, [c_int, c_int, c_int, _P(R.SHA_POWER)]),
    ("sha_get_power", c_int, [c_int, c_int, _P(R.SHA_POWER)]),
    ("sha_get_power_ratio", c_int, [c_int, c_int]),
    ("sha_get_power_range_ratio", c_int, [c_int, c_int, c_int]),
    ("sha_get_power_percent", None, [c_int, c_int, c_int, _P(R.SHA_POWER)]),
    ("sha_get_max_filter", c_int, [c_int, c_int]),
    ("sha_get_max_bold", c_int, [c_int, c_int, c_int]),
    ("sha_get_distribution", c_int,
     [c_int, _P(c_int), c_int, _P(R.SHA_DIST_ITEM)]),
    ("sha_ch_get_power", c_int, [c_int, c_int, c_int, _P(R.SHA_IO_POWER)]),
    ("sha_get_ch_power_ratio", c_int, [c_int, c_int, c_int, c_int]),
    # Additions beyond the host interface
    ("sha_get_trace_info", _P(R.SHA_TRACE_INFO), [_P(R.SHA_MICHE_INFO)]),
    ("sha_get_linked_miche", _P(R.SHA_MICHE_INFO), [_P(R._sha_detail)]),
    ("sha_get_queue_estimate", c_int,
     [c_char_p, c_int, _P(R.SHA_QUEUE_ESTIMATE)]),
    ("sha_set_queue_estimate", c_int, [c_int]),
    # recording the calls
    ("sha_capture_start", c_int, [c_char_p]),
    ("sha_capture_stop", c_int, []),
    ("sha_capture_error", c_char_p, []),
    ("sha_code_conv_strict", c_int, [c_char_p, c_int, c_char]),
    ("sha_version", _P(R.SHA_VERSION_INFO), []),
]

# Exports of newer libraries than some the package loads (and newer
# headers than some it is built beside): a library without them is not
# incomplete, and their stand-in raises MissingExportError saying so.
OPTIONAL = {"sha_code_conv_strict", "sha_version"}

LIBRARY_ENV = "SHA_LIBRARY"


def _candidates():
    """Where to look for the library, in order, when no path is given."""
    env = os.environ.get(LIBRARY_ENV)
    if env:
        return [env]
    found = []
    # Imported from a checkout: python/sha sits beside build/.
    here = pathlib.Path(__file__).resolve().parent
    tree = here.parent.parent / "build" / "default" / "libsha.so"
    if tree.exists():
        found.append(str(tree))
    # Installed with the project's install target: the loader's own path.
    found.append("libsha.so.1")
    return found


class _Missing:
    """Stands in for an export the loaded library does not have."""

    def __init__(self, name, path):
        self.__name__ = name
        self._path = path

    def __call__(self, *args):
        raise MissingExportError(self.__name__, self._path,
                                 "an older or unfinished build")

    def __bool__(self):
        return False


class Functions:
    """The raw exports as attributes: ``fn.sha_get(code)`` and so on."""


class Library:
    """One loaded libsha.so with the signature of every export set."""

    def __init__(self, path=None):
        tried = [path] if path else _candidates()
        errors = []
        self.handle = None
        for candidate in tried:
            try:
                self.handle = ctypes.CDLL(candidate)
                self.path = candidate
                break
            except OSError as e:
                errors.append(f"{candidate}: {e}")
        if self.handle is None:
            raise LibraryNotFoundError(
                "cannot load libsha.so (set SHA_LIBRARY to its path, or "
                "pass Engine(library=PATH)); tried: " + "; ".join(errors))
        self.fn = Functions()
        self.missing = []
        for name, restype, argtypes in EXPORTS:
            f = self._bind(name, restype, argtypes)
            if not f and name not in OPTIONAL:
                self.missing.append(name)
            setattr(self.fn, name, f)

    def _bind(self, name, restype, argtypes):
        try:
            f = getattr(self.handle, name)
        except AttributeError:
            return _Missing(name, self.path)
        f.restype = restype
        f.argtypes = argtypes
        return f

    def optional(self, name, restype, argtypes):
        """An export beyond the table, looked up by name: the function, or
        a stand-in that raises MissingExportError when called."""
        f = getattr(self.fn, name, None)
        if f is None:
            f = self._bind(name, restype, argtypes)
            setattr(self.fn, name, f)
        return f

    def has(self, name):
        """Whether the library exports name (looked up by ctypes)."""
        return bool(getattr(self.fn, name, None)) or \
            hasattr(self.handle, name)
