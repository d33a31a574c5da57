"""The engine of this process, with a Python method for every export.

libsha.so builds exactly one engine when it is loaded, and every export
acts on that one engine: there is no engine handle in the C interface.
``Engine()`` therefore always gives the same object in one process, and
two replays in one process share it (``Engine.reset`` empties it between
them). To run engines side by side, run processes: ``sha.batch`` does.

The C interface wants calls from one thread at a time; every method here
holds the engine's lock, so threads may share the object safely (they
still take turns).

Methods check what the library is known to refuse and raise RefusedError
instead of calling; a -1 that the library returns for a refused argument
raises it too. Results that mean "nothing found" are None, False or an
empty list. No method hands the library a pointer it did not give out
during the same call, so no argument can crash the interpreter.
"""

import ctypes
import os
import threading
from ctypes import byref

from . import book as B
from . import records as R
from .errors import EngineError, MissingExportError, RefusedError
from .library import Library

_INT32 = (-2**31, 2**31 - 1)


def _int32(name, v):
    if not isinstance(v, int) or isinstance(v, bool):
        raise TypeError(f"{name} must be an int, not {type(v).__name__}")
    if not _INT32[0] <= v <= _INT32[1]:
        raise ValueError(f"{name} {v} does not fit a 32-bit int")
    return v


def _code(code):
    """A code for an export that refuses codes of 10,000,000 or less."""
    _int32("code", code)
    if code <= R.CODE_FLOOR:
        raise RefusedError(f"code {code} is refused: instrument codes are "
                           f"above {R.CODE_FLOOR:,}")
    return code


def _account(account):
    """An account as the exports take it: at most 11 bytes, and a NUL
    after them so that no export reads past the text."""
    if isinstance(account, str):
        account = account.encode("ascii")
    if not isinstance(account, (bytes, bytearray)):
        raise TypeError("an account is str or bytes")
    account = bytes(account)
    if len(account) > R.ACCOUNT_LEN:
        raise ValueError(f"an account is at most {R.ACCOUNT_LEN} bytes: "
                         f"{account!r}")
    return account.ljust(R.ACCOUNT_LEN, b"\0") + b"\0"


def _text(account):
    return account[:R.ACCOUNT_LEN].rstrip(b"\0").decode("ascii", "replace")


def _record(value, cls, name):
    if not isinstance(value, cls):
        raise TypeError(f"{name} must be a sha.records.{cls.__name__}, not "
                        f"{type(value).__name__}")
    return value


def _copy(ptr, cls):
    """A copy of the record a returned pointer names, or None for null."""
    if not ptr:
        return None
    out = cls()
    ctypes.memmove(byref(out), ptr, ctypes.sizeof(cls))
    return out


def _locked(method):
    def run(self, *args, **kwargs):
        with self._lock:
            return method(self, *args, **kwargs)
    run.__name__ = method.__name__
    run.__qualname__ = method.__qualname__
    run.__doc__ = method.__doc__
    return run


class Engine:
    """The one engine of this process (see the module's text).

    Engine(library=None) loads libsha.so on first use: from ``library``,
    else $SHA_LIBRARY, else the checkout's build/default/libsha.so when
    imported from a checkout, else libsha.so.1 from the loader's path.
    Later calls return the same engine; naming another library then raises
    EngineError.
    """

    _instance = None
    _create_lock = threading.Lock()

    def __new__(cls, library=None):
        with cls._create_lock:
            inst = cls._instance
            if inst is None:
                inst = super().__new__(cls)
                inst._setup(library)
                cls._instance = inst
            elif library is not None and not _same_file(library,
                                                        inst.lib.path):
                raise EngineError(
                    f"this process's engine is already loaded from "
                    f"{inst.lib.path}; the library holds one engine per "
                    f"process, so {library} needs a process of its own")
            return inst

    def __init__(self, library=None):
        pass

    def _setup(self, library):
        self.lib = Library(library)
        self.fn = self.lib.fn
        self._lock = threading.RLock()
        # What this object has created, so that reset() can remove it all.
        self._codes = set()
        self._handles = set()
        self._accounts = set()
        self._watches = set()
        self._handle_buf = (ctypes.c_int * R.HANDLE_LIST_MAX)()

    @property
    def path(self):
        """The file the library was loaded from."""
        return self.lib.path

    @property
    def lock(self):
        """The engine's lock (reentrant): hold it across several calls
        that must not interleave with another thread's."""
        return self._lock

    # ---- Whole-engine ----------------------------------------------------

    def note(self, code=None, handle=None, account=None, watch=None):
        """Remembers what a call made through the raw functions created,
        so that reset() removes it."""
        if code is not None:
            self._codes.add(code)
        if handle is not None:
            self._handles.add(handle)
        if account is not None:
            self._accounts.add(bytes(account[:R.ACCOUNT_LEN]))
        if watch is not None:
            self._watches.add(watch)

    @_locked
    def reset(self):
        """Removes every module, registration, flow watch and open order
        that went in through this object (methods, play and replay), and
        checks that nothing is left: raises EngineError otherwise.

        Two things of a process outlive a reset, as they outlive any
        removal: the flag of sha_check_miche (set once an open-order list
        was loaded), and the link identifiers already issued, which are
        never issued again (a later entry's link field differs; what it
        resolves to does not)."""
        fn = self.fn
        for code, flt, handle in sorted(self._watches):
            fn.sha_io_delete(code, flt, handle)
        for handle in sorted(self._handles):
            fn.sha_delete_all_by_handle(handle)
        for code in sorted(self._codes):
            fn.sha_delete(code)
        for account in sorted(self._accounts):
            fn.sha_clear_miche(_account(account))
        left = [c for c in self._codes if fn.sha_is_exist(c)]
        self._watches.clear()
        self._handles.clear()
        self._codes.clear()
        self._accounts.clear()
        orders = fn.sha_count_miche()
        if left or orders:
            raise EngineError(
                f"reset left {len(left)} modules and {orders} open orders "
                "(made through the raw functions, which reset cannot see)")

    def play(self, capture, every=None, callback=None):
        """Feeds a capture (a path, capture bytes or Records) to the
        engine as it stands, calling callback(engine, packets) after every
        `every` packets; returns the Replay. sha.replay does the same from
        an emptied engine and scores against a ground truth."""
        from .replay import replay
        return replay(capture, engine=self, every=every, callback=callback,
                      reset=False)

    # ---- Module registry -------------------------------------------------

    @_locked
    def exists(self, code):
        return self.fn.sha_is_exist(_int32("code", code)) == 1

    @_locked
    def create(self, code, block=None):
        """Creates the module of code, loading a saved block (an _sha_data
        or its 181,552 bytes) if given. False for an existing module, no
        memory or a block the library could not have produced."""
        _code(code)
        blk = None if block is None else _block(block)
        ok = self.fn.sha_create(code, blk) == 1
        if ok:
            self._codes.add(code)
        return ok

    @_locked
    def create_by_handle(self, code, handle):
        """Registers (code, handle), creating the module if needed. True
        also for a pair already registered; False when no module could be
        made or the registry is full."""
        r = self.fn.sha_create_by_handle(_code(code), _int32("handle", handle))
        if r == -1:
            raise RefusedError(f"code {code} refused")
        if r == 1:
            self._codes.add(code)
            self._handles.add(handle)
        return r == 1

    @_locked
    def delete(self, code):
        """Removes the module (its registrations stay). False when there
        was none."""
        return self.fn.sha_delete(_code(code)) == 1

    @_locked
    def delete_by_handle(self, code, handle):
        """0 if the pair was not registered, 1 if another handle still
        holds the code, 2 if the module went with it."""
        r = self.fn.sha_delete_by_handle(_code(code), _int32("handle", handle))
        if r == -1:
            raise RefusedError(f"code {code} refused")
        return r

    @_locked
    def delete_all_by_handle(self, handle):
        """Removes every pair of handle; how many."""
        return self.fn.sha_delete_all_by_handle(_int32("handle", handle))

    @_locked
    def handles(self, code):
        """The handles registered for code, in registration order."""
        n = self.fn.sha_get_handle_list(_int32("code", code),
                                        self._handle_buf)
        return list(self._handle_buf[:max(0, min(n, R.HANDLE_LIST_MAX))])

    @_locked
    def exists_by_handle(self, code, handle):
        return self.fn.sha_is_exist_by_handle(
            _int32("code", code), _int32("handle", handle)) == 1

    @_locked
    def create_dummy(self, code):
        """Creates an empty module (an existing one counts as success)."""
        ok = self.fn.sha_create_dummy(_int32("code", code)) == 1
        if ok:
            self._codes.add(code)
        return ok

    @_locked
    def set_block(self, code, block):
        """Loads a saved block into the module; nothing happens for a
        missing module or a block the library could not have produced."""
        self.fn.sha_set(_int32("code", code), _block(block))

    @_locked
    def block(self, code):
        """A copy of the module's snapshot block, or None."""
        return _copy(self.fn.sha_get(_int32("code", code)), R._sha_data)

    @_locked
    def book(self, code):
        """The module's book (a Book), or None when there is no module."""
        ptr = self.fn.sha_get(_int32("code", code))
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
            m = self.fn.sha_get_linked_miche(byref(entry))
            return m.contents.ord_no if m else -1
        return resolve

    # ---- Code conversion and diagnostics ---------------------------------

    @_locked
    def code_conv(self, text, kind):
        """The instrument code of a textual exchange code of kind '1',
        '2', '4' or '5'."""
        if isinstance(text, str):
            text = text.encode("ascii")
        if isinstance(kind, str):
            kind = kind.encode("ascii")
        if not isinstance(text, bytes) or not isinstance(kind, bytes) or \
                len(kind) != 1:
            raise TypeError("code_conv(text, kind): text str or bytes, "
                            "kind one character")
        r = self.fn.sha_code_conv(text + b"\0", kind)
        if r == -1:
            raise RefusedError(f"code text {text!r} of kind {kind!r} refused")
        return r

    @_locked
    def set_debug(self, code, flag):
        """Switches the engine's log and the module's log of code."""
        self.fn.sha_set_debug(_int32("code", code), int(bool(flag)))

    @_locked
    def set_logging(self, code, filter, handle, flag=True):
        """With flag, writes the state dump "./<code>.txt" (in the current
        directory) of the module and of its watch (filter, handle)."""
        self.fn.sha_set_logging(_int32("code", code), _int32("filter", filter),
                                _int32("handle", handle), int(bool(flag)))

    # ---- Market data -----------------------------------------------------

    @_locked
    def set_hoga(self, packet):
        """Analyses a stock quote; writes its time into packet.hoga_time."""
        self.fn.sha_set_hoga(_record(packet, R._sha_hoga_packet, "packet"))

    @_locked
    def set_sise(self, packet):
        """Analyses a stock trade."""
        self.fn.sha_set_sise(_record(packet, R._sha_sise_packet, "packet"))

    @_locked
    def set_fo_hoga(self, packet):
        self.fn.sha_set_fo_hoga(
            _record(packet, R._sha_fo_hoga_packet, "packet"))

    @_locked
    def set_fo_sise(self, packet):
        self.fn.sha_set_fo_sise(
            _record(packet, R._sha_fo_hoga_packet, "packet"))

    @_locked
    def level(self, code, price):
        """The level of price in the module's table (a Level), or None."""
        ptr = self.fn.sha_get_price(_int32("code", code),
                                    _int32("price", price))
        return self._level(ptr)

    def _level(self, ptr):
        if not ptr:
            return None
        raw = ctypes.string_at(ptr, B.INDEX_SIZE)
        return B.level_from_bytes(raw, 0, -1, self._resolver())

    # ---- Own orders ------------------------------------------------------

    def _event(self, fn, event):
        _record(event, R.SHA_REAL_INFO, "event")
        self._accounts.add(bytes(event.account))
        fn(event)

    @_locked
    def set_real(self, event):
        """An order event from the host: acceptance, execution,
        confirmation or rejection (see sha.order_event)."""
        self._event(self.fn.sha_set_real, event)

    @_locked
    def set_order(self, event):
        self._event(self.fn.sha_set_order, event)

    @_locked
    def set_jubsu(self, event):
        self._event(self.fn.sha_set_jubsu, event)

    @_locked
    def set_miche(self, account, orders):
        """Replaces the account's open orders by copies of orders (a list
        of SHA_MICHE_INFO, see sha.open_order)."""
        acc = _account(account)
        orders = list(orders)
        for o in orders:
            _record(o, R.SHA_MICHE_INFO, "an open order")
        arr = (R.SHA_MICHE_INFO * max(1, len(orders)))(*orders)
        self._accounts.add(acc[:R.ACCOUNT_LEN])
        self.fn.sha_set_miche(acc, len(orders), arr)

    @_locked
    def miche(self, account, ord_no):
        """A copy of the registered order record, or None."""
        return _copy(self.fn.sha_get_miche(_account(account),
                                           _int32("ord_no", ord_no)),
                     R.SHA_MICHE_INFO)

    @_locked
    def miche_account(self, account):
        """Copies of the account's order records (at most 300)."""
        out = (ctypes.POINTER(R.SHA_MICHE_INFO) * R.MICHE_ACCOUNT_MAX)()
        n = self.fn.sha_get_miche_account(_account(account), out)
        return [_copy(out[i], R.SHA_MICHE_INFO)
                for i in range(max(0, min(n, R.MICHE_ACCOUNT_MAX)))
                if out[i]]

    @_locked
    def clear_miche(self, account):
        self.fn.sha_clear_miche(_account(account))

    @_locked
    def count_miche(self):
        return self.fn.sha_count_miche()

    @_locked
    def check_miche(self):
        """True once a non-empty open-order list has been loaded."""
        return self.fn.sha_check_miche() == 1

    @_locked
    def remain_order_vol(self, account, ord_no, price=None):
        """What stands ahead of the order at price (its own price when not
        given) in its instrument's table: a Remain, or None when the order
        or the level is missing."""
        acc = _account(account)
        order = self.fn.sha_get_miche(acc, _int32("ord_no", ord_no))
        if not order:
            return None
        m = order.contents
        level = self.fn.sha_get_price(
            m.code, m.price if price is None else _int32("price", price))
        if not level:
            return None
        out = R.SHA_REMAIN_ORDER_VOL()
        self.fn.sha_get_remain_order_vol(level, order, byref(out))
        return B.Remain(out.price, out.remain_vol, out.remain_cnt)

    @_locked
    def remain_order_vol_array(self, account, code):
        """20 Remain records: asks from the tenth best down to the best,
        then bids from the best; None when there is no module."""
        out = (R.SHA_REMAIN_ORDER_VOL * R.REMAIN_ARRAY)()
        n = self.fn.sha_get_remain_order_vol_array(
            _account(account), _int32("code", code), out)
        if n == 0:
            return None
        return [B.Remain(r.price, r.remain_vol, r.remain_cnt) for r in out]

    @_locked
    def remain_order_vol_by_orderno(self, account, ord_no):
        """What stands ahead of the order (a Remain), or None when it has
        no position."""
        out = R.SHA_REMAIN_ORDER_VOL()
        r = self.fn.sha_get_remain_order_vol_by_orderno(
            _account(account), _int32("ord_no", ord_no), byref(out))
        return B.Remain(out.price, out.remain_vol, out.remain_cnt) \
            if r == 1 else None

    @_locked
    def price_by_orderno(self, account, ord_no):
        """The Level of the order's price, or None."""
        return self._level(self.fn.sha_get_price_by_orderno(
            _account(account), _int32("ord_no", ord_no)))

    @_locked
    def detail_by_orderno(self, account, ord_no):
        """Entry 0 (the newest) of the order's level, or None."""
        d = _copy(self.fn.sha_get_detail_by_orderno(
            _account(account), _int32("ord_no", ord_no)), R._sha_detail)
        if d is None:
            return None
        return B.Entry(qty=d.qty, time=d.time,
                       own=self._resolver()(d.miche) if d.miche else None,
                       link=d.miche)

    @_locked
    def prv_chegyul_detail(self, code, min_qty, side):
        """The entries of at least min_qty of the best level of side ("ask"
        or "bid") as of the last trade, head of the queue last."""
        out = (R._sha_detail * R.DETAILS)()
        n = self.fn.sha_get_prv_chegyul_detail(
            _code(code), _int32("min_qty", min_qty), _side(side), out)
        return [B.Entry(qty=out[i].qty, time=out[i].time, link=out[i].miche)
                for i in range(max(0, min(n, R.DETAILS)))]

    @_locked
    def trace(self, account, ord_no):
        """A copy of the order's tracking record (SHA_TRACE_INFO), or
        None."""
        order = self.fn.sha_get_miche(_account(account),
                                      _int32("ord_no", ord_no))
        if not order:
            return None
        return _copy(self.fn.sha_get_trace_info(order), R.SHA_TRACE_INFO)

    @_locked
    def linked_order(self, entry):
        """A copy of the live order linked at a queue entry (an Entry or an
        _sha_detail), or None."""
        d = R._sha_detail()
        d.miche = entry.link if isinstance(entry, B.Entry) else \
            _record(entry, R._sha_detail, "entry").miche
        return _copy(self.fn.sha_get_linked_miche(byref(d)),
                     R.SHA_MICHE_INFO)

    @_locked
    def own_orders(self, account=None, code=None):
        """The open orders of an account (of every account that went in
        through this object when None), of one instrument if code is
        given, each with what stands ahead of it: a list of OwnOrder."""
        accounts = [_account(account)[:R.ACCOUNT_LEN]] if account is not None \
            else sorted(self._accounts)
        out = []
        buf = (ctypes.POINTER(R.SHA_MICHE_INFO) * R.MICHE_ACCOUNT_MAX)()
        for acc in accounts:
            acc12 = acc + b"\0"
            n = self.fn.sha_get_miche_account(acc12, buf)
            for i in range(max(0, min(n, R.MICHE_ACCOUNT_MAX))):
                if not buf[i]:
                    continue
                m = buf[i].contents
                if code is not None and m.code != code:
                    continue
                out.append(self._own(acc12, buf[i], m))
        return out

    @_locked
    def own_order(self, account, ord_no):
        """One open order (an OwnOrder), or None."""
        acc12 = _account(account)
        ptr = self.fn.sha_get_miche(acc12, _int32("ord_no", ord_no))
        return self._own(acc12, ptr, ptr.contents) if ptr else None

    def _own(self, acc12, ptr, m):
        t = self.fn.sha_get_trace_info(ptr)
        pos = B.POSITIONS.get(t.contents.pos_kind, "?") if t else "?"
        seq = t.contents.seq_time if t else 0
        out = R.SHA_REMAIN_ORDER_VOL()
        ahead = cnt = None
        if self.fn.sha_get_remain_order_vol_by_orderno(
                acc12, m.ord_no, byref(out)) == 1 and out.remain_vol >= 0:
            ahead, cnt = out.remain_vol, out.remain_cnt
        est = self._estimate(acc12, m.ord_no) \
            if self.has_queue_estimate else None
        return B.OwnOrder(
            account=_text(acc12), ord_no=m.ord_no, code=m.code,
            side=B.ASK if m.buy_sell_tp[:1] == b"1" else B.BID,
            price=m.price, order_qty=m.order_qty, remaining=m.che_remn_qty,
            position=pos, seq_time=seq, qty_ahead=ahead, orders_ahead=cnt,
            estimate=est)

    # ---- The queue estimate (an addition beyond the host interface) -------

    @property
    def has_queue_estimate(self):
        """Whether the loaded library exports sha_get_queue_estimate."""
        return self.lib.has("sha_get_queue_estimate")

    @_locked
    def queue_estimate(self, account, ord_no):
        """The engine's own estimate of what stands ahead of an order (a
        QueueEstimate), or None while the order is not located. Raises
        MissingExportError where the library does not export
        sha_get_queue_estimate."""
        if not self.has_queue_estimate:
            raise MissingExportError("sha_get_queue_estimate", self.path)
        return self._estimate(_account(account), _int32("ord_no", ord_no))

    def _estimate(self, acc12, ord_no):
        out = R.SHA_QUEUE_ESTIMATE()
        out.size = ctypes.sizeof(out)
        r = self.fn.sha_get_queue_estimate(acc12, ord_no, byref(out))
        if r != 1:
            return None
        return B.QueueEstimate(
            price=out.price, remaining=out.remain_qty,
            seed_ahead=out.seed_ahead, seed_orders=out.seed_orders,
            ahead=out.ahead, low=out.ahead_low, high=out.ahead_high,
            mean=out.ahead_mean, orders_ahead=out.orders_ahead,
            back_share=out.back_share, evidence=out.evidence)

    @_locked
    def set_queue_estimate(self, on):
        """Switches the engine's queue estimate on or off; whether it was
        on before."""
        return self.fn.sha_set_queue_estimate(1 if on else 0) == 1

    # ---- Flow watches ----------------------------------------------------

    @_locked
    def io_create(self, code, filter, handle):
        """Opens the flow watch (code, filter, handle). False for no
        module or no memory."""
        r = self.fn.sha_io_create(_code(code), _int32("filter", filter),
                                  _int32("handle", handle))
        if r == 1:
            self._watches.add((code, max(filter, 1), handle))
        return r == 1

    @_locked
    def io_delete(self, code, filter, handle):
        self.fn.sha_io_delete(_code(code), _int32("filter", filter),
                              _int32("handle", handle))
        self._watches.discard((code, max(filter, 1), handle))

    def _watch_args(self, code, filter, handle):
        return (_int32("code", code), _int32("filter", filter),
                _int32("handle", handle))

    @_locked
    def io_get(self, code, filter, handle):
        """A copy of the whole watch (SHA_IO), or None."""
        return _copy(self.fn.sha_io_get(*self._watch_args(code, filter,
                                                          handle)), R.SHA_IO)

    @_locked
    def io_price(self, code, filter, handle, price):
        """The watch's flows at price: a list of SHA_IO_FLOW copies, newest
        first, or None when the watch holds no such price."""
        rec = _copy(self.fn.sha_io_get_price(
            *self._watch_args(code, filter, handle), _int32("price", price)),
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
    def io_new(self, code, filter, handle):
        """Large new orders, newest first (SHA_IO_ITEM copies), or None
        when there is no watch."""
        return self._io_list(self.fn.sha_io_get_new, R.SHA_IO_LIST, code,
                             filter, handle)

    @_locked
    def io_cancel(self, code, filter, handle):
        """Large cancellations, newest first, or None."""
        return self._io_list(self.fn.sha_io_get_cancel, R.SHA_IO_LIST, code,
                             filter, handle)

    @_locked
    def io_jj(self, code, filter, handle):
        """Large amendments, newest first (SHA_IO_JJ_ITEM copies), or
        None."""
        return self._io_list(self.fn.sha_io_get_jj, R.SHA_IO_JJ_LIST, code,
                             filter, handle)

    def _io_power(self, fn, code, filter, handle, min_qty, level_cnt):
        rec = R.SHA_IO_POWER(min_qty=_int32("min_qty", min_qty),
                             level_cnt=_int32("level_cnt", level_cnt))
        r = fn(_code(code), _int32("filter", filter),
               _int32("handle", handle), byref(rec))
        return None if r == -1 else B.FlowPower(rec.medo_sum, rec.mesu_sum,
                                                rec.ratio)

    @_locked
    def io_power(self, code, filter, handle, min_qty, level_cnt=10):
        """Sums of the watch's large flows per side (FlowPower), or None
        when nothing counted. All zero when no watch is registered."""
        return self._io_power(self.fn.sha_io_get_power, code, filter, handle,
                              min_qty, level_cnt)

    def _flow_ratio(self, fn, code, filter, level_cnt, handle):
        r = fn(_code(code), _int32("filter", filter),
               _int32("level_cnt", level_cnt), _int32("handle", handle))
        return None if r == -1 else r

    @_locked
    def io_power_ratio(self, code, filter, level_cnt, handle):
        """Bid share of the large flows, 0..100, or None."""
        return self._flow_ratio(self.fn.sha_get_io_power_ratio, code, filter,
                                level_cnt, handle)

    @_locked
    def io_set(self, code, filter, events):
        """Replays events (SHA_EVENT, see sha.flow_event) into the watch of
        exactly filter."""
        events = list(events)
        for e in events:
            _record(e, R.SHA_EVENT, "an event")
        arr = (R.SHA_EVENT * max(1, len(events)))(*events)
        self.fn.sha_io_set(_code(code), _int32("filter", filter), len(events),
                           arr)

    @_locked
    def ch_power(self, code, filter, handle, min_qty, level_cnt=10):
        """Like io_power over executions only; ratio is the buyer share."""
        return self._io_power(self.fn.sha_ch_get_power, code, filter, handle,
                              min_qty, level_cnt)

    @_locked
    def ch_power_ratio(self, code, filter, level_cnt, handle):
        """Buyer share of the large executions, 0..100, or None."""
        return self._flow_ratio(self.fn.sha_get_ch_power_ratio, code, filter,
                                level_cnt, handle)

    # ---- Power -----------------------------------------------------------

    @_locked
    def power_range(self, code, filter, count=10):
        """Large-order power over count prices a side (a Power), or None
        when no entry qualified or there is no module."""
        out = R.SHA_POWER()
        r = self.fn.sha_get_power_range(_int32("code", code),
                                        _int32("filter", filter),
                                        _int32("count", count), byref(out))
        return B.power_from(out) if r == 1 else None

    @_locked
    def power(self, code, filter):
        """power_range over ten prices a side."""
        out = R.SHA_POWER()
        r = self.fn.sha_get_power(_int32("code", code),
                                  _int32("filter", filter), byref(out))
        return B.power_from(out) if r == 1 else None

    @_locked
    def power_ratio(self, code, filter):
        """Bid share of the power, 0..100, or None."""
        r = self.fn.sha_get_power_ratio(_code(code), _int32("filter", filter))
        return None if r == -1 else r

    @_locked
    def power_range_ratio(self, code, filter, count):
        r = self.fn.sha_get_power_range_ratio(
            _code(code), _int32("filter", filter), _int32("count", count))
        return None if r == -1 else r

    @_locked
    def power_percent(self, code, filter, count=10):
        """Each visible price's power with its percent of the largest
        one (a Power whose side totals stay empty), or None when there is
        no module."""
        if not self.fn.sha_is_exist(_code(code)):
            return None
        out = R.SHA_POWER()
        self.fn.sha_get_power_percent(code, _int32("filter", filter),
                                      _int32("count", count), byref(out))
        return B.power_from(out)

    @_locked
    def max_filter(self, code, n=3):
        """The largest filter at which some visible price holds n such
        entries (n within 1..10); 1 when there is no module."""
        return self.fn.sha_get_max_filter(_code(code), _int32("n", n))

    @_locked
    def max_bold(self, code, n, side):
        """The n-th largest entry of side ("ask" or "bid")."""
        return self.fn.sha_get_max_bold(_code(code), _int32("n", n),
                                        _side(side))

    @_locked
    def distribution(self, code, bounds):
        """The visible entries sorted into len(bounds)+1 buckets: a list
        of SHA_DIST_ITEM copies, or None when there is no module."""
        bounds = [_int32("bound", b) for b in bounds]
        arr = (ctypes.c_int * max(1, len(bounds)))(*bounds)
        out = (R.SHA_DIST_ITEM * (len(bounds) + 1))()
        n = self.fn.sha_get_distribution(_code(code), arr, len(bounds), out)
        if n == 0:
            return None
        return list(out[:n])


def _side(side):
    sides = {"ask": 1, "bid": -1}
    if side not in sides:
        raise ValueError(f"side is 'ask' or 'bid', not {side!r}")
    return sides[side]


def _block(block):
    if isinstance(block, R._sha_data):
        return byref(block)
    if isinstance(block, (bytes, bytearray, memoryview)):
        if len(block) != ctypes.sizeof(R._sha_data):
            raise ValueError(f"a block is {ctypes.sizeof(R._sha_data)} "
                             f"bytes, not {len(block)}")
        return byref(R._sha_data.from_buffer_copy(block))
    raise TypeError("a block is an _sha_data or its bytes")


def _same_file(a, b):
    try:
        return os.path.samefile(a, b)
    except OSError:
        return a == b

