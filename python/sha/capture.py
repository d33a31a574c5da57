"""Captures: the sequence of calls a host made into the library.

This module reads and writes both forms of docs/capture-format.md, the
binary form for programs and the line-based text form for people, with the
same faults, at the same offsets and lines, as the C++ reader and writer of
the tools (the tests compare the two byte for byte).

    for rec in sha.capture.records("session.cap"):
        print(rec.offset, rec.kind.label, rec.code)

A damaged capture raises CaptureError at the first fault, after every
record before it has been delivered, so a replay up to the fault is exact.
"""

from __future__ import annotations

import ctypes
import enum
import io
import os
import re
import struct
from typing import Any, BinaryIO, Iterable, Iterator, List, Union

from . import structs as R
from .checks import account_bytes, int32
from .errors import CaptureError, ShaTypeError, ShaValueError

# A capture to read: a path, its bytes, or a binary file object.
Source = Union[str, "os.PathLike[str]", bytes, bytearray, memoryview,
               BinaryIO]

MAGIC = 0x50414353  # the bytes "SCAP"
VERSION = 1
FILE_HEADER = 8
RECORD_HEADER = 8

ACCOUNT = R.ACCOUNT_LEN
BLOCK = 181552
HOGA = 204
SISE = 16
FO = 184
REAL = 92
MICHE_ITEM = 80
EVENT = 32
MICHE_HEAD = ACCOUNT + 4
IO_SET_HEAD = 12
# Longest payload accepted: an open-order list at the registry's capacity.
MAX_PAYLOAD = MICHE_HEAD + 64000 * MICHE_ITEM


class Kind(enum.IntEnum):
    """Record kinds. A number never changes its meaning."""

    CREATE = 1
    CREATE_BLOCK = 2
    CREATE_BY_HANDLE = 3
    DELETE = 4
    DELETE_BY_HANDLE = 5
    DELETE_ALL_BY_HANDLE = 6
    CREATE_DUMMY = 7
    SET = 8
    HOGA = 10
    SISE = 11
    FO_HOGA = 12
    FO_SISE = 13
    REAL = 20
    ORDER = 21
    JUBSU = 22
    MICHE = 23
    CLEAR_MICHE = 24
    IO_CREATE = 30
    IO_DELETE = 31
    IO_SET = 32

    @property
    def label(self):
        """The kind's name in the text form and in fault messages."""
        return self.name.lower()

    @property
    def is_packet(self):
        return self in _PACKETS


_PACKETS = frozenset((Kind.HOGA, Kind.SISE, Kind.FO_HOGA, Kind.FO_SISE))

# Per kind: fixed payload size (the part before the items for kinds with
# items), item size, offset of the item count.
_LAYOUT = {
    Kind.CREATE: (4, 0, 0),
    Kind.CREATE_BLOCK: (4 + BLOCK, 0, 0),
    Kind.CREATE_BY_HANDLE: (8, 0, 0),
    Kind.DELETE: (4, 0, 0),
    Kind.DELETE_BY_HANDLE: (8, 0, 0),
    Kind.DELETE_ALL_BY_HANDLE: (4, 0, 0),
    Kind.CREATE_DUMMY: (4, 0, 0),
    Kind.SET: (4 + BLOCK, 0, 0),
    Kind.HOGA: (HOGA, 0, 0),
    Kind.SISE: (SISE, 0, 0),
    Kind.FO_HOGA: (FO, 0, 0),
    Kind.FO_SISE: (FO, 0, 0),
    Kind.REAL: (REAL, 0, 0),
    Kind.ORDER: (REAL, 0, 0),
    Kind.JUBSU: (REAL, 0, 0),
    Kind.MICHE: (MICHE_HEAD, MICHE_ITEM, ACCOUNT),
    Kind.CLEAR_MICHE: (ACCOUNT, 0, 0),
    Kind.IO_CREATE: (12, 0, 0),
    Kind.IO_DELETE: (12, 0, 0),
    Kind.IO_SET: (IO_SET_HEAD, EVENT, 8),
}

# Where the instrument code sits in a payload, for kinds that name one.
_CODE_AT = {
    Kind.CREATE: 0, Kind.CREATE_BLOCK: 0, Kind.CREATE_BY_HANDLE: 0,
    Kind.DELETE: 0, Kind.DELETE_BY_HANDLE: 0, Kind.CREATE_DUMMY: 0,
    Kind.SET: 0, Kind.HOGA: 0, Kind.SISE: 0, Kind.FO_HOGA: 0,
    Kind.FO_SISE: 0, Kind.REAL: 24, Kind.ORDER: 24, Kind.JUBSU: 24,
    Kind.IO_CREATE: 0, Kind.IO_DELETE: 0, Kind.IO_SET: 0,
}

_I32 = struct.Struct("<i")
_U32x2 = struct.Struct("<II")


def _check_length(kind, payload):
    """None when the payload fits its kind, else the reason it does not."""
    fixed, item, count_at = _LAYOUT[kind]
    n = len(payload)
    if item == 0:
        return None if n == fixed else "wrong record length"
    if n < fixed:
        return "record shorter than its fixed part"
    count = _I32.unpack_from(payload, count_at)[0]
    if count < 0:
        return "negative item count"
    if n != fixed + count * item:
        return "record length disagrees with its item count"
    return None


class Record:
    """One call of the host: its kind and the exact bytes it passed.

    ``offset`` is the byte offset of the record header in a binary capture
    (the line of the record in a text capture, None for a new record).
    """

    __slots__ = ("kind", "payload", "offset")

    def __init__(self, kind, payload, offset=None):
        self.kind = Kind(kind)
        self.payload = bytes(payload)
        self.offset = offset
        why = _check_length(self.kind, self.payload)
        if why:
            raise ShaValueError(f"{self.kind.label}: {why} "
                             f"({len(self.payload)} bytes)")

    @classmethod
    def of(cls, kind, *parts):
        """A record from its parts in payload order: ints (int32), texts
        (bytes, taken as they are) and ctypes records."""
        out = bytearray()
        for n, p in enumerate(parts):
            if isinstance(p, (bytes, bytearray, memoryview, ctypes.Structure,
                              ctypes.Array)):
                out += bytes(p)
            else:
                out += _I32.pack(int32(f"part {n}", p))
        return cls(kind, out)

    @property
    def code(self):
        """The instrument code the record names, or None (account-wide and
        handle-wide records name none)."""
        at = _CODE_AT.get(self.kind)
        return None if at is None else _I32.unpack_from(self.payload, at)[0]

    def items(self) -> list:
        """The repeated items of a miche or io_set record as ctypes
        records (copies), else an empty list."""
        fixed, item, _ = _LAYOUT[self.kind]
        if not item:
            return []
        cls = R.SHA_MICHE_INFO if self.kind == Kind.MICHE else R.SHA_EVENT
        return [cls.from_buffer_copy(self.payload, fixed + i * item)
                for i in range((len(self.payload) - fixed) // item)]

    def struct(self) -> Any:
        """The payload as its ctypes record (a copy) for packets and order
        events; None for other kinds."""
        cls = _STRUCT.get(self.kind)
        return cls.from_buffer_copy(self.payload) if cls else None

    def to_text(self) -> bytes:
        """The record's lines in the text form."""
        return to_text(self)

    def __eq__(self, other):
        return (isinstance(other, Record) and self.kind == other.kind and
                self.payload == other.payload)

    def __repr__(self):
        return (f"Record({self.kind.label}, {len(self.payload)} bytes, "
                f"offset={self.offset})")


_STRUCT = {
    Kind.HOGA: R._sha_hoga_packet, Kind.SISE: R._sha_sise_packet,
    Kind.FO_HOGA: R._sha_fo_hoga_packet, Kind.FO_SISE: R._sha_fo_hoga_packet,
    Kind.REAL: R.SHA_REAL_INFO, Kind.ORDER: R.SHA_REAL_INFO,
    Kind.JUBSU: R.SHA_REAL_INFO,
}


# ---- Binary form ------------------------------------------------------------

def _open(source, mode):
    if isinstance(source, (str, os.PathLike)):
        if os.path.isdir(source):
            raise CaptureError("a directory, not a capture file",
                               path=os.fspath(source))
        return open(source, mode), True
    if isinstance(source, (bytes, bytearray, memoryview)):
        return io.BytesIO(source), True
    return source, False


def records(source: Source) -> Iterator[Record]:
    """Iterates over the records of a binary capture: a path, the bytes of
    a capture, or a binary file object. Raises CaptureError at a fault."""
    path = source if isinstance(source, (str, os.PathLike)) else None
    f, owned = _open(source, "rb")
    try:
        yield from _records(f, path)
    finally:
        if owned:
            f.close()


def _fault(at, what, path):
    return CaptureError(f"offset {at}: {what}", offset=at, path=path)


def _records(f, path):
    head = f.read(FILE_HEADER)
    if not head:
        raise _fault(0, "empty file, no capture header", path)
    if len(head) < FILE_HEADER:
        raise _fault(0, "truncated capture header", path)
    magic, version = _U32x2.unpack(head)
    if magic != MAGIC:
        raise _fault(0, "not a capture file (bad magic)", path)
    if version != VERSION:
        raise _fault(4, f"unsupported capture version {version}", path)
    at = FILE_HEADER
    read = f.read
    while True:
        head = read(RECORD_HEADER)
        if not head:
            return
        if len(head) >= 4 and head[:4] == b"\0\0\0\0":
            # A recording writes each kind last, into room it took ahead:
            # a kind of 0 is where it was cut off, and the capture ends.
            return
        if len(head) < RECORD_HEADER:
            raise _fault(at, "truncated record header", path)
        kind, length = _U32x2.unpack(head)
        try:
            kind = Kind(kind)
        except ValueError:
            raise _fault(at, f"unknown record kind {kind}", path) from None
        if length > MAX_PAYLOAD:
            raise _fault(at, f"record length {length} too large", path)
        payload = read(length)
        if len(payload) < length:
            raise _fault(at, f"truncated {kind.label} record (needs "
                         f"{length} bytes)", path)
        why = _check_length(kind, payload)
        if why:
            raise _fault(at, f"{kind.label}: {why} ({length} bytes)", path)
        rec = Record.__new__(Record)
        rec.kind, rec.payload, rec.offset = kind, payload, at
        yield rec
        at += RECORD_HEADER + length


def read(source: Source) -> List[Record]:
    """Every record of a binary capture as a list (CaptureError at a
    fault)."""
    return list(records(source))


class Writer:
    """Writes a binary capture. The file header goes out with the first
    record, or at close for an empty capture."""

    def __init__(self, target):
        self._f, self._owned = _open(target, "wb") if not isinstance(
            target, (bytes, bytearray, memoryview)) else (None, False)
        if self._f is None:
            raise ShaTypeError("a capture is written to a path or a file")
        self._started = False
        self.count = 0

    def _start(self):
        if not self._started:
            self._started = True
            self._f.write(_U32x2.pack(MAGIC, VERSION))

    def write(self, rec: Record) -> None:
        """Appends one Record."""
        self._start()
        self._f.write(_U32x2.pack(int(rec.kind), len(rec.payload)))
        self._f.write(rec.payload)
        self.count += 1

    def close(self) -> None:
        """Ends the capture (its header alone when nothing was written)."""
        self._start()
        self._f.flush()
        if self._owned:
            self._f.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def write(target: Any, recs: Iterable[Record]) -> int:
    """Writes records as a binary capture; returns how many."""
    with Writer(target) as w:
        for r in recs:
            w.write(r)
    return w.count


def to_bytes(recs: Iterable[Record]) -> bytes:
    """The binary form of records, in memory."""
    buf = io.BytesIO()
    w = Writer(buf)
    for r in recs:
        w.write(r)
    w.close()
    return buf.getvalue()


# ---- Text form --------------------------------------------------------------

TEXT_HEADER = f"sha-capture version={VERSION}\n"

_I32T, _I16T, _BYTES, _LEVELS, _GUBUN = range(5)
_LEVELS_SIZE = 160
_BLOCK_CHUNK = 32

# (name, offset, type, size, optional): optional fields are left out of the
# text while zero; byte areas are left out while all zero.
_F = tuple
_CODE = [_F(("code", 0, _I32T, 4, False))]
_CODE_HANDLE = _CODE + [_F(("handle", 4, _I32T, 4, False))]
_HANDLE = [_F(("handle", 0, _I32T, 4, False))]
_ACCOUNT_F = [_F(("account", 0, _BYTES, ACCOUNT, True))]
_WATCH = [("code", 0, _I32T, 4, False), ("filter", 4, _I32T, 4, False),
          ("handle", 8, _I32T, 4, False)]
_HOGA_F = [
    ("code", 0, _I32T, 4, False), ("time", 4, _I32T, 4, False),
    ("gubun", 8, _I16T, 2, True), ("r1", 10, _BYTES, 2, True),
    ("", 12, _LEVELS, _LEVELS_SIZE, False),
    ("hoga_time", 172, _I32T, 4, True), ("r2", 176, _BYTES, 8, True),
    ("vol", 184, _I32T, 4, False), ("r3", 188, _BYTES, 16, True),
]
_SISE_F = [("code", 0, _I32T, 4, False), ("time", 4, _I32T, 4, False),
           ("price", 8, _I32T, 4, False), ("vol", 12, _I32T, 4, False)]
_FO_F = [
    ("code", 0, _I32T, 4, False), ("time", 4, _I32T, 4, False),
    ("r1", 8, _BYTES, 4, True), ("price", 12, _I32T, 4, False),
    ("vol", 16, _I32T, 4, False), ("", 20, _LEVELS, _LEVELS_SIZE, False),
    ("hoga_time", 180, _I32T, 4, True),
]
_REAL_F = [
    ("account", 0, _BYTES, 11, True), ("r1", 11, _BYTES, 6, True),
    ("gubun", 17, _GUBUN, 7, True), ("code", 24, _I32T, 4, False),
    ("order_gubun", 28, _I32T, 4, False),
    ("org_ord_no", 32, _I32T, 4, False), ("ord_no", 36, _I32T, 4, False),
    ("buy_sell_tp", 40, _BYTES, 8, True), ("price", 48, _I32T, 4, False),
    ("order_qty", 52, _I32T, 4, False), ("r2", 56, _BYTES, 4, True),
    ("che_qty", 60, _I32T, 4, True), ("che_remn_qty", 64, _I32T, 4, True),
    ("r3", 68, _BYTES, 8, True), ("jj_qty", 76, _I32T, 4, True),
    ("extra_text", 80, _BYTES, 8, True), ("rcv_time", 88, _I32T, 4, False),
]
_MICHE_ITEM_F = [
    ("account", 0, _BYTES, 11, True), ("r1", 11, _BYTES, 9, True),
    ("code", 20, _I32T, 4, False), ("org_ord_no", 24, _I32T, 4, True),
    ("ord_no", 28, _I32T, 4, False), ("order_gubun", 32, _I32T, 4, True),
    ("buy_sell_tp", 36, _BYTES, 8, True), ("price", 44, _I32T, 4, False),
    ("order_qty", 48, _I32T, 4, False),
    ("che_remn_qty", 52, _I32T, 4, False),
    ("extra_text", 56, _BYTES, 8, True), ("rcv_time", 64, _I32T, 4, False),
    ("inspect_time", 68, _I32T, 4, True),
    ("last_che_time", 72, _I32T, 4, True), ("trace", 76, _I32T, 4, True),
]
_EVENT_ITEM_F = [
    ("r1", 0, _I32T, 4, True), ("time", 4, _I32T, 4, False),
    ("r2", 8, _I32T, 4, True), ("r3", 12, _I32T, 4, True),
    ("hoga_tp", 16, _I32T, 4, False), ("price", 20, _I32T, 4, False),
    ("level", 24, _I16T, 2, False), ("event_tp", 26, _I16T, 2, False),
    ("qty", 28, _I32T, 4, False),
]

# Per kind: head fields, item fields, whether "+ at=" lines hold a block.
_SCHEMA = {
    Kind.CREATE: (_CODE, None, False),
    Kind.DELETE: (_CODE, None, False),
    Kind.CREATE_DUMMY: (_CODE, None, False),
    Kind.CREATE_BLOCK: (_CODE, None, True),
    Kind.SET: (_CODE, None, True),
    Kind.CREATE_BY_HANDLE: (_CODE_HANDLE, None, False),
    Kind.DELETE_BY_HANDLE: (_CODE_HANDLE, None, False),
    Kind.DELETE_ALL_BY_HANDLE: (_HANDLE, None, False),
    Kind.HOGA: (_HOGA_F, None, False),
    Kind.SISE: (_SISE_F, None, False),
    Kind.FO_HOGA: (_FO_F, None, False),
    Kind.FO_SISE: (_FO_F, None, False),
    Kind.REAL: (_REAL_F, None, False),
    Kind.ORDER: (_REAL_F, None, False),
    Kind.JUBSU: (_REAL_F, None, False),
    Kind.MICHE: (_ACCOUNT_F, _MICHE_ITEM_F, False),
    Kind.CLEAR_MICHE: (_ACCOUNT_F, None, False),
    Kind.IO_CREATE: (_WATCH, None, False),
    Kind.IO_DELETE: (_WATCH, None, False),
    Kind.IO_SET: (_WATCH[:2], _EVENT_ITEM_F, False),
}

# The CP949 texts of an order event's gubun that the text form names.
GUBUN_NAMES = {
    b"@jubsu": "접수".encode("cp949"),     # acceptance
    b"@chegyul": "체결".encode("cp949"),   # execution
    b"@hwakin": "확인".encode("cp949"),    # confirmation
    b"@geobu": "거부".encode("cp949"),     # rejection
}

_SPECIAL = set(b"%=,:+@#")
_PLAIN = bytes(c for c in range(256)
               if 0x20 < c < 0x7F and c not in _SPECIAL)
_ESCAPED = [bytes([c]) if c in _PLAIN else b"%%%02X" % c for c in range(256)]


def _encode_bytes(b):
    b = b.rstrip(b"\0")
    return b"".join(_ESCAPED[c] for c in b)


def _encode_gubun(b):
    for name, text in GUBUN_NAMES.items():
        if b[:len(text)] == text and not any(b[len(text):]):
            return name
    return _encode_bytes(b)


def _encode_levels(p, at, bid):
    vals = struct.unpack_from("<40i", p, at)
    pi, qi = (1, 3) if bid else (0, 2)
    last = 0
    for i in range(10):
        if vals[4 * i + pi] or vals[4 * i + qi]:
            last = i + 1
    return b",".join(b"%d:%d" % (vals[4 * i + pi], vals[4 * i + qi])
                     for i in range(last))


def _append_fields(fields, p, base, out):
    for name, off, typ, size, optional in fields:
        at = base + off
        if typ == _I32T:
            v = _I32.unpack_from(p, at)[0]
            if optional and v == 0:
                continue
            value = b"%d" % v
        elif typ == _I16T:
            v = struct.unpack_from("<h", p, at)[0]
            if optional and v == 0:
                continue
            value = b"%d" % v
        elif typ == _LEVELS:
            out += b" ask=" + _encode_levels(p, at, False)
            out += b" bid=" + _encode_levels(p, at, True)
            continue
        else:
            raw = p[at:at + size]
            if not any(raw):
                continue
            value = (_encode_gubun(raw) if typ == _GUBUN
                     else _encode_bytes(raw))
        out += b" " + name.encode() + b"=" + value


def to_text(rec: Record) -> bytes:
    """The lines of one record in the text form, as bytes (texts of the
    records are bytes, not necessarily UTF-8)."""
    head, item, block = _SCHEMA[rec.kind]
    p = rec.payload
    out = bytearray(rec.kind.label.encode())
    _append_fields(head, p, 0, out)
    out += b"\n"
    fixed, item_size, _ = _LAYOUT[rec.kind]
    if item_size:
        for i in range((len(p) - fixed) // item_size):
            out += b"+"
            _append_fields(item, p, fixed + i * item_size, out)
            out += b"\n"
    if block:
        for at in range(0, BLOCK, _BLOCK_CHUNK):
            chunk = p[4 + at:4 + min(BLOCK, at + _BLOCK_CHUNK)]
            if any(chunk):
                out += b"+ at=%d hex=%s\n" % (at, chunk.hex().encode())
    return bytes(out)


def to_text_bytes(recs: Iterable[Record]) -> bytes:
    """A whole text capture of records, as bytes."""
    out = bytearray(TEXT_HEADER.encode())
    for r in recs:
        out += to_text(r)
    return bytes(out)


_INT = re.compile(rb"[ \t\n\v\f\r]*[+-]?[0-9]+")


def _parse_int(s, lo, hi):
    if not _INT.fullmatch(s):
        return None
    v = int(s)
    return v if lo <= v <= hi else None


def _hex(c):
    if 48 <= c <= 57:
        return c - 48
    if 65 <= c <= 70:
        return c - 55
    if 97 <= c <= 102:
        return c - 87
    return -1


def _decode_bytes(s, p, at, n):
    k, i = 0, 0
    out = bytearray(n)
    while i < len(s):
        if k >= n:
            return False
        if s[i] == 0x25:  # '%'
            if i + 2 >= len(s):
                return False
            hi, lo = _hex(s[i + 1]), _hex(s[i + 2])
            if hi < 0 or lo < 0:
                return False
            out[k] = hi * 16 + lo
            i += 2
        else:
            out[k] = s[i]
        k += 1
        i += 1
    p[at:at + n] = out
    return True


def _decode_gubun(s, p, at, n):
    text = GUBUN_NAMES.get(s)
    if text is not None:
        p[at:at + n] = text.ljust(n, b"\0")
        return True
    return _decode_bytes(s, p, at, n)


def _decode_levels(s, p, at, bid):
    pos, i = 0, 0
    while pos < len(s):
        if i >= 10:
            return False
        comma = s.find(b",", pos)
        if comma < 0:
            comma = len(s)
        item = s[pos:comma]
        colon = item.find(b":")
        if colon < 0:
            return False
        price = _parse_int(item[:colon], -2**31, 2**31 - 1)
        qty = _parse_int(item[colon + 1:], -2**31, 2**31 - 1)
        if price is None or qty is None:
            return False
        base = at + 16 * i
        _I32.pack_into(p, base + (4 if bid else 0), price)
        _I32.pack_into(p, base + (12 if bid else 8), qty)
        i += 1
        pos = comma + 1
    return True


def _tokens(line, start):
    """key=value pairs of a line from start; None on a token without a
    key."""
    out = []
    for tok in re.split(rb"[ \t]+", line[start:]):
        if not tok:
            continue
        eq = tok.find(b"=")
        if eq <= 0:
            return None
        out.append((tok[:eq], tok[eq + 1:]))
    return out


def _apply_fields(fields, toks, p, base):
    """Fills p from the tokens; the offending key, or None when all fit."""
    for key, value in toks:
        done = False
        for name, off, typ, size, _ in fields:
            at = base + off
            if typ == _LEVELS:
                if key in (b"ask", b"bid"):
                    if not _decode_levels(value, p, at, key == b"bid"):
                        return key
                    done = True
            elif key == name.encode():
                if typ == _I32T:
                    v = _parse_int(value, -2**31, 2**32 - 1)
                    if v is None:
                        return key
                    struct.pack_into("<I", p, at, v & 0xFFFFFFFF)
                elif typ == _I16T:
                    v = _parse_int(value, -2**15, 2**16 - 1)
                    if v is None:
                        return key
                    struct.pack_into("<H", p, at, v & 0xFFFF)
                else:
                    dec = _decode_gubun if typ == _GUBUN else _decode_bytes
                    if not dec(value, p, at, size):
                        return key
                done = True
            if done:
                break
        if not done:
            return key
    return None


_KIND_BY_LABEL = {k.label.encode(): k for k in Kind}


class _TextReader:
    def __init__(self, data, path):
        self._lines = data.split(b"\n")
        if self._lines and self._lines[-1] == b"":
            self._lines.pop()  # the newline ending the last line
        self._at = 0
        self.line_no = 0
        self._pending = None
        self._path = path

    def fail(self, what):
        return CaptureError(f"line {self.line_no}: {what}",
                            line=self.line_no, path=self._path)

    def next_line(self):
        if self._pending is not None:
            line, self._pending = self._pending, None
            return line
        while self._at < len(self._lines):
            line = self._lines[self._at]
            self._at += 1
            self.line_no += 1
            if line.endswith(b"\r"):
                line = line[:-1]
            stripped = line.lstrip(b" \t")
            if not stripped or stripped[:1] == b"#":
                continue
            return line
        return None

    def records(self):
        header = TEXT_HEADER[:-1].encode()
        line = self.next_line()
        if line is None:
            raise self.fail("empty text capture, no header line")
        if line != header:
            raise self.fail(f'expected "{TEXT_HEADER[:-1]}"')
        while True:
            line = self.next_line()
            if line is None:
                return
            yield self._record(line)

    def _record(self, line):
        if line[:1] == b"+":
            raise self.fail('"+" line without a record before it')
        sp = line.find(b" ")
        name = line if sp < 0 else line[:sp]
        kind = _KIND_BY_LABEL.get(name)
        if kind is None:
            raise self.fail('unknown record kind "%s"' % _show(name))
        head, item, block = _SCHEMA[kind]
        toks = [] if sp < 0 else _tokens(line, sp)
        if toks is None:
            raise self.fail("expected key=value")
        fixed, item_size, count_at = _LAYOUT[kind]
        offset = self.line_no
        p = bytearray(4 if block else fixed)
        bad = _apply_fields(head, toks, p, 0)
        if bad is not None:
            raise self.fail('bad or unknown field "%s"' % _show(bad))
        items = 0
        while True:
            line = self.next_line()
            if line is None:
                break
            if line[:1] != b"+":
                self._pending = line
                break
            toks = _tokens(line, 1)
            if toks is None:
                raise self.fail("expected key=value")
            if item_size:
                at = len(p)
                p += bytes(item_size)
                bad = _apply_fields(item, toks, p, at)
                if bad is not None:
                    raise self.fail('bad or unknown field "%s"' % _show(bad))
                items += 1
            elif block:
                if (len(toks) != 2 or toks[0][0] != b"at" or
                        toks[1][0] != b"hex"):
                    raise self.fail('expected "+ at=OFFSET hex=BYTES"')
                at = _parse_int(toks[0][1], 0, BLOCK)
                hexs = toks[1][1]
                if at is None or len(hexs) % 2 or at + len(hexs) // 2 > BLOCK:
                    raise self.fail("block bytes outside the block")
                if len(p) < 4 + BLOCK:
                    p += bytes(4 + BLOCK - len(p))
                for i in range(0, len(hexs), 2):
                    hi, lo = _hex(hexs[i]), _hex(hexs[i + 1])
                    if hi < 0 or lo < 0:
                        raise self.fail("bad hex digit")
                    p[4 + at + i // 2] = hi * 16 + lo
            else:
                raise self.fail(f'a {kind.label} record has no "+" lines')
        if block and len(p) < 4 + BLOCK:
            p += bytes(4 + BLOCK - len(p))
        if item_size:
            _I32.pack_into(p, count_at, items)
        rec = Record.__new__(Record)
        rec.kind, rec.payload, rec.offset = kind, bytes(p), offset
        return rec


def _show(b):
    return b.decode("utf-8", "backslashreplace")


def text_records(source: Any) -> Iterator[Record]:
    """Iterates over the records of a text capture: a path, the bytes of
    a text capture, or a file object. Raises CaptureError naming the line
    of a fault."""
    path = None
    if isinstance(source, (str, os.PathLike)):
        path = source
        f, _ = _open(source, "rb")
        with f:
            data = f.read()
    elif isinstance(source, (bytes, bytearray, memoryview)):
        data = bytes(source)
    else:
        data = source.read()
        if isinstance(data, str):
            data = data.encode("utf-8")
    return _TextReader(data, path).records()


def read_text(source: Any) -> List[Record]:
    """Every record of a text capture as a list (CaptureError at a fault)."""
    return list(text_records(source))


def write_text(target: Any, recs: Iterable[Record]) -> None:
    """Writes records as a text capture to a path or a binary file."""
    data = to_text_bytes(recs)
    f, owned = _open(target, "wb")
    try:
        f.write(data)
    finally:
        if owned:
            f.close()
