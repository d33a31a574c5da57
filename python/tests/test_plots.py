"""The pictures: one bar per queue entry in the ladder, one line per
estimator and the truth per order over time."""

import re

import matplotlib.pyplot as plt
import pytest

import sha
from sha.plot import accuracy_layers


@pytest.fixture
def run(fresh, session):
    cap, truth = session
    r = sha.replay(cap, truth=truth, engine=fresh)
    yield r
    plt.close("all")


def test_the_ladder_has_one_bar_per_entry(run, tmp_path):
    book = max((run.engine.book(c) for c in run.codes),
               key=lambda b: len(b.own_entries()))
    ax = sha.plot_queue(book)
    bars = [p for p in ax.patches if p.get_gid() in ("entry", "own", "lump")]
    entries = [e for lv in book.levels for e in lv.entries]
    assert len(bars) == len(entries) > 0
    own = [b for b in bars if b.get_gid() == "own"]
    assert len(own) == len(book.own_entries()) > 0
    assert len({tuple(b.get_facecolor()) for b in own}) == 1
    lumps = [b for b in bars if b.get_gid() == "lump"]
    assert lumps and all(b.get_hatch() for b in lumps)
    assert not any(b.get_hatch() for b in bars if b.get_gid() == "entry")
    # Levels top to bottom by price; along each, the entries from the head
    # of the queue, each bar starting where the one ahead of it ends.
    labels = [t.get_text() for t in ax.get_yticklabels()]
    assert labels[::-1] == [f"{lv.side} {lv.price}" for lv in book.levels]
    top = len(book.levels) - 1
    for n, lv in enumerate(book.levels):
        row = [b for b in bars if b.get_y() + b.get_height() / 2 == top - n]
        assert [(b.get_x(), b.get_width()) for b in row] == [
            (sum(e.qty for e in lv.entries[:i]), e.qty)
            for i, e in enumerate(lv.entries)]
    ax.figure.savefig(tmp_path / "queue.png")
    assert (tmp_path / "queue.png").stat().st_size > 1000


def test_accuracy_draws_the_truth_over_each_estimator_and_the_band(
        run, tmp_path):
    frame = run.accuracy_frame()
    fig = sha.plot_accuracy(frame, max_orders=3)
    assert len(fig.axes) == 3
    busiest = frame.groupby(["code", "ord_no"]).size().idxmax()
    ax = fig.axes[0]
    assert ax.get_title(loc="left") == f"{busiest[0]} order {busiest[1]}"
    lines = {line.get_label(): line for line in ax.get_lines()}
    want = {"truth", "engine", "risk-averse", "probabilistic"}
    if run.has_estimate:
        want.add("queue estimate")
    assert set(lines) == want
    part = frame[(frame.code == busiest[0]) & (frame.ord_no == busiest[1])]
    assert list(lines["truth"].get_ydata()) == list(part.truth)
    assert list(lines["truth"].get_xdata()) == list(part.seconds)
    # The truth is drawn over every estimator, the band under them.
    layers = accuracy_layers(ax)
    assert layers[-1] == "truth"
    if run.has_estimate:
        assert layers[0] == "estimate 10-90%"
        (band,) = [c for c in ax.collections if c.get_gid() == "band"]
        ys = band.get_paths()[0].vertices[:, 1]
        assert ys.min() == pytest.approx(part.estimate_low.min())
        assert ys.max() == pytest.approx(part.estimate_high.max())
    # The legend stands beside the axes, off the lines.
    fig.canvas.draw()
    renderer = fig.canvas.get_renderer()
    for a in fig.axes:
        legend = a.get_legend().get_window_extent(renderer)
        assert legend.x0 >= a.get_window_extent(renderer).x1
    # Ticks read as the time of day.
    label = ax.xaxis.get_major_formatter()(part.seconds.iloc[0])
    assert re.fullmatch(r"\d\d:\d\d:\d\d", label)
    one = sha.plot_accuracy(frame, orders=[busiest[1]])
    assert len(one.axes) == 1
    fig.savefig(tmp_path / "accuracy.png")
    assert (tmp_path / "accuracy.png").stat().st_size > 1000


def test_a_small_own_order_beside_a_large_level_is_marked(fresh):
    code = 10000010
    fresh.create_by_handle(code, 1)
    fresh.set_hoga(sha.hoga_packet(code, 90958, asks=[(5010, 300)],
                                   bids=[(5000, 90000)]))
    fresh.set_real(sha.order_event("00012345678", "jubsu", code, 1001,
                                   sha.BUY, 5000, 5, 90959))
    fresh.set_hoga(sha.hoga_packet(code, 90959, asks=[(5010, 300)],
                                   bids=[(5000, 90005)]))
    book = fresh.book(code)
    assert [e.qty for e in book.level(5000).entries][-1] == 5
    ax = sha.plot_queue(book)
    assert ax.get_title().startswith(f"{code} at 09:09:59:")
    (marker,) = [line for line in ax.get_lines()
                 if line.get_gid() == "own-marker"]
    (own,) = [p for p in ax.patches if p.get_gid() == "own"]
    assert marker.get_xdata()[0] == pytest.approx(own.get_x() + 2.5)
    assert any(t.get_text() == "#1001 (5)" for t in ax.texts)
    plt.close("all")
