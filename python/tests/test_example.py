"""The notebook-style example runs as written: it simulates a session,
steps to chosen times, plots the queue and the accuracy with the
estimate's band, and runs a small batch on a local cluster."""

import os
import re
import subprocess
import sys

import matplotlib.image
import pandas as pd

from conftest import BUILD, PYTHON_DIR
from sha import batch

EXAMPLE = PYTHON_DIR / "examples" / "quant_day.py"


def test_the_quant_day_example_writes_its_plots_and_batch(tmp_path):
    env = dict(os.environ, PYTHONPATH=str(PYTHON_DIR), MPLBACKEND="Agg")
    r = subprocess.run([sys.executable, str(EXAMPLE), "--tools",
                        str(BUILD / "tools"), "--out", str(tmp_path)],
                       capture_output=True, text=True, env=env, timeout=240)
    assert r.returncode == 0, r.stdout[-2000:] + r.stderr[-4000:]
    assert r.stdout.startswith("sha "), "the versions come first"
    # Stepped to 09:03:00 and to 09:07:30, the books stand just before.
    books = re.findall(r"<Book \d+ at (\d\d:\d\d:\d\d):", r.stdout)
    assert len(books) == 2
    assert "09:02:00" < books[0] < "09:03:00" < books[1] < "09:07:30"
    for name in ("queue.png", "accuracy.png"):
        image = matplotlib.image.imread(tmp_path / name)
        assert image.shape[0] > 300 and image.shape[1] > 800, name
        assert image.std() > 0.05, f"{name} is not blank"
    table = batch.read_table(tmp_path / "batch.csv")
    assert len(table) == 3 and (table.fault == "").all()
    assert table.estimate_located.sum() > 0
    assert pd.api.types.is_string_dtype(table.fault)
