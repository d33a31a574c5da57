"""Replaying a capture into the engine, and scoring what it says stands
ahead of each own order against the simulator's ground truth.

    run = sha.replay("session.cap", truth="session.truth")
    run.table()            # per instrument: packets, MAE, within 10%
    run.accuracy_table()   # per estimator, overall and by level class
    run.accuracy_frame()   # one row per ground-truth sample

The replay makes the calls the capture records, in order, with copies of
the recorded bytes (the library writes into packets). It scores exactly as
``sha-replay --truth`` does: after every packet that has ground-truth rows
it asks the library for each own order's quantity ahead
(sha_get_remain_order_vol_by_orderno) and for its queue estimate with the
estimate's range (sha_get_queue_estimate, where the library has it), and
compares them, beside the risk-averse and probabilistic baselines, with
the truth. Each sample also falls in a level class: the rank of the
order's price among its side's displayed prices in the latest quote of its
instrument ("best", "2nd-10th", "not displayed"), and "ahead" when
something truly stands ahead of it.
"""

from __future__ import annotations

import ctypes
import html
import math
import os
import struct
import time as _time
from ctypes import byref
from typing import Any, Callable, Dict, Iterable, List, Optional, Union

from . import structs as R
from .capture import Kind, records as _capture_records
from .checks import integer
from .engine import Engine
from .errors import (CaptureError, ShaTypeError, StaleReplayError,
                     TruthMismatchError)
from .estimators import DEFAULT_EXPONENT, Estimators, RealEvent
from .times import seconds as _seconds, to_datetime
from .truth import truth_rows

BASELINES = ("engine", "risk_averse", "probabilistic")
ESTIMATE = "estimate"
ESTIMATORS = BASELINES + (ESTIMATE,)
# Level classes, and their keys in sha-replay's JSON.
CLASSES = ("best", "2nd-10th", "not displayed")
AHEAD = "ahead"
CLASS_KEYS = {"best": "best", "2nd-10th": "second_tenth",
              "not displayed": "not_displayed", "ahead": "ahead"}
# A capture fault before the first record: the file is not a capture.
_NOT_A_CAPTURE = ("empty file", "truncated capture header", "not a capture",
                  "unsupported capture version", "a directory")

_I32 = struct.Struct("<i")
_I32x2 = struct.Struct("<2i")
_I32x3 = struct.Struct("<3i")
_SISE = struct.Struct("<4i")
_LEVELS = struct.Struct("<40i")
_NAN = math.nan


class Accuracy:
    """Samples of one estimator: how many, how many it located, the summed
    absolute and signed errors over located ones, how many of those fell
    within 10 percent of the truth, and for an estimator with a range how
    many held the truth within it."""

    __slots__ = ("samples", "located", "abs_error", "signed_error",
                 "within", "ranged", "in_range")

    def __init__(self, ranged: bool = False):
        self.samples = 0
        self.located = 0
        self.abs_error = 0.0
        self.signed_error = 0.0
        self.within = 0
        self.ranged = ranged
        self.in_range = 0

    def add(self, ok: bool, estimate: float, truth: float) -> None:
        """One sample: ok when the estimator had an answer."""
        self.samples += 1
        if not ok:
            return
        self.located += 1
        err = estimate - truth
        self.abs_error += abs(err)
        self.signed_error += err
        if abs(err) <= 0.1 * truth + 1e-9:
            self.within += 1

    def add_ranged(self, ok: bool, estimate: float, low: float, high: float,
                   truth: float) -> None:
        """One sample of an estimator with a range [low, high]."""
        self.add(ok, estimate, truth)
        if ok and low <= truth <= high:
            self.in_range += 1

    def merge(self, other: "Accuracy") -> None:
        """Adds another Accuracy's counts to these."""
        self.samples += other.samples
        self.located += other.located
        self.abs_error += other.abs_error
        self.signed_error += other.signed_error
        self.within += other.within
        self.in_range += other.in_range
        self.ranged = self.ranged or other.ranged

    @property
    def mae(self) -> float:
        """Mean absolute error over located samples (NaN when none)."""
        return self.abs_error / self.located if self.located else _NAN

    @property
    def bias(self) -> float:
        """Mean of estimate less truth over located samples (NaN when
        none)."""
        return self.signed_error / self.located if self.located else _NAN

    @property
    def within_10pct(self) -> float:
        """Share of all samples within 10 percent (an order not located
        counts against it)."""
        return self.within / self.samples if self.samples else _NAN

    @property
    def in_range_share(self) -> float:
        """Share of all samples whose truth lay in the estimate's range
        (NaN for an estimator without a range, or without samples)."""
        return (self.in_range / self.samples
                if self.ranged and self.samples else _NAN)

    def as_dict(self) -> Dict[str, Any]:
        """The counts as plain values."""
        return {"samples": self.samples, "located": self.located,
                "abs_error": self.abs_error,
                "signed_error": self.signed_error, "within": self.within,
                "in_range": self.in_range if self.ranged else None}

    def __repr__(self) -> str:
        return (f"Accuracy({self.samples} samples, {self.located} located, "
                f"MAE {self.mae:.3f}, within 10% {self.within_10pct:.3f}"
                + (f", in range {self.in_range_share:.3f}" if self.ranged
                   else "") + ")")


def _accuracies(with_estimate: bool) -> Dict[str, Accuracy]:
    out = {name: Accuracy() for name in BASELINES}
    if with_estimate:
        out[ESTIMATE] = Accuracy(ranged=True)
    return out


class Instrument:
    """What a replay saw of one instrument."""

    __slots__ = ("code", "market", "packets", "vol", "accuracy", "by_class")

    def __init__(self, code: int, market: str, with_estimate: bool):
        self.code = code
        self.market = market
        self.packets = 0
        self.vol = 0
        self.accuracy = _accuracies(with_estimate)
        self.by_class = {c: _accuracies(with_estimate)
                         for c in CLASSES + (AHEAD,)}


class Replay:
    """The result of a replay. The engine keeps the state the capture
    left, so books and own orders can be read from ``engine`` (or
    ``book()`` and ``own_orders()``) until the engine moves on: after a
    reset or another replay they raise StaleReplayError, since the engine
    then holds another session."""

    def __init__(self, engine: Engine, source: str, date: Any = None):
        self._engine = engine
        self.source = source
        self.date = date
        self.records = 0
        self.packets = 0
        self.seconds = 0.0
        self.instruments: Dict[int, Instrument] = {}
        self.fault: Optional[str] = None        # the fault that ended it
        self.truth_fault: Optional[str] = None  # why truth was left off
        self.has_truth = False
        self.has_estimate = engine.has_queue_estimate
        self._samples: List[tuple] = []
        self._generation = engine.generation

    # ---- The engine as the capture left it --------------------------------

    @property
    def stale(self) -> bool:
        """Whether the engine has moved on since this replay (a reset or a
        later replay), so it no longer holds this replay's state."""
        return self._engine.generation != self._generation

    def _check(self, what: str) -> None:
        if self.stale:
            raise StaleReplayError(
                f"the engine has moved on since the replay of {self.source} "
                f"(reset or replayed again), so {what} would be another "
                "session's; replay again to read this one")

    @property
    def engine(self) -> Engine:
        """The engine, holding the state the capture left (StaleReplayError
        once the engine has moved on)."""
        self._check("its state")
        return self._engine

    def book(self, code: int) -> Any:
        """The Book of code as the capture left it (see Engine.book)."""
        self._check(f"the book of {code}")
        return self._engine.book(code)

    def own_orders(self, account: Any = None, code: Optional[int] = None
                   ) -> list:
        """The own orders as the capture left them (see
        Engine.own_orders)."""
        self._check("the own orders")
        return self._engine.own_orders(account, code)

    # ---- Figures ----------------------------------------------------------

    @property
    def codes(self) -> List[int]:
        """Instrument codes in the order the capture first named them."""
        return list(self.instruments)

    @property
    def estimators(self) -> tuple:
        """The estimators scored: the engine's answer, the two baselines
        and, where the library has one, its queue estimate."""
        return ESTIMATORS if self.has_estimate else BASELINES

    @property
    def packets_per_s(self) -> float:
        return self.packets / self.seconds if self.seconds > 0 else _NAN

    def overall(self) -> Dict[str, Accuracy]:
        """Accuracy of each estimator over every instrument."""
        out = _accuracies(self.has_estimate)
        for inst in self.instruments.values():
            for name in out:
                out[name].merge(inst.accuracy[name])
        return out

    def by_class(self) -> Dict[str, Dict[str, Accuracy]]:
        """Accuracy of each estimator per level class ("best",
        "2nd-10th", "not displayed", and "ahead"), over every
        instrument."""
        out = {c: _accuracies(self.has_estimate) for c in CLASSES + (AHEAD,)}
        for inst in self.instruments.values():
            for c, accs in inst.by_class.items():
                for name in accs:
                    out[c][name].merge(accs[name])
        return out

    def rows(self) -> List[Dict[str, Any]]:
        """One dict per instrument: code, market, packets, samples and per
        estimator located, MAE and within-10% share; the estimate's share
        of samples within its range too."""
        out = []
        for inst in self.instruments.values():
            row = {"code": inst.code, "market": inst.market,
                   "packets": inst.packets,
                   "samples": inst.accuracy["engine"].samples}
            for name in ESTIMATORS:
                a = inst.accuracy.get(name)
                row[f"{name}_located"] = a.located if a else 0
                row[f"{name}_mae"] = a.mae if a else _NAN
                row[f"{name}_within_10pct"] = a.within_10pct if a else _NAN
            est = inst.accuracy.get(ESTIMATE)
            row["estimate_in_range"] = est.in_range_share if est else _NAN
            out.append(row)
        return out

    def table(self) -> Any:
        """rows() as a pandas DataFrame, by instrument code (no rows, with
        the columns, for a capture that names no instrument)."""
        import pandas as pd
        return pd.DataFrame(self.rows(), columns=TABLE_COLUMNS).sort_values(
            "code", ignore_index=True)

    def accuracy_table(self) -> Any:
        """One row per (level class, estimator): "all" for every sample,
        then the level classes and "ahead", as ``sha-replay --truth``
        reports them: samples, located, MAE, bias, within-10% share and
        the share of samples inside the estimate's range."""
        import pandas as pd
        rows = []
        groups = [("all", self.overall())] + list(self.by_class().items())
        for cls, accs in groups:
            for name, a in accs.items():
                rows.append({"level_class": cls, "estimator": name,
                             "samples": a.samples, "located": a.located,
                             "mae": a.mae, "bias": a.bias,
                             "within_10pct": a.within_10pct,
                             "in_range": a.in_range_share})
        return pd.DataFrame(rows, columns=[
            "level_class", "estimator", "samples", "located", "mae", "bias",
            "within_10pct", "in_range"])

    def accuracy_frame(self, date: Any = None) -> Any:
        """One row per ground-truth sample: the packet's record index and
        time, the order, the true quantity and orders ahead, the sample's
        level class, each estimator's quantity ahead (NaN where it had no
        position) and the estimate's 10-90% range (estimate_low,
        estimate_high) with its lump flag; ``seconds`` since midnight,
        and with date (else the replay's) the time as a datetime ``datetime``."""
        import pandas as pd
        frame = pd.DataFrame(self._samples, columns=SAMPLE_COLUMNS)
        frame["level_class"] = pd.Categorical(frame["level_class"],
                                              categories=list(CLASSES))
        frame["ahead"] = frame["truth"] > 0
        frame["in_lump"] = frame["in_lump"].astype(bool)
        frame["seconds"] = _seconds(frame["time"])
        date = self.date if date is None else date
        if date is not None:
            frame["datetime"] = to_datetime(frame["time"], date)
        return frame

    def __repr__(self) -> str:
        state = ", engine moved on" if self.stale else ""
        fault = f", stopped: {self.fault}" if self.fault else ""
        return (f"<Replay {self.source}: {self.records} records, "
                f"{self.packets} packets, {len(self.instruments)} "
                f"instruments, {len(self._samples) if self._samples else 'no'}"
                f" samples{fault}{state}>")

    def _repr_html_(self) -> str:
        head = f"<p><code>{html.escape(repr(self))}</code></p>"
        if not self.has_truth:
            return head
        return head + self.accuracy_table().query(
            "level_class == 'all'").to_html(index=False, float_format="%.3f")


TABLE_COLUMNS = (["code", "market", "packets", "samples"] +
                 [f"{e}_{m}" for e in ESTIMATORS
                  for m in ("located", "mae", "within_10pct")] +
                 ["estimate_in_range"])
SAMPLE_COLUMNS = ["record", "time", "code", "ord_no", "price", "truth",
                  "truth_orders", "own_qty", "level_class", "engine",
                  "risk_averse", "probabilistic", "estimate", "estimate_low",
                  "estimate_high", "in_lump"]


def replay(capture: Any, truth: Any = None, *, engine: Optional[Engine] = None,
           every: Optional[int] = None, callback: Optional[Callable] = None,
           reset: bool = True, samples: bool = True,
           exponent: float = DEFAULT_EXPONENT, strict: bool = True,
           date: Any = None) -> Replay:
    """Replays a capture (a path, capture bytes, or an iterable of Records)
    into the engine of this process and returns a Replay.

    truth: the ground-truth file sha-sim wrote beside the capture (a path),
    or None. every, callback: callback(engine, packets) is called after
    every `every` packets (both or neither). reset: empty the engine first
    (the default) so that the replay starts as in a fresh process.
    samples: keep one row per ground-truth sample for accuracy_frame
    (False keeps the counts only). date: the session's day, for the
    datetime columns.

    strict (the default) raises CaptureError for a file that is not a
    capture at all, and TruthMismatchError for truth that does not belong
    to the capture (or a file that is not a ground truth). A capture
    damaged part-way is not an error either way: the replay ends at the
    fault with `fault` set, after every record before it. strict=False
    reads softly: a capture that is not one gives an empty Replay with
    `fault` set, and truth that does not belong is left off from the first
    row that disagrees, named in `truth_fault`.
    """
    if (every is None) != (callback is None):
        raise ShaTypeError("every and callback go together: "
                           "callback(engine, packets) is called after "
                           "every `every` packets")
    if every is not None:
        every = integer("every", every, 1)
        if not callable(callback):
            raise ShaTypeError(f"callback must be callable, not "
                               f"{type(callback).__name__}")
    eng = engine or Engine()
    named = isinstance(capture, (str, os.PathLike))
    source = os.fspath(capture) if named else "<records>"
    if isinstance(capture, (str, os.PathLike, bytes, bytearray, memoryview)):
        recs = _capture_records(capture)
    else:
        recs = capture
    with eng.lock:
        if reset:
            eng.reset()
        else:
            eng.moved_on()
        run = Replay(eng, str(source), date)
        player = _Player(eng, run, exponent, samples, strict)
        rows = _Truth(truth, run, strict) if truth is not None else None
        start = _time.perf_counter()
        try:
            player.run(recs, rows, every, callback)
        except TruthMismatchError:
            raise
        except CaptureError as e:
            if strict and run.records == 0 and any(
                    why in str(e) for why in _NOT_A_CAPTURE):
                raise
            run.fault = str(e)
        run.seconds = _time.perf_counter() - start
    return run


class _Player:
    def __init__(self, eng, run, exponent, keep_samples, strict):
        self.eng = eng
        self.run_ = run
        self.fn = eng.lib.fn  # raw: the player notes what it creates
        self.est = Estimators(exponent)
        self.keep = keep_samples
        self.strict = strict
        self.with_estimate = run.has_estimate
        self.accounts = []
        self.ord_account = {}
        self.ord_side = {}      # order number: 1 sell (asks), -1 buy
        self.quotes = {}        # code: (the 40 level ints, levels shown)
        self.remain = R.SHA_REMAIN_ORDER_VOL()
        self.qe = R.SHA_QUEUE_ESTIMATE()
        self.flags_field = R.ESTIMATE_FLAGS_FIELD
        self.hoga = R._sha_hoga_packet()
        self.sise = R._sha_sise_packet()
        self.fo = R._sha_fo_hoga_packet()
        self.real = R.SHA_REAL_INFO()

    def inst(self, code, market):
        insts = self.run_.instruments
        i = insts.get(code)
        if i is None:
            i = insts[code] = Instrument(code, market or "unknown",
                                         self.with_estimate)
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
        quotes = self.quotes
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
                levels = _LEVELS.unpack_from(p, 12)
                quotes[code] = (levels, 10)
                if code in est.by_code:
                    est.on_quote(code, levels, 10)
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
                    levels = _LEVELS.unpack_from(p, 20)
                    quotes[code] = (levels, 5)
                    if code in est.by_code:
                        est.on_quote(code, levels, 5)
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
                    why = (f"ground truth row for record {row.record} does "
                           "not match the capture")
                    if self.strict:
                        raise TruthMismatchError(
                            why + ": it is another capture's truth (pass "
                            "strict=False to replay without it from there)",
                            path=truth.path)
                    run.truth_fault = why + "; truth ignored from there"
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
            self.ord_side[e.ord_no] = e.side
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
                at = head + 80 * i
                ord_no = _I32.unpack_from(p, at + 28)[0]
                self.ord_account[ord_no] = acc
                self.ord_side[ord_no] = 1 if p[at + 36:at + 37] == b"1" \
                    else -1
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

    def level_class(self, row):
        quote = self.quotes.get(row.code)
        if quote is not None and row.price != 0:
            levels, count = quote
            at = 0 if self.ord_side.get(row.ord_no, -1) > 0 else 1
            for k in range(count):
                if levels[4 * k + at] == row.price:
                    return CLASSES[0] if k == 0 else CLASSES[1]
        return CLASSES[2]

    def truth(self, row, time):
        run = self.run_
        run.has_truth = True
        acc = self.ord_account.get(row.ord_no)
        if acc is None:
            acc = self.accounts[0] if self.accounts else b""
        acc12 = acc.ljust(R.ACCOUNT_LEN, b"\0") + b"\0"
        out = self.remain
        ok = (self.fn.sha_get_remain_order_vol_by_orderno(
            acc12, row.ord_no, byref(out)) == 1 and out.remain_vol >= 0)
        engine = float(out.remain_vol) if ok else 0.0
        est = self.est.estimate(acc12[:R.ACCOUNT_LEN], row.ord_no)
        ra, pr = est if est is not None else (0.0, 0.0)
        truth = float(row.qty_ahead)
        inst = self.inst(row.code, None)
        cls = self.level_class(row)
        groups = (inst.accuracy, inst.by_class[cls]) if truth <= 0 else \
            (inst.accuracy, inst.by_class[cls], inst.by_class[AHEAD])
        qok, qe, qlo, qhi, lump = False, 0.0, 0.0, 0.0, False
        if self.with_estimate:
            q = self.qe
            q.size = ctypes.sizeof(q)
            if self.fn.sha_get_queue_estimate(acc12, row.ord_no,
                                              byref(q)) == 1:
                qok, qe, qlo, qhi = True, q.ahead, q.ahead_low, q.ahead_high
                lump = bool(getattr(q, self.flags_field) & R.QUEUE_IN_LUMP)
        for a in groups:
            a["engine"].add(ok, engine, truth)
            a["risk_averse"].add(est is not None, ra, truth)
            a["probabilistic"].add(est is not None, pr, truth)
            if self.with_estimate:
                a[ESTIMATE].add_ranged(qok, qe, qlo, qhi, truth)
        if self.keep:
            run._samples.append((
                row.record, time, row.code, row.ord_no, row.price,
                row.qty_ahead, row.orders_ahead, row.own_qty, cls,
                engine if ok else _NAN, ra if est is not None else _NAN,
                pr if est is not None else _NAN, qe if qok else _NAN,
                qlo if qok else _NAN, qhi if qok else _NAN, lump))


class _Truth:
    """Ground-truth rows. A file that is not a ground truth raises
    (strict) or, like a damaged one, ends the rows, named in truth_fault,
    while the replay goes on."""

    def __init__(self, source, run, strict):
        self.path = os.fspath(source) if isinstance(
            source, (str, os.PathLike)) else None
        self._rows = truth_rows(source)
        self._run = run
        self._strict = strict
        self._first = True

    def next(self):
        try:
            return next(self._rows, None)
        except CaptureError as e:
            if self._strict and self._first:
                raise TruthMismatchError(
                    f"{e} (pass strict=False to replay without it)") from e
            self._run.truth_fault = str(e)
            return None
        finally:
            self._first = False


def _block(p):
    return R._sha_data.from_buffer_copy(p, 4)
