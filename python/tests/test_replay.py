"""Replays in Python score exactly as the replay program does, call back
every N packets with the engine as it stands, and stop cleanly at a
fault."""

import json
import math
import pathlib
import re

import pytest

import sha
from sha.replay import CLASS_KEYS, CLASSES, TABLE_COLUMNS
from conftest import run_tool, simulate


def _3(x):
    """x as the program prints it, with three decimals."""
    return float(f"{x:.3f}")


ESTIMATORS = ("engine", "risk_averse", "probabilistic", "estimate")


def _per_order(frame, names):
    """Per-order accuracy of each estimator from the sample frame, as the
    replay program reports it (rounded to its three decimals)."""
    out = {}
    for (code, ord_no), part in frame.groupby(["code", "ord_no"]):
        for name in names:
            located = part[name].notna()
            err = (part[name] - part.truth).abs()
            within = (located & (err <= 0.1 * part.truth + 1e-9)).sum()
            out[(code, ord_no, name)] = (
                len(part), int(located.sum()),
                _3(err[located].mean()) if located.any() else 0.0,
                _3(within / len(part)))
    return out


def _same(a, want):
    """An Accuracy against the program's JSON object of it."""
    assert (a.samples, a.located) == (want["samples"], want["located"])
    assert _3(a.mae if a.located else 0.0) == want["mae"]
    assert _3(a.bias if a.located else 0.0) == want["bias"]
    assert _3(a.within_10pct if a.samples else 0.0) == want["within_10pct"]
    if want["in_range"] is None:
        # The program marks a range only once a sample had one.
        assert not a.ranged or a.samples == 0
    else:
        assert _3(a.in_range_share if a.samples else 0.0) == \
            want["in_range"]


def test_accuracy_is_the_replay_programs(fresh, session):
    cap, truth = session
    report = json.loads(run_tool("sha-replay", "--json", "--no-flow",
                                 "--truth", truth, cap).stdout)
    run = sha.replay(cap, truth=truth, engine=fresh)
    assert (run.records, run.packets) == (report["records"],
                                          report["packets"])
    acc = report["accuracy"]
    assert run.has_estimate == ("estimate" in acc)
    names = run.estimators
    assert set(run.overall()) == set(names)
    for name, a in run.overall().items():
        _same(a, acc[name])
    frame = run.accuracy_frame()
    mine = _per_order(frame, names)
    theirs = {}
    for o in acc["orders"]:
        for name in names:
            e = o[name]
            theirs[(o["code"], o["ord_no"], name)] = (
                e["samples"], e["located"], e["mae"], e["within_10pct"])
    assert mine == theirs
    assert len(theirs) > 10
    table = run.table()
    assert list(table.code) == sorted(i["code"] for i in
                                      report["instruments"])
    assert table.samples.sum() == acc["engine"]["samples"]
    assert math.isclose(run.packets / run.seconds, run.packets_per_s)
    if run.has_estimate:
        # The estimate with its range, in every view: the table, the
        # sample frame (its band) and the per-estimator table.
        est = run.overall()["estimate"]
        assert table.estimate_located.sum() == est.located > 0
        assert math.isclose(
            (table.estimate_in_range * table.samples).sum() / table.samples
            .sum(), est.in_range_share)
        located = frame[frame.estimate.notna()]
        assert (located.estimate_low <= located.estimate).all()
        assert (located.estimate <= located.estimate_high).all()
        inside = ((located.estimate_low <= located.truth) &
                  (located.truth <= located.estimate_high)).sum()
        assert inside == est.in_range
        assert est.mae < run.overall()["engine"].mae, \
            "the estimate is the best answer on this session"
    # By level class: each sample in one class, "ahead" across them.
    by = run.accuracy_table()
    overall = by[by.level_class == "all"].set_index("estimator")
    classes = by[by.level_class.isin(CLASSES)]
    per = classes.groupby("estimator").samples.sum()
    assert (per == overall.samples.loc[per.index]).all()
    counted = classes[classes.estimator == "engine"].set_index(
        "level_class").samples
    assert {c: int(frame.level_class.eq(c).sum()) for c in CLASSES} == \
        {c: int(counted[c]) for c in CLASSES}
    assert counted["best"] > 0 and counted["2nd-10th"] > 0
    ahead = by[(by.level_class == "ahead") & (by.estimator == "engine")]
    assert int(ahead.samples.iloc[0]) == int((frame.truth > 0).sum())
    if "by_class" in acc:
        keys = CLASS_KEYS
        for cls, accs in run.by_class().items():
            for name, a in accs.items():
                _same(a, acc["by_class"][keys[cls]][name])


def test_a_callback_every_n_packets_sees_the_engine_then(fresh, session):
    cap, truth = session
    reports = [json.loads(line) for line in run_tool(
        "sha-replay", "--json", "--no-flow", "--every", 100,
        cap).stdout.splitlines()]
    seen = []

    def check(eng, packets):
        n = len(seen)
        seen.append(packets)
        for inst in reports[n]["instruments"]:
            book = eng.book(inst["code"])
            if book is None:
                continue
            for lv in inst["levels"]:
                assert [e.qty for e in book.level(lv["price"]).entries] == \
                    [e["qty"] for e in lv["entries"]]
    run = sha.replay(cap, engine=fresh, every=100, callback=check)
    assert seen == list(range(100, run.packets + 1, 100))
    assert len(reports) == len(seen) + 1, "the program's last is at the end"
    with fresh.lock:  # play() replays on without emptying the engine
        more = fresh.play([], every=1, callback=check)
    assert more.packets == 0


def test_a_second_replay_in_the_process_starts_afresh(fresh, session,
                                                      tmp_path):
    cap, truth = session
    other, other_truth = simulate(tmp_path, "o", "--seed", 9, "--stocks", 1,
                                  "--futures", 1, "--seconds", 60)
    first = sha.replay(cap, truth=truth, engine=fresh).table()
    sha.replay(other, truth=other_truth, engine=fresh)
    assert sha.replay(cap, truth=truth, engine=fresh).table().equals(first)


def test_a_fault_ends_the_replay_after_every_record_before_it(fresh, session,
                                                              tmp_path):
    cap, truth = session
    whole = pathlib.Path(cap).read_bytes()
    cut = tmp_path / "cut.cap"
    cut.write_bytes(whole[:len(whole) // 2])
    all_records = len(sha.capture.read(cap))
    run = sha.replay(str(cut), truth=truth, engine=fresh)
    assert run.fault.startswith(f"{cut}: offset ")
    assert 0 < run.records < all_records
    assert run.truth_fault is None
    other, other_truth = simulate(tmp_path, "o", "--seed", 9, "--stocks", 1,
                                  "--futures", 0, "--seconds", 30)
    # Read softly, truth that does not belong is left off from the first
    # row that disagrees, and the replay goes on to the end.
    run = sha.replay(cap, truth=other_truth, engine=fresh, strict=False)
    assert "does not match the capture" in run.truth_fault
    assert run.fault is None and run.records == all_records
    run = sha.replay(cap, truth=cap, engine=fresh, strict=False)
    assert run.truth_fault == f"{cap}: line 1: not a ground-truth file"
    assert run.fault is None and run.records == all_records


def test_what_is_not_a_capture_or_not_its_truth_raises(fresh, session,
                                                        tmp_path):
    cap, truth = session
    text = tmp_path / "notes.txt"
    text.write_text("not a capture\n")
    header_only = tmp_path / "empty.cap"
    sha.capture.write(str(header_only), [])
    cases = [(str(text), "not a capture file (bad magic)"),
             (str(tmp_path), "a directory, not a capture file"),
             (b"", "empty file")]
    for source, why in cases:
        with pytest.raises(sha.CaptureError, match=re.escape(why)):
            sha.replay(source, engine=fresh)
        soft = sha.replay(source, engine=fresh, strict=False)
        assert why in soft.fault and soft.records == 0
        assert list(soft.table().columns) == TABLE_COLUMNS
        assert soft.table().empty
    with pytest.raises(sha.CaptureError, match="a directory"):
        sha.read_capture(str(tmp_path))
    # A valid capture with no instrument has a table: no rows.
    run = sha.replay(str(header_only), engine=fresh)
    assert run.fault is None and run.table().empty
    assert "code" in run.table().columns
    # Truth of another session, or no truth at all, raises.
    other, other_truth = simulate(tmp_path, "o", "--seed", 9, "--stocks", 1,
                                  "--futures", 0, "--seconds", 30)
    with pytest.raises(sha.TruthMismatchError, match="another capture"):
        sha.replay(cap, truth=other_truth, engine=fresh)
    with pytest.raises(sha.TruthMismatchError,
                       match="not a ground-truth file"):
        sha.replay(cap, truth=cap, engine=fresh)
    with pytest.raises(sha.CaptureError, match="a directory"):
        sha.replay(cap, truth=str(tmp_path), engine=fresh)


def test_every_without_a_callback_fails_before_replaying(fresh, session):
    cap, _ = session
    fresh.create_by_handle(10000010, 1)
    for kwargs in ({"every": 5}, {"callback": print},
                   {"every": 0, "callback": print},
                   {"every": 5, "callback": 3}):
        with pytest.raises(sha.ShaError) as e:
            sha.replay(cap, engine=fresh, reset=False, **kwargs)
        assert isinstance(e.value, (TypeError, ValueError))
    assert fresh.exists(10000010) and fresh.book(10000010).levels == [], \
        "nothing was replayed"


def test_an_old_replay_knows_the_engine_has_moved_on(fresh, session,
                                                     tmp_path):
    cap, truth = session
    first = sha.replay(cap, truth=truth, engine=fresh)
    code = first.codes[0]
    book = first.book(code)
    assert not first.stale and first.engine is fresh
    assert first.own_orders() == fresh.own_orders()
    other, _ = simulate(tmp_path, "o", "--seed", 9, "--stocks", 1,
                        "--futures", 0, "--seconds", 30)
    second = sha.replay(other, engine=fresh)
    assert first.stale and not second.stale
    for read in (lambda: first.book(code), lambda: first.engine,
                 first.own_orders):
        with pytest.raises(sha.StaleReplayError, match="moved on"):
            read()
    assert "engine moved on" in repr(first)
    # Its figures stay: they were counted during its replay.
    assert first.table().samples.sum() > 0 and book.code == code
    fresh.reset()
    assert second.stale
