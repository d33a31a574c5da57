# %% [markdown]
# # A quant's day with sha
#
# A notebook in script form (each `# %%` is a cell; Jupyter and most
# editors run it cell by cell, and `python3 quant_day.py` runs it whole).
# It simulates a session, loads the capture, steps the engine to chosen
# times of day and looks at the queue there, scores the engine's answer,
# the baselines and the queue estimate against the truth, plots the
# accuracy with the estimate's range, and runs a small batch on a local
# Dask cluster.
#
#     python3 quant_day.py [--tools build/default/tools] [--out DIR]

# %%
import argparse
import itertools
import os
import pathlib
import subprocess
import sys

import matplotlib

matplotlib.use(os.environ.get("MPLBACKEND", "Agg"))
import pandas as pd  # noqa: E402

import sha  # noqa: E402
from sha import batch  # noqa: E402

here = pathlib.Path(__file__).resolve().parent
parser = argparse.ArgumentParser()
parser.add_argument("--tools", default=str(here.parents[1] / "build" /
                                           "default" / "tools"))
parser.add_argument("--out", default=".")
args = parser.parse_args([] if "ipykernel" in sys.modules else None)
out = pathlib.Path(args.out)
out.mkdir(parents=True, exist_ok=True)
DAY = "2027-01-04"  # captures hold times of day, the date is ours
print(sha.versions())

# %% [markdown]
# ## A session: two stocks and a futures contract for ten minutes

# %%
cap, truth = out / "day.cap", out / "day.truth"
subprocess.run([f"{args.tools}/sha-sim", "--seed", "7", "--stocks", "2",
                "--futures", "1", "--seconds", "600", "--start", "090000",
                str(cap), str(truth)], check=True, capture_output=True)
records = sha.read_capture(str(cap))
kinds = pd.Series([r.kind.label for r in records]).value_counts()
print(f"{len(records)} records:", dict(kinds))

# %% [markdown]
# ## Step to chosen times and look at the queue
#
# `Engine.play` feeds records to the engine as it stands, so a capture can
# be stepped through: up to 09:03:00, then on to 09:07:30.

# %%
eng = sha.Engine()
eng.reset()


def packet_time(rec):
    return rec.struct().time if rec.kind.is_packet else 0


def until(hhmmss, recs):
    """The records before the first packet at or after hhmmss, and the
    rest."""
    recs = iter(recs)
    head = list(itertools.takewhile(lambda r: packet_time(r) < hhmmss,
                                    recs))
    return head, recs


rest = records
books = {}
for stop in (90300, 90730):
    head, rest = until(stop, rest)
    eng.play(head)
    rest = list(rest)
    own = eng.own_orders_frame(date=DAY)
    code = int(own.code.mode().iloc[0]) if len(own) else 10000010
    books[stop] = eng.book(code)
    print(books[stop])
    print(own[["ord_no", "code", "side", "price", "remaining", "qty_ahead",
               "estimate", "estimate_low", "estimate_high"]].to_string(
        index=False))

book = books[90730]
ax = sha.plot_queue(book, levels=[lv.price for lv in
                                  (book.asks[:4] + book.bids[:4])])
ax.figure.savefig(out / "queue.png", dpi=110, bbox_inches="tight")

# %% [markdown]
# ## The whole session scored against the truth

# %%
run = sha.replay(str(cap), truth=str(truth), date=DAY)
summary = run.accuracy_table()
print(summary[summary.level_class == "all"].to_string(index=False))
print(summary.pivot(index="level_class", columns="estimator",
                    values="mae").round(2))
frame = run.accuracy_frame()
print(frame[["datetime", "code", "ord_no", "truth", "engine", "estimate",
             "estimate_low", "estimate_high", "level_class"]].head())
fig = sha.plot_accuracy(frame, max_orders=3)
fig.suptitle(f"Quantity ahead on {DAY}: the truth over the estimators")
fig.savefig(out / "accuracy.png", dpi=110)

# %% [markdown]
# ## A small batch on a local cluster
#
# Each part of the capture split by instrument is one task of
# `python3 -m sha.batch` (a local cluster of two worker processes on
# 127.0.0.1); the parts' rows are the whole capture's rows for their
# instruments. The command runs as its own process: a cluster's workers
# must not re-run this script's cells.

# %%
parts = out / "parts"
parts.mkdir(exist_ok=True)
subprocess.run([f"{args.tools}/sha-capture", "split", "--by-instrument",
                str(cap), str(parts), "--truth", str(truth)], check=True,
               capture_output=True)
caps = sorted(str(p) for p in parts.glob("*.cap"))
done = subprocess.run([sys.executable, "-m", "sha.batch", *caps,
                       "--workers", "2", "--timeout", "300", "--quiet",
                       "--out", str(out / "batch.csv")],
                      capture_output=True, text=True)
print(done.stderr.strip())
table = batch.read_table(out / "batch.csv")
print(table[["capture", "code", "packets", "engine_mae", "estimate_mae",
             "estimate_in_range", "fault"]].to_string(index=False))
whole = run.table().set_index("code")
assert dict(zip(table.code.astype(int), table.samples)) == \
    whole.samples.to_dict()
