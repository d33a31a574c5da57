"""The pictures: one bar per queue entry in the ladder, one line per
estimator and the truth per order over time."""

import matplotlib.pyplot as plt
import pytest

import sha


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


def test_accuracy_draws_the_truth_and_each_estimator(run, tmp_path):
    frame = run.accuracy_frame()
    fig = sha.plot_accuracy(frame, max_orders=3)
    assert len(fig.axes) == 3
    busiest = frame.groupby(["code", "ord_no"]).size().idxmax()
    ax = fig.axes[0]
    assert ax.get_title() == f"{busiest[0]} order {busiest[1]}"
    lines = {line.get_label(): line for line in ax.get_lines()}
    assert set(lines) == {"truth", "engine", "risk-averse", "probabilistic"}
    part = frame[(frame.code == busiest[0]) & (frame.ord_no == busiest[1])]
    assert list(lines["truth"].get_ydata()) == list(part.truth)
    assert list(lines["truth"].get_xdata()) == list(part.seconds)
    one = sha.plot_accuracy(frame, orders=[busiest[1]])
    assert len(one.axes) == 1
    fig.savefig(tmp_path / "accuracy.png")
    assert (tmp_path / "accuracy.png").stat().st_size > 1000
