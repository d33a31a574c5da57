"""Replaying a capture into the engine, and scoring what it says stands
ahead of each own order against the simulator's ground truth.

    run = sha.replay("session.cap", truth="session.truth")
    run.table()            # per instrument: packets, MAE, within 10%
    run.accuracy_frame()   # one row per ground-truth sample

The replay makes the calls the capture records, in order, with copies of
the recorded bytes (the library writes into packets). It scores exactly as
``sha-replay --truth`` does: after every packet that has ground-truth rows
it asks the library for each own order's quantity ahead
(sha_get_remain_order_vol_by_orderno) and compares it, beside the
risk-averse and probabilistic baselines, with the truth.
"""

import ctypes
import math
import os
import struct
import time as _time
from ctypes import byref

from . import records as R
from .capture import Kind, records as _capture_records
from .engine import Engine
from .errors import CaptureError
from .estimators import DEFAULT_EXPONENT, Estimators, RealEvent
from .truth import truth_rows

ESTIMATORS = ("engine", "risk_averse", "probabilistic")

_I32 = struct.Struct("<i")
_I32x2 = struct.Struct("<2i")
_I32x3 = struct.Struct("<3i")
_SISE = struct.Struct("<4i")
_LEVELS = struct.Struct("<40i")


class Accuracy:
    """Samples of one estimator: how many, how many it located, the summed
    absolute error over located ones and how many of those fell within 10
    percent of the truth."""

    __slots__ = ("samples", "located", "abs_error", "within")

    def __init__(self):
        self.samples = 0
        self.located = 0
        self.abs_error = 0.0
        self.within = 0

    def add(self, ok, estimate, truth):
        self.samples += 1
        if not ok:
            return
        self.located += 1
        err = abs(estimate - truth)
        self.abs_error += err
        if err <= 0.1 * truth + 1e-9:
            self.within += 1

    def merge(self, other):
        self.samples += other.samples
        self.located += other.located
        self.abs_error += other.abs_error
        self.within += other.within

    @property
    def mae(self):
        """Mean absolute error over located samples (NaN when none)."""
        return self.abs_error / self.located if self.located else math.nan

    @property
    def within_10pct(self):
        """Share of all samples within 10 percent (an order not located
        counts against it)."""
        return self.within / self.samples if self.samples else math.nan

    def as_dict(self):
        return {"samples": self.samples, "located": self.located,
                "abs_error": self.abs_error, "within": self.within}


class Instrument:
    """What a replay saw of one instrument."""

    __slots__ = ("code", "market", "packets", "vol", "accuracy")

    def __init__(self, code, market):
        self.code = code
        self.market = market
        self.packets = 0
        self.vol = 0
        self.accuracy = {name: Accuracy() for name in ESTIMATORS}


class Replay:
    """The result of a replay. The engine keeps the state the capture
    left, so books and own orders can be read from ``engine``."""

    def __init__(self, engine, source):
        self.engine = engine
        self.source = source
        self.records = 0
        self.packets = 0
        self.seconds = 0.0
        self.instruments = {}
        self.fault = None        # the capture fault that ended it early
        self.truth_fault = None  # why the ground truth was left off
        self.has_truth = False
        self._samples = []

    @property
    def codes(self):
        """Instrument codes in the order the capture first named them."""
        return list(self.instruments)

    @property
    def packets_per_s(self):
        return self.packets / self.seconds if self.seconds > 0 else math.nan

    def overall(self):
        """Accuracy of each estimator over every instrument."""
        out = {name: Accuracy() for name in ESTIMATORS}
        for inst in self.instruments.values():
            for name in ESTIMATORS:
                out[name].merge(inst.accuracy[name])
        return out

    def rows(self):
        """One dict per instrument: code, market, packets, samples and per
        estimator located, MAE and within-10% share."""
        out = []
        for inst in self.instruments.values():
            row = {"code": inst.code, "market": inst.market,
                   "packets": inst.packets,
                   "samples": inst.accuracy["engine"].samples}
            for name in ESTIMATORS:
                a = inst.accuracy[name]
                row[f"{name}_located"] = a.located
                row[f"{name}_mae"] = a.mae
                row[f"{name}_within_10pct"] = a.within_10pct
            out.append(row)
        return out

    def table(self):
        """rows() as a pandas DataFrame, by instrument code."""
        import pandas as pd
        return pd.DataFrame(self.rows()).sort_values("code",
                                                     ignore_index=True)

    def accuracy_frame(self):
        """One row per ground-truth sample: the packet's record index and
        time, the order, the true quantity and orders ahead, and each
        estimator's quantity ahead (NaN where it had no position)."""
        import pandas as pd
        cols = ["record", "time", "code", "ord_no", "price", "truth",
                "truth_orders", "own_qty", "engine", "risk_averse",
                "probabilistic"]
        frame = pd.DataFrame(self._samples, columns=cols)
        frame["seconds"] = (frame["time"] // 10000 * 3600 +
                            frame["time"] // 100 % 100 * 60 +
                            frame["time"] % 100)
        return frame

    def __repr__(self):
        return (f"Replay({self.source!r}: {self.records} records, "
                f"{self.packets} packets, {len(self.instruments)} "
                f"instruments)")


def replay(capture, truth=None, *, engine=None, every=None, callback=None,
           reset=True, samples=True, exponent=DEFAULT_EXPONENT):
    """Replays a capture (a path, capture bytes, or an iterable of Records)
    into the engine of this process and returns a Replay.

    truth: the ground-truth file sha-sim wrote beside the capture (a path),
    or None. every, callback: callback(engine, packets) is called after
    every `every` packets. reset: empty the engine first (the default) so
    that the replay starts as in a fresh process. samples: keep one row
    per ground-truth sample for accuracy_frame (False keeps the counts
    only). A capture fault ends the replay with `fault` set; the rows
    before it were all replayed.
    """
    eng = engine or Engine()
    named = isinstance(capture, (str, os.PathLike))
    source = capture if named else "<records>"
    run = Replay(eng, str(source))
    if isinstance(capture, (str, os.PathLike, bytes, bytearray, memoryview)):
        recs = _capture_records(capture)
    else:
        recs = capture
    with eng.lock:
        if reset:
            eng.reset()
        player = _Player(eng, run, exponent, samples)
        rows = _Truth(truth, run) if truth is not None else None
        start = _time.perf_counter()
        try:
            player.run(recs, rows, every, callback)
        except CaptureError as e:
            run.fault = str(e)
        run.seconds = _time.perf_counter() - start
    return run


class _Player:
    def __init__(self, eng, run, exponent, keep_samples):
        self.eng = eng
        self.run_ = run
        self.fn = eng.fn
        self.est = Estimators(exponent)
        self.keep = keep_samples
        self.accounts = []
        self.ord_account = {}
        self.remain = R.SHA_REMAIN_ORDER_VOL()
        self.hoga = R._sha_hoga_packet()
        self.sise = R._sha_sise_packet()
        self.fo = R._sha_fo_hoga_packet()
        self.real = R.SHA_REAL_INFO()

    def inst(self, code, market):
        insts = self.run_.instruments
        i = insts.get(code)
        if i is None:
            i = insts[code] = Instrument(code, market or "unknown")
        elif market and i.market == "unknown":
            i.market = market
        return i

    def note_account(self, acc):
        if acc not in self.accounts:
            self.accounts.append(acc)
            self.eng.note(account=acc)

    def run(self, recs, truth, every, callback):
        run = self.run_
        fn = self.fn
        est = self.est
        index = 0
        row = truth.next() if truth is not None else None
        since = 0
        mv = ctypes.memmove
        hoga, sise, fo = self.hoga, self.sise, self.fo
        hoga_ref, sise_ref, fo_ref = byref(hoga), byref(sise), byref(fo)
        hoga_at, sise_at, fo_at = (ctypes.addressof(hoga),
                                   ctypes.addressof(sise),
                                   ctypes.addressof(fo))
        HOGA, SISE, FO_HOGA, FO_SISE = (Kind.HOGA, Kind.SISE, Kind.FO_HOGA,
                                        Kind.FO_SISE)
        for rec in recs:
            kind = rec.kind
            p = rec.payload
            packet = True
            if kind is HOGA:
                mv(hoga_at, p, 204)
                code = hoga.code
                inst = self.inst(code, "stock")
                fn.sha_set_hoga(hoga_ref)
                if code in est.by_code:
                    est.on_quote(code, _LEVELS.unpack_from(p, 12), 10)
            elif kind is SISE:
                mv(sise_at, p, 16)
                code, _t, price, vol = _SISE.unpack(p)
                inst = self.inst(code, "stock")
                fn.sha_set_sise(sise_ref)
                dv = vol - inst.vol
                if dv > 0:
                    est.on_trade(code, price, dv)
                    inst.vol = vol
            elif kind is FO_HOGA or kind is FO_SISE:
                mv(fo_at, p, 184)
                code = fo.code
                inst = self.inst(code, "options" if code // 10000000 == 5
                                 else "futures")
                if kind is FO_HOGA:
                    fn.sha_set_fo_hoga(fo_ref)
                    if code in est.by_code:
                        est.on_quote(code, _LEVELS.unpack_from(p, 20), 5)
                else:
                    fn.sha_set_fo_sise(fo_ref)
                    price, vol = _I32x2.unpack_from(p, 12)
                    dv = vol - inst.vol
                    if dv > 0:
                        est.on_trade(code, price, dv)
                        inst.vol = vol
            else:
                packet = False
                self.other(rec)
            if packet:
                inst.packets += 1
                run.packets += 1
            while row is not None and row.record <= index:
                if (row.record < index or not packet or
                        _I32.unpack_from(p, 0)[0] != row.code):
                    run.truth_fault = (
                        f"ground truth row for record {row.record} does not "
                        "match the capture; truth ignored from there")
                    row = None
                    break
                self.truth(row, _I32.unpack_from(p, 4)[0])
                row = truth.next()
            index += 1
            run.records = index
            if packet and every:
                since += 1
                if since == every:
                    since = 0
                    callback(self.eng, run.packets)

    def other(self, rec):
        kind, p, fn, eng = rec.kind, rec.payload, self.fn, self.eng
        if kind in (Kind.CREATE, Kind.CREATE_BLOCK, Kind.CREATE_BY_HANDLE,
                    Kind.CREATE_DUMMY):
            code = _I32.unpack_from(p)[0]
            self.inst(code, None)
            eng.note(code=code)
            if kind is Kind.CREATE:
                fn.sha_create(code, None)
            elif kind is Kind.CREATE_BLOCK:
                fn.sha_create(code, byref(_block(p)))
            elif kind is Kind.CREATE_BY_HANDLE:
                handle = _I32.unpack_from(p, 4)[0]
                eng.note(handle=handle)
                fn.sha_create_by_handle(code, handle)
            else:
                fn.sha_create_dummy(code)
        elif kind is Kind.DELETE:
            fn.sha_delete(_I32.unpack(p)[0])
        elif kind is Kind.DELETE_BY_HANDLE:
            fn.sha_delete_by_handle(*_I32x2.unpack(p))
        elif kind is Kind.DELETE_ALL_BY_HANDLE:
            fn.sha_delete_all_by_handle(_I32.unpack(p)[0])
        elif kind is Kind.SET:
            fn.sha_set(_I32.unpack_from(p)[0], byref(_block(p)))
        elif kind in (Kind.REAL, Kind.ORDER, Kind.JUBSU):
            e = RealEvent.from_payload(p)
            self.note_account(e.account)
            self.ord_account[e.ord_no] = e.account
            real = self.real
            ctypes.memmove(byref(real), p, 92)
            if kind is Kind.REAL:
                fn.sha_set_real(byref(real))
                self.est.on_real(e)
            elif kind is Kind.ORDER:
                fn.sha_set_order(byref(real))
            else:
                fn.sha_set_jubsu(byref(real))
        elif kind is Kind.MICHE:
            acc = p[:R.ACCOUNT_LEN]
            self.note_account(acc)
            n = _I32.unpack_from(p, R.ACCOUNT_LEN)[0]
            head = R.ACCOUNT_LEN + 4
            for i in range(n):
                ord_no = _I32.unpack_from(p, head + 80 * i + 28)[0]
                self.ord_account[ord_no] = acc
            arr = (R.SHA_MICHE_INFO * max(1, n)).from_buffer_copy(
                p[head:] or bytes(80))
            fn.sha_set_miche(acc + b"\0", n, arr)
        elif kind is Kind.CLEAR_MICHE:
            fn.sha_clear_miche(p[:R.ACCOUNT_LEN] + b"\0")
        elif kind is Kind.IO_CREATE:
            code, flt, handle = _I32x3.unpack(p)
            eng.note(watch=(code, max(flt, 1), handle))
            fn.sha_io_create(code, flt, handle)
        elif kind is Kind.IO_DELETE:
            fn.sha_io_delete(*_I32x3.unpack(p))
        elif kind is Kind.IO_SET:
            code, flt, n = _I32x3.unpack_from(p)
            arr = (R.SHA_EVENT * max(1, n)).from_buffer_copy(
                p[12:] or bytes(32))
            fn.sha_io_set(code, flt, n, arr)

    def truth(self, row, time):
        run = self.run_
        run.has_truth = True
        acc = self.ord_account.get(row.ord_no)
        if acc is None:
            acc = self.accounts[0] if self.accounts else b""
        out = self.remain
        ok = (self.fn.sha_get_remain_order_vol_by_orderno(
            acc + b"\0", row.ord_no, byref(out)) == 1 and out.remain_vol >= 0)
        engine = float(out.remain_vol) if ok else 0.0
        est = self.est.estimate(acc.ljust(R.ACCOUNT_LEN, b"\0"), row.ord_no)
        ra, pr = est if est is not None else (0.0, 0.0)
        truth = float(row.qty_ahead)
        a = self.inst(row.code, None).accuracy
        a["engine"].add(ok, engine, truth)
        a["risk_averse"].add(est is not None, ra, truth)
        a["probabilistic"].add(est is not None, pr, truth)
        if self.keep:
            nan = math.nan
            run._samples.append((
                row.record, time, row.code, row.ord_no, row.price,
                row.qty_ahead, row.orders_ahead, row.own_qty,
                engine if ok else nan, ra if est is not None else nan,
                pr if est is not None else nan))


class _Truth:
    """Ground-truth rows; a damaged file ends them, named in
    truth_fault, while the replay goes on."""

    def __init__(self, source, run):
        self._rows = truth_rows(source)
        self._run = run

    def next(self):
        try:
            return next(self._rows, None)
        except CaptureError as e:
            self._run.truth_fault = str(e)
            return None


def _block(p):
    return R._sha_data.from_buffer_copy(p, 4)
