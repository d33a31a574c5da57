"""Argument checks shared by the engine, the packet builders and the
replay: integers of a C width, accounts as text, ctypes records.

Any integer is taken the way Python's own sequences take an index, through
``operator.index``: int, numpy integers, pandas' scalar integers. A bool
is refused (True as a code or price is a mistake), and so are floats,
even integral ones: 10000020.0 out of a float column would silently lose
digits above 2**53 elsewhere, so the caller converts knowingly.
"""

from __future__ import annotations

import operator
from typing import Any, Union

from . import structs as R
from .errors import ShaTypeError, ShaValueError

INT32 = (-2**31, 2**31 - 1)
INT16 = (-2**15, 2**15 - 1)

Account = Union[str, bytes, bytearray]


def integer(name: str, v: Any, lo: int = INT32[0], hi: int = INT32[1]) -> int:
    """v as a Python int within [lo, hi] (a 32-bit int by default)."""
    if isinstance(v, bool):
        raise ShaTypeError(f"{name} must be an integer, not bool")
    try:
        n = operator.index(v)
    except TypeError:
        raise ShaTypeError(f"{name} must be an integer, not "
                           f"{type(v).__name__}") from None
    if not lo <= n <= hi:
        width = ("a 32-bit int" if (lo, hi) == INT32 else
                 "a 16-bit int" if (lo, hi) == INT16 else
                 f"{lo:,}..{hi:,}")
        raise ShaValueError(f"{name} {n} does not fit {width}")
    return n


def int32(name: str, v: Any) -> int:
    """v as an int of a 32-bit field."""
    return integer(name, v)


def int16(name: str, v: Any) -> int:
    """v as an int of a 16-bit field."""
    return integer(name, v, *INT16)


def account_bytes(account: Account) -> bytes:
    """An account as the 11 bytes a record holds: text (str, or bytes as
    they are) of at most 11 bytes, zero-filled.

    A number is refused, not converted: pd.read_csv reads an account
    column as integers and drops its leading zeros, so the number alone
    cannot tell which account was meant. The message says how to convert
    one that was 11 digits with its zeros."""
    if isinstance(account, str):
        try:
            account = account.encode("ascii")
        except UnicodeEncodeError:
            raise ShaValueError(f"an account is ASCII text: {account!r}") \
                from None
    elif not isinstance(account, (bytes, bytearray)):
        if _is_integer(account):
            n = operator.index(account)
            hint = (f"f'{{account:0{R.ACCOUNT_LEN}d}}' gives "
                    f"'{n:0{R.ACCOUNT_LEN}d}'" if 0 <= n < 10**R.ACCOUNT_LEN
                    else f"it has more than {R.ACCOUNT_LEN} digits")
            raise ShaTypeError(
                f"account {n} is a number; accounts are text of at most "
                f"{R.ACCOUNT_LEN} characters. Read the column as text "
                f"(pd.read_csv(..., dtype={{'account': str}})), or, if the "
                f"number lost its leading zeros, {hint}")
        raise ShaTypeError(f"an account is str or bytes, not "
                           f"{type(account).__name__}")
    account = bytes(account)
    if len(account) > R.ACCOUNT_LEN:
        raise ShaValueError(f"an account is at most {R.ACCOUNT_LEN} bytes, "
                            f"not {len(account)}: {account!r}")
    return account.ljust(R.ACCOUNT_LEN, b"\0")


def account_arg(account: Account) -> bytes:
    """An account as the exports take it: the 11 bytes and a NUL after
    them, so that no export reads past the text."""
    return account_bytes(account) + b"\0"


def account_text(raw: bytes) -> str:
    """An account's bytes as text, without the zero fill."""
    return raw[:R.ACCOUNT_LEN].rstrip(b"\0").decode("ascii", "replace")


def _is_integer(v: Any) -> bool:
    if isinstance(v, bool):
        return False
    try:
        operator.index(v)
        return True
    except TypeError:
        return False


def record(value: Any, cls: type, name: str) -> Any:
    """value, when it is a cls record (ShaTypeError otherwise)."""
    if not isinstance(value, cls):
        raise ShaTypeError(f"{name} must be a sha.structs.{cls.__name__}, "
                           f"not {type(value).__name__}")
    return value


def choice(name: str, value: Any, options: dict) -> Any:
    """options[value], or ShaValueError listing the options."""
    try:
        return options[value]
    except (KeyError, TypeError):
        raise ShaValueError(f"{name} is one of "
                            f"{', '.join(map(repr, options))}, not "
                            f"{value!r}") from None
