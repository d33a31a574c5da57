"""Pictures of books and of accuracy, drawn with matplotlib.

plot_queue(book) draws the ladder: one row per price level, highest price
at the top, and along it one bar per queue entry from the head of the
queue at the left; lumps are hatched, own orders stand out in gold (with
a marker above the bar when the order is too small beside its level to
see), and a black tick marks the displayed quantity. plot_accuracy(frame)
draws, per own order, the quantity ahead that the engine, the two
baselines and the queue estimate gave, the estimate's 10-90% range as a
band, and the true quantity over them, against the time of day.
"""

from __future__ import annotations

from typing import Any, Iterable, Optional

import matplotlib
import matplotlib.ticker

from .times import hhmmss_text

ASK_COLOR = "#e07b7b"
BID_COLOR = "#6f9fd8"
IDLE_COLOR = "#b0b0b0"
OWN_COLOR = "#f2b705"
LUMP_HATCH = "///"
ESTIMATOR_STYLE = {
    "engine": {"color": "#c0392b", "label": "engine"},
    "risk_averse": {"color": "#27ae60", "label": "risk-averse",
                    "linestyle": "--"},
    "probabilistic": {"color": "#2980b9", "label": "probabilistic",
                      "linestyle": ":"},
    "estimate": {"color": "#8e44ad", "label": "queue estimate"},
}
BAND_STYLE = {"color": "#8e44ad", "alpha": 0.18, "linewidth": 0,
              "label": "estimate 10-90%"}
TRUTH_STYLE = {"color": "black", "linewidth": 2.2, "label": "truth",
               "zorder": 6}
# An own order narrower than this share of the widest level gets a marker.
SMALL_SHARE = 0.01


def _axes(ax, figsize):
    # Through pyplot, so that a notebook shows the figure; a process
    # without a display gets matplotlib's file-only backend.
    if ax is not None:
        return ax
    import matplotlib.pyplot as plt
    return plt.figure(figsize=figsize).add_subplot()


def _hhmmss(seconds, _pos=None):
    s = int(round(seconds))
    return f"{s // 3600:02d}:{s // 60 % 60:02d}:{s % 60:02d}"


def plot_queue(book: Any, ax: Any = None,
               levels: Optional[Iterable[int]] = None) -> Any:
    """Draws a Book's ladder on ax (a new figure's axes when None) and
    returns the axes. levels: only the levels whose price is in it."""
    levels = None if levels is None else set(levels)
    shown = [lv for lv in book.levels
             if levels is None or lv.price in levels]
    ax = _axes(ax, (10, max(2.5, 0.35 * len(shown) + 1)))
    widest = max([max(lv.total, lv.shown, sum(e.qty for e in lv.entries))
                  for lv in shown] + [1])
    for y, lv in enumerate(reversed(shown)):
        base = {"ask": ASK_COLOR, "bid": BID_COLOR}.get(lv.side, IDLE_COLOR)
        left = 0
        widths, lefts, colors, hatches = [], [], [], []
        for e in lv.entries:
            widths.append(e.qty)
            lefts.append(left)
            colors.append(OWN_COLOR if e.own is not None else base)
            hatches.append(LUMP_HATCH if e.lump else None)
            left += e.qty
        labelled = []  # (x, vertical shift) of this row's own labels
        bars = ax.barh([y] * len(widths), widths, left=lefts, height=0.8,
                       color=colors, edgecolor="white", linewidth=0.5)
        for bar, hatch, e in zip(bars, hatches, lv.entries):
            bar.set_hatch(hatch)
            if e.own is not None:
                bar.set_edgecolor("black")
            bar.set_gid("own" if e.own is not None else
                        "lump" if e.lump else "entry")
            if e.own is None:
                continue
            middle = bar.get_x() + bar.get_width() / 2
            if e.qty < SMALL_SHARE * widest:
                # Too thin to see: a marker over it, and the label beside.
                ax.plot([middle], [y + 0.3], marker="v", markersize=9,
                        color=OWN_COLOR, markeredgecolor="black",
                        linestyle="none", zorder=5, gid="own-marker")
                ax.annotate(f"#{e.own} ({e.qty})", (middle, y + 0.3),
                            xytext=(6, 0), textcoords="offset points",
                            ha="left", va="center", fontsize=7, zorder=5)
            else:
                # Labels of own orders close together in a row take turns
                # above and below the middle, so that they do not overlap.
                near = labelled and middle - labelled[-1][0] < 0.04 * widest
                shift = -labelled[-1][1] if near else 0.0
                shift = shift or (0.22 if near else 0.0)
                labelled.append((middle, shift))
                ax.annotate(f"#{e.own}", (middle, y + shift), ha="center",
                            va="center", fontsize=7)
        if lv.shown:
            ax.plot([lv.shown, lv.shown], [y - 0.45, y + 0.45], color="black",
                    linewidth=1.5, gid="shown")
    ax.set_yticks(range(len(shown)))
    ax.set_yticklabels([f"{lv.side or '-'} {lv.price}"
                        for lv in reversed(shown)])
    ax.set_xlabel("quantity, queue head at the left")
    ax.set_title(f"{book.code} at {hhmmss_text(book.time)}: queue entries "
                 "(hatched: lump, gold: own order, tick: displayed)")
    ax.set_xlim(left=0)
    return ax


def plot_accuracy(frame: Any, orders: Optional[list] = None,
                  max_orders: int = 4, figsize: Optional[tuple] = None) -> Any:
    """Draws quantity ahead against the truth over time from a replay's
    accuracy_frame(): one axes per order (the orders given, else the
    max_orders with the most samples). The estimators are drawn first,
    the estimate's range as a band under them, and the truth over them
    all; the legend stands beside the axes, off the lines. Returns the
    figure."""
    import matplotlib.pyplot as plt
    if orders is None:
        counts = frame.groupby(["code", "ord_no"]).size()
        orders = list(counts.sort_values(ascending=False).index[:max_orders])
    else:
        orders = [o if isinstance(o, tuple) else
                  (int(frame.loc[frame.ord_no == o, "code"].iloc[0]), o)
                  for o in orders]
    fig = plt.figure(figsize=figsize or (11, 2.6 * max(1, len(orders))),
                     layout="constrained")
    axes = fig.subplots(max(1, len(orders)), 1, squeeze=False)[:, 0]
    for ax, (code, ord_no) in zip(axes, orders):
        part = frame[(frame.code == code) & (frame.ord_no == ord_no)]
        x = part.seconds
        if "estimate_low" in part and part.estimate_low.notna().any():
            ax.fill_between(x, part.estimate_low, part.estimate_high,
                            step="post", zorder=1, gid="band", **BAND_STYLE)
        for name, style in ESTIMATOR_STYLE.items():
            if name in part and part[name].notna().any():
                ax.step(x, part[name], where="post", linewidth=1.1,
                        zorder=3, **style)
        ax.step(x, part.truth, where="post", **TRUTH_STYLE)
        ax.set_title(f"{code} order {ord_no}", loc="left", fontsize=10)
        ax.set_ylabel("quantity ahead")
        ax.set_ylim(bottom=0)
        ax.xaxis.set_major_formatter(matplotlib.ticker.FuncFormatter(_hhmmss))
        ax.legend(loc="upper left", bbox_to_anchor=(1.01, 1.0), fontsize=8,
                  frameon=False)
    axes[-1].set_xlabel("time of day")
    return fig


def accuracy_layers(ax: Any) -> list:
    """The labels of an accuracy axes' lines, bottom to top (for checks
    and for a legend of one's own)."""
    return [a.get_label() for a in sorted(ax.get_lines() + ax.collections,
                                          key=lambda a: a.get_zorder())]
