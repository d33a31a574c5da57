"""The engine of this process, with a Python method for every export.

libsha.so builds exactly one engine when it is loaded, and every export
acts on that one engine: there is no engine handle in the C interface.
``Engine()`` therefore always gives the same object in one process, also
after ``importlib.reload`` of this module (what a notebook's autoreload
does), and two replays in one process share it (``Engine.reset`` empties
it between them). To run engines side by side, run processes:
``sha.batch`` does.

The C interface wants calls from one thread at a time; every method here
holds the engine's lock, so threads may share the object safely (they
still take turns).

Methods check what the library is known to refuse and raise RefusedError
instead of calling; a -1 that the library returns for a refused argument
raises it too. Results that mean "nothing found" are None, False or an
empty list. No method hands the library a pointer it did not give out
during the same call, so no argument can crash the interpreter.

Integers are taken through ``operator.index`` (numpy's too) and checked
against their C width; accounts are text (see ``sha.checks``).
"""

from __future__ import annotations

import ctypes
import functools
import html
import os
import threading
from ctypes import byref
from typing import Any, Callable, Iterable, List, Optional, Sequence, Union

from . import book as B
from . import structs as R
from .checks import account_arg, account_text, choice, int32, record
from .errors import (EngineError, MissingExportError, RefusedError,
                     ShaTypeError, ShaValueError)
from .library import Library
from .version import LibraryVersion, read_version

# What survives a reload of this module: the module's dictionary is kept
# by importlib.reload, so the one engine of the process is found again and
# its bookkeeping with it.
_PROCESS = globals().get("_PROCESS") or {"engine": None,
                                         "lock": threading.Lock()}

Block = Union[R._sha_data, bytes, bytearray, memoryview]


def _code(code: Any) -> int:
    """A code for an export that refuses codes of 10,000,000 or less."""
    code = int32("code", code)
    if code <= R.CODE_FLOOR:
        raise RefusedError(f"code {code} is refused: instrument codes are "
                           f"above {R.CODE_FLOOR:,}")
    return code


def _copy(ptr, cls):
    """A copy of the record a returned pointer names, or None for null."""
    if not ptr:
        return None
    out = cls()
    ctypes.memmove(byref(out), ptr, ctypes.sizeof(cls))
    return out


def _locked(method: Callable) -> Callable:
    @functools.wraps(method)
    def run(self, *args, **kwargs):
        with self._lock:
            return method(self, *args, **kwargs)
    return run


def _pointee(arg):
    """The record behind a pointer argument of a raw call: byref(x), a
    ctypes pointer or the record itself; None for a null pointer."""
    if arg is None:
        return None
    obj = getattr(arg, "_obj", None)  # what byref() refers to
    if obj is not None:
        return obj
    if isinstance(arg, ctypes._Pointer):
        return arg.contents if arg else None
    return arg


class RawFunctions:
    """The raw exports (``Engine.fn.sha_...``), as the library has them.

    The ones that create something the engine keeps (modules,
    registrations, flow watches, own orders) are wrapped to note what they
    made, so that ``Engine.reset`` removes it even when it went in through
    a raw call; every other one is the ctypes function itself."""

    def __init__(self, engine: "Engine", fn):
        self._raw = fn
        note = engine.note

        def created(name, after):
            f = getattr(fn, name)
            if not f:
                return

            def call(*args):
                r = f(*args)
                after(r, *args)
                return r
            call.__name__ = name
            call.__doc__ = f"{name} (what it creates is noted for reset)"
            setattr(self, name, call)

        def code_if_ok(r, code, *_):
            if r == 1:
                note(code=code)
        created("sha_create", code_if_ok)
        created("sha_create_dummy", code_if_ok)
        created("sha_create_by_handle",
                lambda r, code, handle: r == 1 and note(code=code,
                                                        handle=handle))
        created("sha_io_create",
                lambda r, code, flt, handle: r == 1 and note(
                    watch=(code, max(flt, 1), handle)))

        def account_of_event(_r, event):
            e = _pointee(event)
            if e is not None:
                note(account=bytes(e.account))
        for name in ("sha_set_real", "sha_set_order", "sha_set_jubsu"):
            created(name, account_of_event)

        def account_of_list(_r, account, *_):
            if account is not None:
                note(account=bytes(getattr(account, "value", account)))
        created("sha_set_miche", account_of_list)

    def __getattr__(self, name):
        return getattr(self._raw, name)


class Engine:
    """The one engine of this process (see the module's text).

    Engine(library=None) loads libsha.so on first use: from ``library``,
    else $SHA_LIBRARY, else the checkout's build/default/libsha.so when
    imported from a checkout, else libsha.so.1 from the loader's path.
    Later calls return the same engine; naming another library then raises
    EngineError.

    As a context manager the engine is emptied (``close``) when the block
    ends, so a notebook cell or a script leaves no state behind.
    """

    def __new__(cls, library: Optional[str] = None) -> "Engine":
        with _PROCESS["lock"]:
            inst = _PROCESS["engine"]
            if inst is None:
                inst = super().__new__(cls)
                inst._setup(library)
                _PROCESS["engine"] = inst
            elif library is not None and not _same_file(library,
                                                        inst.lib.path):
                raise EngineError(
                    f"this process's engine is already loaded from "
                    f"{inst.lib.path}; the library holds one engine per "
                    f"process, so {library} needs a process of its own")
            # After a reload the engine takes on the newest class, so its
            # methods are the reloaded ones and isinstance() holds.
            newest = _PROCESS.get("class", cls)
            if type(inst) is not newest:
                inst.__class__ = newest
            return inst

    def __init__(self, library: Optional[str] = None):
        pass

    def _setup(self, library):
        self.lib = Library(library)
        self._lock = threading.RLock()
        # What went in through this process, so that reset() can remove
        # it all.
        self._codes = set()
        self._handles = set()
        self._accounts = set()
        self._watches = set()
        self._handle_buf = (ctypes.c_int * R.HANDLE_LIST_MAX)()
        self._generation = 0
        self.fn = RawFunctions(self, self.lib.fn)

    @property
    def path(self) -> str:
        """The file the library was loaded from."""
        return self.lib.path

    @property
    def lock(self) -> threading.RLock:
        """The engine's lock (reentrant): hold it across several calls
        that must not interleave with another thread's."""
        return self._lock

    @property
    def generation(self) -> int:
        """Counts the times the engine was emptied or a replay began: a
        Replay remembers the generation it left, and so knows when the
        engine has moved on."""
        return self._generation

    def moved_on(self) -> int:
        """Marks the start of something that replaces the engine's state
        (a reset, a replay); the new generation."""
        self._generation += 1
        return self._generation

    def library_version(self) -> LibraryVersion:
        """The loaded library's version and capture format version, read
        from its sha_version export. Raises MissingExportError, saying so,
        for a library older than that export."""
        return read_version(self.lib)

    def __repr__(self) -> str:
        try:
            v = f" {self.library_version()}"
        except MissingExportError:
            v = " (no version export)"
        with self._lock:
            modules = sum(1 for c in self._codes
                          if self.lib.fn.sha_is_exist(c) == 1)
            orders = self.lib.fn.sha_count_miche()
        return (f"<sha.Engine {self.path}{v}: {modules} modules, "
                f"{orders} open orders>")

    def _repr_html_(self) -> str:
        return f"<code>{html.escape(repr(self))}</code>"

    def __enter__(self) -> "Engine":
        return self

    def __exit__(self, *exc) -> None:
        self.close()

    def close(self) -> None:
        """Empties the engine (reset). The library itself stays loaded:
        a process cannot safely unload it, and its one engine serves the
        next user of the process."""
        self.reset()

    # ---- Whole-engine ----------------------------------------------------

    def note(self, code: Optional[int] = None, handle: Optional[int] = None,
             account: Optional[bytes] = None,
             watch: Optional[tuple] = None) -> None:
        """Remembers what a call made outside the methods created, so that
        reset() removes it. The raw functions of ``fn`` note by
        themselves; a caller of ``lib.fn`` notes here."""
        if code is not None:
            self._codes.add(code)
        if handle is not None:
            self._handles.add(handle)
        if account is not None:
            self._accounts.add(bytes(account[:R.ACCOUNT_LEN]).ljust(
                R.ACCOUNT_LEN, b"\0"))
        if watch is not None:
            self._watches.add(watch)

    @_locked
    def reset(self) -> None:
        """Removes every module, registration, flow watch and open order
        that went in through this process (methods, raw functions, play
        and replay), and checks that nothing is left: raises EngineError
        otherwise.

        Two things of a process outlive a reset, as they outlive any
        removal: the flag of sha_check_miche (set once an open-order list
        was loaded), and the link identifiers already issued, which are
        never issued again (a later entry's link field differs; what it
        resolves to does not).

        The queue estimate learns per process from what it sees (its laws
        of where cancellations strike); a reset switches it off and on
        again, so that it forgets them and a replay after a reset scores
        as in a fresh process."""
        self.moved_on()
        fn = self.lib.fn
        for code, flt, handle in sorted(self._watches):
            fn.sha_io_delete(code, flt, handle)
        for handle in sorted(self._handles):
            fn.sha_delete_all_by_handle(handle)
        for code in sorted(self._codes):
            fn.sha_delete(code)
        for account in sorted(self._accounts):
            fn.sha_clear_miche(account + b"\0")
        left = [c for c in self._codes if fn.sha_is_exist(c)]
        self._watches.clear()
        self._handles.clear()
        self._codes.clear()
        self._accounts.clear()
        if self.has_queue_estimate and fn.sha_set_queue_estimate(0) == 1:
            fn.sha_set_queue_estimate(1)
        orders = fn.sha_count_miche()
        if left or orders:
            raise EngineError(
                f"reset left {len(left)} modules and {orders} open orders "
                "(made through lib.fn without Engine.note, which reset "
                "cannot see)")

    def play(self, capture: Any, every: Optional[int] = None,
             callback: Optional[Callable] = None) -> Any:
        """Feeds a capture (a path, capture bytes or Records) to the
        engine as it stands, calling callback(engine, packets) after every
        `every` packets; returns the Replay. sha.replay does the same from
        an emptied engine and scores against a ground truth."""
        from .replay import replay
        return replay(capture, engine=self, every=every, callback=callback,
                      reset=False)

    # ---- Module registry -------------------------------------------------

    @_locked
    def exists(self, code: int) -> bool:
        """Whether the module of code exists."""
        return self.lib.fn.sha_is_exist(int32("code", code)) == 1

    @_locked
    def create(self, code: int, block: Optional[Block] = None) -> bool:
        """Creates the module of code, loading a saved block (an _sha_data
        or its 181,552 bytes) if given. False for an existing module, no
        memory or a block the library could not have produced."""
        code = _code(code)
        blk = None if block is None else _block(block)
        ok = self.lib.fn.sha_create(code, blk) == 1
        if ok:
            self._codes.add(code)
        return ok

    @_locked
    def create_by_handle(self, code: int, handle: int) -> bool:
        """Registers (code, handle), creating the module if needed. True
        also for a pair already registered; False when no module could be
        made or the registry is full."""
        code, handle = _code(code), int32("handle", handle)
        r = self.lib.fn.sha_create_by_handle(code, handle)
        if r == -1:
            raise RefusedError(f"code {code} refused")
        if r == 1:
            self._codes.add(code)
            self._handles.add(handle)
        return r == 1

    @_locked
    def delete(self, code: int) -> bool:
        """Removes the module (its registrations stay). False when there
        was none."""
        return self.lib.fn.sha_delete(_code(code)) == 1

    @_locked
    def delete_by_handle(self, code: int, handle: int) -> int:
        """0 if the pair was not registered, 1 if another handle still
        holds the code, 2 if the module went with it."""
        r = self.lib.fn.sha_delete_by_handle(_code(code),
                                             int32("handle", handle))
        if r == -1:
            raise RefusedError(f"code {code} refused")
        return r

    @_locked
    def delete_all_by_handle(self, handle: int) -> int:
        """Removes every pair of handle; how many."""
        return self.lib.fn.sha_delete_all_by_handle(int32("handle", handle))

    @_locked
    def handles(self, code: int) -> List[int]:
        """The handles registered for code, in registration order."""
        n = self.lib.fn.sha_get_handle_list(int32("code", code),
                                            self._handle_buf)
        return list(self._handle_buf[:max(0, min(n, R.HANDLE_LIST_MAX))])

    @_locked
    def exists_by_handle(self, code: int, handle: int) -> bool:
        """Whether (code, handle) is registered."""
        return self.lib.fn.sha_is_exist_by_handle(
            int32("code", code), int32("handle", handle)) == 1

    @_locked
    def create_dummy(self, code: int) -> bool:
        """Creates an empty module (an existing one counts as success)."""
        code = int32("code", code)
        ok = self.lib.fn.sha_create_dummy(code) == 1
        if ok:
            self._codes.add(code)
        return ok

    @_locked
    def set_block(self, code: int, block: Block) -> None:
        """Loads a saved block into the module; nothing happens for a
        missing module or a block the library could not have produced."""
        self.lib.fn.sha_set(int32("code", code), _block(block))

    @_locked
    def block(self, code: int) -> Optional[R._sha_data]:
        """A copy of the module's snapshot block, or None."""
        return _copy(self.lib.fn.sha_get(int32("code", code)), R._sha_data)

    @_locked
    def book(self, code: int) -> Optional[B.Book]:
        """The module's book (a Book), or None when there is no module."""
        code = int32("code", code)
        ptr = self.lib.fn.sha_get(code)
        if not ptr:
            return None
        raw = ctypes.string_at(ptr, ctypes.sizeof(R._sha_data))
        blk = R._sha_data.from_buffer_copy(raw)
        levels = []
        for slot in range(R.LEVELS):
            lv = B.level_from_bytes(raw, B.INDEX_AT + slot * B.INDEX_SIZE,
                                    slot, self._resolver())
            if lv is not None:
                levels.append(lv)
        levels.sort(key=lambda lv: -lv.price)
        quote = [(h.medo_price, h.medo_qty, h.mesu_price, h.mesu_qty)
                 for h in blk.last.hoga]
        return B.Book(code=code, time=blk.last.time, price=blk.last.price,
                      vol=blk.last.vol, levels=levels, quote=quote)

    def _resolver(self):
        entry = R._sha_detail()

        def resolve(link):
            entry.miche = link
            m = self.lib.fn.sha_get_linked_miche(byref(entry))
            return m.contents.ord_no if m else -1
        return resolve

    # ---- Code conversion and diagnostics ---------------------------------

    @_locked
    def code_conv(self, text: Union[str, bytes], kind: Union[str, bytes]
                  ) -> int:
        """The instrument code of a textual exchange code of kind '1',
        '2', '4' or '5'."""
        if isinstance(text, str):
            text = text.encode("ascii")
        if isinstance(kind, str):
            kind = kind.encode("ascii")
        if not isinstance(text, bytes) or not isinstance(kind, bytes) or \
                len(kind) != 1:
            raise ShaTypeError("code_conv(text, kind): text str or bytes, "
                               "kind one character")
        r = self.lib.fn.sha_code_conv(text + b"\0", kind)
        if r == -1:
            raise RefusedError(f"code text {text!r} of kind {kind!r} refused")
        return r

    @_locked
    def code_conv_strict(self, text: Union[str, bytes],
                         kind: Union[str, bytes]) -> int:
        """Like code_conv, reading only len(text) bytes and refusing a text
        that is not a well-formed code of its kind (RefusedError).
        MissingExportError for a library without sha_code_conv_strict."""
        if isinstance(text, str):
            text = text.encode("ascii")
        if isinstance(kind, str):
            kind = kind.encode("ascii")
        if not isinstance(text, bytes) or not isinstance(kind, bytes) or \
                len(kind) != 1:
            raise ShaTypeError("code_conv_strict(text, kind): text str or "
                               "bytes, kind one character")
        f = self.lib.fn.sha_code_conv_strict
        if not f:
            raise MissingExportError("sha_code_conv_strict", self.path,
                                     "a library older than the strict "
                                     "conversion")
        r = f(text, len(text), kind)
        if r == -1:
            raise RefusedError(f"code text {text!r} of kind {kind!r} is not "
                               "a well-formed code")
        return r

    @_locked
    def set_debug(self, code: int, flag: bool) -> None:
        """Switches the engine's log and the module's log of code."""
        self.lib.fn.sha_set_debug(int32("code", code), int(bool(flag)))

    @_locked
    def set_logging(self, code: int, filter: int, handle: int,
                    flag: bool = True) -> None:
        """With flag, writes the state dump "./<code>.txt" (in the current
        directory) of the module and of its watch (filter, handle)."""
        self.lib.fn.sha_set_logging(int32("code", code),
                                    int32("filter", filter),
                                    int32("handle", handle), int(bool(flag)))

    # ---- Market data -----------------------------------------------------

    @_locked
    def set_hoga(self, packet: R._sha_hoga_packet) -> None:
        """Analyses a stock quote; writes its time into packet.hoga_time."""
        self.lib.fn.sha_set_hoga(record(packet, R._sha_hoga_packet,
                                        "packet"))

    @_locked
    def set_sise(self, packet: R._sha_sise_packet) -> None:
        """Analyses a stock trade."""
        self.lib.fn.sha_set_sise(record(packet, R._sha_sise_packet,
                                        "packet"))

    @_locked
    def set_fo_hoga(self, packet: R._sha_fo_hoga_packet) -> None:
        """Analyses a futures or options quote."""
        self.lib.fn.sha_set_fo_hoga(
            record(packet, R._sha_fo_hoga_packet, "packet"))

    @_locked
    def set_fo_sise(self, packet: R._sha_fo_hoga_packet) -> None:
        """Analyses a futures or options trade."""
        self.lib.fn.sha_set_fo_sise(
            record(packet, R._sha_fo_hoga_packet, "packet"))

    @_locked
    def level(self, code: int, price: int) -> Optional[B.Level]:
        """The level of price in the module's table (a Level), or None."""
        ptr = self.lib.fn.sha_get_price(int32("code", code),
                                        int32("price", price))
        return self._level(ptr)

    def _level(self, ptr):
        if not ptr:
            return None
        raw = ctypes.string_at(ptr, B.INDEX_SIZE)
        return B.level_from_bytes(raw, 0, -1, self._resolver())

    # ---- Own orders ------------------------------------------------------

    def _event(self, fn, event):
        record(event, R.SHA_REAL_INFO, "event")
        self._accounts.add(bytes(event.account).ljust(R.ACCOUNT_LEN, b"\0"))
        fn(event)

    @_locked
    def set_real(self, event: R.SHA_REAL_INFO) -> None:
        """An order event from the host: acceptance, execution,
        confirmation or rejection (see sha.order_event)."""
        self._event(self.lib.fn.sha_set_real, event)

    @_locked
    def set_order(self, event: R.SHA_REAL_INFO) -> None:
        """An order as the host sends it (before the exchange accepts)."""
        self._event(self.lib.fn.sha_set_order, event)

    @_locked
    def set_jubsu(self, event: R.SHA_REAL_INFO) -> None:
        """An acceptance through the acceptance export."""
        self._event(self.lib.fn.sha_set_jubsu, event)

    @_locked
    def set_miche(self, account: Union[str, bytes],
                  orders: Iterable[R.SHA_MICHE_INFO]) -> None:
        """Replaces the account's open orders by copies of orders (a list
        of SHA_MICHE_INFO, see sha.open_order). More orders than the
        registry holds (64,000) are refused: the library would keep the
        first ones only."""
        acc = account_arg(account)
        orders = list(orders)
        if len(orders) > R.MICHE_LIST_MAX:
            raise RefusedError(
                f"{len(orders):,} open orders: the registry holds at most "
                f"{R.MICHE_LIST_MAX:,}, and the rest would be dropped")
        for o in orders:
            record(o, R.SHA_MICHE_INFO, "an open order")
        arr = (R.SHA_MICHE_INFO * max(1, len(orders)))(*orders)
        self._accounts.add(acc[:R.ACCOUNT_LEN])
        self.lib.fn.sha_set_miche(acc, len(orders), arr)

    @_locked
    def miche(self, account: Union[str, bytes], ord_no: int
              ) -> Optional[R.SHA_MICHE_INFO]:
        """A copy of the registered order record, or None."""
        return _copy(self.lib.fn.sha_get_miche(account_arg(account),
                                               int32("ord_no", ord_no)),
                     R.SHA_MICHE_INFO)

    @_locked
    def miche_account(self, account: Union[str, bytes]
                      ) -> List[R.SHA_MICHE_INFO]:
        """Copies of the account's order records (at most 300)."""
        out = (ctypes.POINTER(R.SHA_MICHE_INFO) * R.MICHE_ACCOUNT_MAX)()
        n = self.lib.fn.sha_get_miche_account(account_arg(account), out)
        return [_copy(out[i], R.SHA_MICHE_INFO)
                for i in range(max(0, min(n, R.MICHE_ACCOUNT_MAX)))
                if out[i]]

    @_locked
    def clear_miche(self, account: Union[str, bytes]) -> None:
        """Removes the account's open orders."""
        self.lib.fn.sha_clear_miche(account_arg(account))

    @_locked
    def count_miche(self) -> int:
        """How many open orders the registry holds, of every account."""
        return self.lib.fn.sha_count_miche()

    @_locked
    def check_miche(self) -> bool:
        """True once a non-empty open-order list has been loaded."""
        return self.lib.fn.sha_check_miche() == 1

    @_locked
    def remain_order_vol(self, account: Union[str, bytes], ord_no: int,
                         price: Optional[int] = None) -> Optional[B.Remain]:
        """What stands ahead of the order at price (its own price when not
        given) in its instrument's table: a Remain, or None when the order
        or the level is missing."""
        acc = account_arg(account)
        order = self.lib.fn.sha_get_miche(acc, int32("ord_no", ord_no))
        if not order:
            return None
        m = order.contents
        level = self.lib.fn.sha_get_price(
            m.code, m.price if price is None else int32("price", price))
        if not level:
            return None
        out = R.SHA_REMAIN_ORDER_VOL()
        self.lib.fn.sha_get_remain_order_vol(level, order, byref(out))
        return B.Remain(out.price, out.remain_vol, out.remain_cnt)

    @_locked
    def remain_order_vol_array(self, account: Union[str, bytes], code: int
                               ) -> Optional[List[B.Remain]]:
        """20 Remain records: asks from the tenth best down to the best,
        then bids from the best; None when there is no module."""
        out = (R.SHA_REMAIN_ORDER_VOL * R.REMAIN_ARRAY)()
        n = self.lib.fn.sha_get_remain_order_vol_array(
            account_arg(account), int32("code", code), out)
        if n == 0:
            return None
        return [B.Remain(r.price, r.remain_vol, r.remain_cnt) for r in out]

    @_locked
    def remain_order_vol_by_orderno(self, account: Union[str, bytes],
                                    ord_no: int) -> Optional[B.Remain]:
        """What stands ahead of the order (a Remain), or None when it has
        no position."""
        out = R.SHA_REMAIN_ORDER_VOL()
        r = self.lib.fn.sha_get_remain_order_vol_by_orderno(
            account_arg(account), int32("ord_no", ord_no), byref(out))
        return B.Remain(out.price, out.remain_vol, out.remain_cnt) \
            if r == 1 else None

    @_locked
    def price_by_orderno(self, account: Union[str, bytes], ord_no: int
                         ) -> Optional[B.Level]:
        """The Level of the order's price, or None."""
        return self._level(self.lib.fn.sha_get_price_by_orderno(
            account_arg(account), int32("ord_no", ord_no)))

    @_locked
    def detail_by_orderno(self, account: Union[str, bytes], ord_no: int
                          ) -> Optional[B.Entry]:
        """Entry 0 (the newest) of the order's level, or None."""
        d = _copy(self.lib.fn.sha_get_detail_by_orderno(
            account_arg(account), int32("ord_no", ord_no)), R._sha_detail)
        if d is None:
            return None
        return B.Entry(qty=d.qty, time=d.time,
                       own=self._resolver()(d.miche) if d.miche else None,
                       link=d.miche)

    @_locked
    def prv_chegyul_detail(self, code: int, min_qty: int, side: str
                           ) -> List[B.Entry]:
        """The entries of at least min_qty of the best level of side ("ask"
        or "bid") as of the last trade, head of the queue last."""
        out = (R._sha_detail * R.DETAILS)()
        n = self.lib.fn.sha_get_prv_chegyul_detail(
            _code(code), int32("min_qty", min_qty), _side(side), out)
        return [B.Entry(qty=out[i].qty, time=out[i].time, link=out[i].miche)
                for i in range(max(0, min(n, R.DETAILS)))]

    @_locked
    def trace(self, account: Union[str, bytes], ord_no: int
              ) -> Optional[R.SHA_TRACE_INFO]:
        """A copy of the order's tracking record (SHA_TRACE_INFO), or
        None."""
        order = self.lib.fn.sha_get_miche(account_arg(account),
                                          int32("ord_no", ord_no))
        if not order:
            return None
        return _copy(self.lib.fn.sha_get_trace_info(order), R.SHA_TRACE_INFO)

    @_locked
    def linked_order(self, entry: Union[B.Entry, R._sha_detail]
                     ) -> Optional[R.SHA_MICHE_INFO]:
        """A copy of the live order linked at a queue entry (an Entry or an
        _sha_detail), or None."""
        d = R._sha_detail()
        d.miche = entry.link if isinstance(entry, B.Entry) else \
            record(entry, R._sha_detail, "entry").miche
        return _copy(self.lib.fn.sha_get_linked_miche(byref(d)),
                     R.SHA_MICHE_INFO)

    @_locked
    def own_orders(self, account: Optional[Union[str, bytes]] = None,
                   code: Optional[int] = None) -> List[B.OwnOrder]:
        """The open orders of an account (of every account that went in
        through this process when None), of one instrument if code is
        given, each with what stands ahead of it: a list of OwnOrder."""
        accounts = [account_arg(account)[:R.ACCOUNT_LEN]] \
            if account is not None else sorted(self._accounts)
        code = None if code is None else int32("code", code)
        out = []
        buf = (ctypes.POINTER(R.SHA_MICHE_INFO) * R.MICHE_ACCOUNT_MAX)()
        for acc in accounts:
            acc12 = acc + b"\0"
            n = self.lib.fn.sha_get_miche_account(acc12, buf)
            for i in range(max(0, min(n, R.MICHE_ACCOUNT_MAX))):
                if not buf[i]:
                    continue
                m = buf[i].contents
                if code is not None and m.code != code:
                    continue
                out.append(self._own(acc12, buf[i], m))
        return out

    def own_orders_frame(self, account: Optional[Union[str, bytes]] = None,
                         code: Optional[int] = None, date: Any = None
                         ) -> Any:
        """own_orders() as a pandas DataFrame, one row per order, with the
        queue estimate's columns where the library has one; with date (the
        session's day), seq_time also as a datetime column seq_datetime."""
        from .frames import own_orders_frame
        return own_orders_frame(self.own_orders(account, code), date)

    @_locked
    def own_order(self, account: Union[str, bytes], ord_no: int
                  ) -> Optional[B.OwnOrder]:
        """One open order (an OwnOrder), or None."""
        acc12 = account_arg(account)
        ptr = self.lib.fn.sha_get_miche(acc12, int32("ord_no", ord_no))
        return self._own(acc12, ptr, ptr.contents) if ptr else None

    def _own(self, acc12, ptr, m):
        fn = self.lib.fn
        t = fn.sha_get_trace_info(ptr)
        pos = B.POSITIONS.get(t.contents.pos_kind, "?") if t else "?"
        seq = t.contents.seq_time if t else 0
        out = R.SHA_REMAIN_ORDER_VOL()
        ahead = cnt = None
        if fn.sha_get_remain_order_vol_by_orderno(
                acc12, m.ord_no, byref(out)) == 1 and out.remain_vol >= 0:
            ahead, cnt = out.remain_vol, out.remain_cnt
        est = self._estimate(acc12, m.ord_no) \
            if self.has_queue_estimate else None
        return B.OwnOrder(
            account=account_text(acc12), ord_no=m.ord_no, code=m.code,
            side=B.ASK if m.buy_sell_tp[:1] == b"1" else B.BID,
            price=m.price, order_qty=m.order_qty, remaining=m.che_remn_qty,
            position=pos, seq_time=seq, qty_ahead=ahead, orders_ahead=cnt,
            estimate=est)

    # ---- The queue estimate (an addition beyond the host interface) -------

    @property
    def has_queue_estimate(self) -> bool:
        """Whether the loaded library exports sha_get_queue_estimate."""
        return self.lib.has("sha_get_queue_estimate")

    @_locked
    def queue_estimate(self, account: Union[str, bytes], ord_no: int
                       ) -> Optional[B.QueueEstimate]:
        """The engine's own estimate of what stands ahead of an order (a
        QueueEstimate), or None while the order is not located. Raises
        MissingExportError where the library does not export
        sha_get_queue_estimate."""
        if not self.has_queue_estimate:
            raise MissingExportError("sha_get_queue_estimate", self.path)
        return self._estimate(account_arg(account), int32("ord_no", ord_no))

    def _estimate(self, acc12, ord_no):
        out = R.SHA_QUEUE_ESTIMATE()
        out.size = ctypes.sizeof(out)
        r = self.lib.fn.sha_get_queue_estimate(acc12, ord_no, byref(out))
        if r != 1:
            return None
        return B.estimate_from(out)

    @_locked
    def set_queue_estimate(self, on: bool) -> bool:
        """Switches the engine's queue estimate on or off; whether it was
        on before."""
        return self.lib.fn.sha_set_queue_estimate(1 if on else 0) == 1

    # ---- Flow watches ----------------------------------------------------

    @_locked
    def io_create(self, code: int, filter: int, handle: int) -> bool:
        """Opens the flow watch (code, filter, handle). False for no
        module or no memory."""
        code, filter, handle = (_code(code), int32("filter", filter),
                                int32("handle", handle))
        r = self.lib.fn.sha_io_create(code, filter, handle)
        if r == 1:
            self._watches.add((code, max(filter, 1), handle))
        return r == 1

    @_locked
    def io_delete(self, code: int, filter: int, handle: int) -> None:
        """Closes the flow watch (code, filter, handle)."""
        code, filter, handle = (_code(code), int32("filter", filter),
                                int32("handle", handle))
        self.lib.fn.sha_io_delete(code, filter, handle)
        self._watches.discard((code, max(filter, 1), handle))

    def _watch_args(self, code, filter, handle):
        return (int32("code", code), int32("filter", filter),
                int32("handle", handle))

    @_locked
    def io_get(self, code: int, filter: int, handle: int
               ) -> Optional[R.SHA_IO]:
        """A copy of the whole watch (SHA_IO), or None."""
        return _copy(self.lib.fn.sha_io_get(
            *self._watch_args(code, filter, handle)), R.SHA_IO)

    @_locked
    def io_price(self, code: int, filter: int, handle: int, price: int
                 ) -> Optional[List[R.SHA_IO_FLOW]]:
        """The watch's flows at price: a list of SHA_IO_FLOW copies, newest
        first, or None when the watch holds no such price."""
        rec = _copy(self.lib.fn.sha_io_get_price(
            *self._watch_args(code, filter, handle), int32("price", price)),
            R.SHA_IO_PRICE)
        if rec is None:
            return None
        return list(rec.flow[:max(0, min(rec.flow_cnt, R.IO_FLOWS))])

    def _io_list(self, fn, cls, code, filter, handle):
        rec = _copy(fn(*self._watch_args(code, filter, handle)), cls)
        if rec is None:
            return None
        return list(rec.io_item[:max(0, min(rec.item_cnt, R.IO_ITEMS))])

    @_locked
    def io_new(self, code: int, filter: int, handle: int
               ) -> Optional[List[R.SHA_IO_ITEM]]:
        """Large new orders, newest first (SHA_IO_ITEM copies), or None
        when there is no watch."""
        return self._io_list(self.lib.fn.sha_io_get_new, R.SHA_IO_LIST, code,
                             filter, handle)

    @_locked
    def io_cancel(self, code: int, filter: int, handle: int
                  ) -> Optional[List[R.SHA_IO_ITEM]]:
        """Large cancellations, newest first, or None."""
        return self._io_list(self.lib.fn.sha_io_get_cancel, R.SHA_IO_LIST,
                             code, filter, handle)

    @_locked
    def io_jj(self, code: int, filter: int, handle: int
              ) -> Optional[List[R.SHA_IO_JJ_ITEM]]:
        """Large amendments, newest first (SHA_IO_JJ_ITEM copies), or
        None."""
        return self._io_list(self.lib.fn.sha_io_get_jj, R.SHA_IO_JJ_LIST,
                             code, filter, handle)

    def flows_frame(self, code: int, filter: int, handle: int,
                    date: Any = None) -> Any:
        """The watch's large new orders, cancellations and amendments as
        one pandas DataFrame, newest first within each kind (kind "new",
        "cancel", "amend"); None when there is no watch. With date (the
        session's day) the times also as a datetime column ``datetime``."""
        from .frames import flows_frame
        with self._lock:
            new = self.io_new(code, filter, handle)
            if new is None:
                return None
            return flows_frame(code, new, self.io_cancel(code, filter, handle),
                               self.io_jj(code, filter, handle), date)

    def _io_power(self, fn, code, filter, handle, min_qty, level_cnt):
        rec = R.SHA_IO_POWER(min_qty=int32("min_qty", min_qty),
                             level_cnt=int32("level_cnt", level_cnt))
        r = fn(_code(code), int32("filter", filter),
               int32("handle", handle), byref(rec))
        return None if r == -1 else B.FlowPower(rec.medo_sum, rec.mesu_sum,
                                                rec.ratio)

    @_locked
    def io_power(self, code: int, filter: int, handle: int, min_qty: int,
                 level_cnt: int = 10) -> Optional[B.FlowPower]:
        """Sums of the watch's large flows per side (FlowPower), or None
        when nothing counted. All zero when no watch is registered."""
        return self._io_power(self.lib.fn.sha_io_get_power, code, filter,
                              handle, min_qty, level_cnt)

    def _flow_ratio(self, fn, code, filter, level_cnt, handle):
        r = fn(_code(code), int32("filter", filter),
               int32("level_cnt", level_cnt), int32("handle", handle))
        return None if r == -1 else r

    @_locked
    def io_power_ratio(self, code: int, filter: int, level_cnt: int,
                       handle: int) -> Optional[int]:
        """Bid share of the large flows, 0..100, or None."""
        return self._flow_ratio(self.lib.fn.sha_get_io_power_ratio, code,
                                filter, level_cnt, handle)

    @_locked
    def io_set(self, code: int, filter: int, events: Iterable[R.SHA_EVENT]
               ) -> None:
        """Replays events (SHA_EVENT, see sha.flow_event) into the watch of
        exactly filter."""
        events = list(events)
        for e in events:
            record(e, R.SHA_EVENT, "an event")
        arr = (R.SHA_EVENT * max(1, len(events)))(*events)
        self.lib.fn.sha_io_set(_code(code), int32("filter", filter),
                               len(events), arr)

    @_locked
    def ch_power(self, code: int, filter: int, handle: int, min_qty: int,
                 level_cnt: int = 10) -> Optional[B.FlowPower]:
        """Like io_power over executions only; ratio is the buyer share."""
        return self._io_power(self.lib.fn.sha_ch_get_power, code, filter,
                              handle, min_qty, level_cnt)

    @_locked
    def ch_power_ratio(self, code: int, filter: int, level_cnt: int,
                       handle: int) -> Optional[int]:
        """Buyer share of the large executions, 0..100, or None."""
        return self._flow_ratio(self.lib.fn.sha_get_ch_power_ratio, code,
                                filter, level_cnt, handle)

    # ---- Power -----------------------------------------------------------

    @_locked
    def power_range(self, code: int, filter: int, count: int = 10
                    ) -> Optional[B.Power]:
        """Large-order power over count prices a side (a Power), or None
        when no entry qualified or there is no module."""
        out = R.SHA_POWER()
        r = self.lib.fn.sha_get_power_range(int32("code", code),
                                            int32("filter", filter),
                                            int32("count", count), byref(out))
        return B.power_from(out) if r == 1 else None

    @_locked
    def power(self, code: int, filter: int) -> Optional[B.Power]:
        """power_range over ten prices a side."""
        out = R.SHA_POWER()
        r = self.lib.fn.sha_get_power(int32("code", code),
                                      int32("filter", filter), byref(out))
        return B.power_from(out) if r == 1 else None

    @_locked
    def power_ratio(self, code: int, filter: int) -> Optional[int]:
        """Bid share of the power, 0..100, or None."""
        r = self.lib.fn.sha_get_power_ratio(_code(code),
                                            int32("filter", filter))
        return None if r == -1 else r

    @_locked
    def power_range_ratio(self, code: int, filter: int, count: int
                          ) -> Optional[int]:
        """Bid share of the power over count prices a side, or None."""
        r = self.lib.fn.sha_get_power_range_ratio(
            _code(code), int32("filter", filter), int32("count", count))
        return None if r == -1 else r

    @_locked
    def power_percent(self, code: int, filter: int, count: int = 10
                      ) -> Optional[B.Power]:
        """Each visible price's power with its percent of the largest
        one (a Power whose side totals stay empty), or None when there is
        no module."""
        code = _code(code)
        if not self.lib.fn.sha_is_exist(code):
            return None
        out = R.SHA_POWER()
        self.lib.fn.sha_get_power_percent(code, int32("filter", filter),
                                          int32("count", count), byref(out))
        return B.power_from(out)

    @_locked
    def max_filter(self, code: int, n: int = 3) -> int:
        """The largest filter at which some visible price holds n such
        entries (n within 1..10); 1 when there is no module."""
        return self.lib.fn.sha_get_max_filter(_code(code), int32("n", n))

    @_locked
    def max_bold(self, code: int, n: int, side: str) -> int:
        """The n-th largest entry of side ("ask" or "bid")."""
        return self.lib.fn.sha_get_max_bold(_code(code), int32("n", n),
                                            _side(side))

    @_locked
    def distribution(self, code: int, bounds: Sequence[int]
                     ) -> Optional[List[R.SHA_DIST_ITEM]]:
        """The visible entries sorted into len(bounds)+1 buckets: a list
        of SHA_DIST_ITEM copies, or None when there is no module."""
        bounds = [int32("bound", b) for b in bounds]
        arr = (ctypes.c_int * max(1, len(bounds)))(*bounds)
        out = (R.SHA_DIST_ITEM * (len(bounds) + 1))()
        n = self.lib.fn.sha_get_distribution(_code(code), arr, len(bounds),
                                             out)
        if n == 0:
            return None
        return list(out[:n])


_PROCESS["class"] = Engine


def library_version() -> LibraryVersion:
    """The version of the library this process's engine loaded (see
    Engine.library_version)."""
    return Engine().library_version()


def _side(side: str) -> int:
    return choice("side", side, {"ask": 1, "bid": -1})


def _block(block: Block):
    if isinstance(block, R._sha_data):
        return byref(block)
    if isinstance(block, (bytes, bytearray, memoryview)):
        if len(block) != ctypes.sizeof(R._sha_data):
            raise ShaValueError(f"a block is {ctypes.sizeof(R._sha_data)} "
                                f"bytes, not {len(block)}")
        return byref(R._sha_data.from_buffer_copy(block))
    raise ShaTypeError("a block is an _sha_data or its bytes")


def _same_file(a: str, b: str) -> bool:
    try:
        return os.path.samefile(a, b)
    except OSError:
        return a == b
