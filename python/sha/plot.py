"""Pictures of books and of accuracy, drawn with matplotlib.

plot_queue(book) draws the ladder: one row per price level, highest price
at the top, and along it one bar per queue entry from the head of the
queue at the left; lumps are hatched, own orders stand out in gold, and a
black tick marks the displayed quantity. plot_accuracy(frame) draws, per
own order, the quantity ahead that the engine and the two baselines gave
against the true one over time.
"""

import matplotlib
import matplotlib.ticker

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
}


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


def plot_queue(book, ax=None, levels=None):
    """Draws a Book's ladder on ax (a new figure's axes when None) and
    returns the axes. levels: only the levels whose price is in it."""
    shown = [lv for lv in book.levels
             if levels is None or lv.price in levels]
    ax = _axes(ax, (10, max(2.5, 0.35 * len(shown) + 1)))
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
        bars = ax.barh([y] * len(widths), widths, left=lefts, height=0.8,
                       color=colors, edgecolor="white", linewidth=0.5)
        for bar, hatch, e in zip(bars, hatches, lv.entries):
            bar.set_hatch(hatch)
            if e.own is not None:
                bar.set_edgecolor("black")
            bar.set_gid("own" if e.own is not None else
                        "lump" if e.lump else "entry")
            if e.own is not None:
                ax.annotate(f"#{e.own}", (bar.get_x() + bar.get_width() / 2,
                                          y), ha="center", va="center",
                            fontsize=7)
        if lv.shown:
            ax.plot([lv.shown, lv.shown], [y - 0.45, y + 0.45], color="black",
                    linewidth=1.5, gid="shown")
    ax.set_yticks(range(len(shown)))
    ax.set_yticklabels([f"{lv.side or '-'} {lv.price}"
                        for lv in reversed(shown)])
    ax.set_xlabel("quantity, queue head at the left")
    ax.set_title(f"{book.code} at {book.time:06d}: queue entries "
                 "(hatched: lump, gold: own order, tick: displayed)")
    ax.set_xlim(left=0)
    return ax


def plot_accuracy(frame, orders=None, max_orders=4, figsize=None):
    """Draws quantity ahead against the truth over time from a replay's
    accuracy_frame(): one axes per order (the orders given, else the
    max_orders with the most samples). Returns the figure."""
    import matplotlib.pyplot as plt
    if orders is None:
        counts = frame.groupby(["code", "ord_no"]).size()
        orders = list(counts.sort_values(ascending=False).index[:max_orders])
    else:
        orders = [o if isinstance(o, tuple) else
                  (int(frame.loc[frame.ord_no == o, "code"].iloc[0]), o)
                  for o in orders]
    fig = plt.figure(figsize=figsize or (10, 2.6 * max(1, len(orders))))
    axes = fig.subplots(max(1, len(orders)), 1, squeeze=False)[:, 0]
    for ax, (code, ord_no) in zip(axes, orders):
        part = frame[(frame.code == code) & (frame.ord_no == ord_no)]
        ax.step(part.seconds, part.truth, where="post", color="black",
                linewidth=2, label="truth")
        for name, style in ESTIMATOR_STYLE.items():
            ax.step(part.seconds, part[name], where="post", linewidth=1,
                    **style)
        ax.set_title(f"{code} order {ord_no}")
        ax.set_ylabel("quantity ahead")
        ax.xaxis.set_major_formatter(matplotlib.ticker.FuncFormatter(_hhmmss))
        ax.legend(loc="upper right", fontsize=7)
    axes[-1].set_xlabel("time")
    fig.tight_layout()
    return fig
