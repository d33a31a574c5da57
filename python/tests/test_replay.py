"""Replays in Python score exactly as the replay program does, call back
every N packets with the engine as it stands, and stop cleanly at a
fault."""

import json
import math
import pathlib

import sha
from conftest import run_tool, simulate


def _3(x):
    """x as the program prints it, with three decimals."""
    return float(f"{x:.3f}")


def _per_order(frame):
    """Per-order accuracy of each estimator from the sample frame, as the
    replay program reports it (rounded to its three decimals)."""
    out = {}
    for (code, ord_no), part in frame.groupby(["code", "ord_no"]):
        for name in ("engine", "risk_averse", "probabilistic"):
            located = part[name].notna()
            err = (part[name] - part.truth).abs()
            within = (located & (err <= 0.1 * part.truth + 1e-9)).sum()
            out[(code, ord_no, name)] = (
                len(part), int(located.sum()),
                _3(err[located].mean()) if located.any() else 0.0,
                _3(within / len(part)))
    return out


def test_accuracy_is_the_replay_programs(fresh, session):
    cap, truth = session
    report = json.loads(run_tool("sha-replay", "--json", "--no-flow",
                                 "--truth", truth, cap).stdout)
    run = sha.replay(cap, truth=truth, engine=fresh)
    assert (run.records, run.packets) == (report["records"],
                                          report["packets"])
    acc = report["accuracy"]
    for name, a in run.overall().items():
        want = acc[name]
        assert (a.samples, a.located) == (want["samples"], want["located"])
        assert _3(a.mae) == want["mae"]
        assert _3(a.within_10pct) == want["within_10pct"]
    mine = _per_order(run.accuracy_frame())
    theirs = {}
    for o in acc["orders"]:
        for name in ("engine", "risk_averse", "probabilistic"):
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
