"""docs/batch.md, "A real cluster", followed as written on the loopback
address: the openssl recipe makes the CA and certificates, a scheduler and
workers start from the environment's interpreter with their dashboards on
127.0.0.1, and the client's command gives the table of sequential
replays. Only the first block's values are the test's own."""

import ipaddress
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import time

import pandas as pd
import psutil
import pytest

from conftest import LIBRARY, PYTHON_DIR, ROOT, simulate
from sha import batch

PAGE = ROOT / "docs" / "batch.md"
ROLES = ("# on every host", "# once, on a trusted host",
         "# on the scheduler's host", "# on each worker host",
         "# on the client")


def page_blocks():
    """The shell blocks of "A real cluster", by their first line."""
    text = PAGE.read_text()
    section = text.split("## A real cluster", 1)[1].split("\n## ", 1)[0]
    blocks = re.findall(r"```sh\n(.*?)```", section, flags=re.S)
    out = {}
    for b in blocks:
        first, _, rest = b.partition("\n")
        out[first] = rest
    assert list(out) == list(ROLES)
    return out


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def _assignments(block):
    return [re.match(r"(?:export )?(\w+)=", line).group(1)
            for line in block.splitlines() if line.strip()]


def _listening(pid):
    """Listening addresses of a process and its children."""
    out = []
    try:
        proc = psutil.Process(pid)
        procs = [proc] + proc.children(recursive=True)
    except psutil.Error:
        return out
    for p in procs:
        try:
            for c in p.connections(kind="inet"):
                if c.status == psutil.CONN_LISTEN:
                    out.append((c.laddr.ip, c.laddr.port))
        except psutil.Error:
            pass
    return out


def _wait_listening(pid, port, deadline):
    while time.monotonic() < deadline:
        if any(p == port for _, p in _listening(pid)):
            return True
        time.sleep(0.2)
    return False


@pytest.fixture
def started():
    """Runs page blocks in the background; ends them (their process
    groups, by id) at the end."""
    procs = []

    def start(script, cwd, env, log):
        p = subprocess.Popen(["bash", "-ec", script], cwd=cwd, env=env,
                             stdout=log, stderr=subprocess.STDOUT,
                             start_new_session=True)
        procs.append(p)
        return p
    yield start
    for p in procs:
        try:
            os.killpg(p.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    for p in procs:
        try:
            p.wait(timeout=20)
        except subprocess.TimeoutExpired:
            os.killpg(p.pid, signal.SIGKILL)
            p.wait(timeout=20)


def test_a_real_cluster_as_the_page_says(tmp_path, started):
    if shutil.which("openssl") is None:
        pytest.fail("openssl is missing (scripts/install-deps.sh)")
    blocks = page_blocks()
    captures, truth = tmp_path / "captures", tmp_path / "truth"
    captures.mkdir()
    truth.mkdir()
    for seed in (31, 32, 33):
        cap, tr = simulate(captures, f"s{seed}", "--seed", seed,
                           "--stocks", 1, "--futures", 1, "--seconds", 60)
        os.replace(tr, truth / f"s{seed}.truth")
    port, dashboard = free_port(), free_port()
    values = {
        "PY": sys.executable, "SCHEDULER": "127.0.0.1",
        "SCHEDULER_PORT": str(port), "DASHBOARD_PORT": str(dashboard),
        "WORKER_HOST": "127.0.0.1", "WORKERS_PER_HOST": "2", "WORKERS": "2",
        "CAPTURES": str(captures), "TRUTH": str(truth),
        "SHA_LIBRARY": str(LIBRARY)}
    assert _assignments(blocks[ROLES[0]]) == list(values), \
        "the test sets what the page's first block sets"
    head = "".join(f"{'export ' if k == 'SHA_LIBRARY' else ''}{k}={v!r}\n"
                   for k, v in values.items())
    env = {k: v for k, v in os.environ.items() if not k.startswith("DASK_")}
    env["PYTHONPATH"] = str(PYTHON_DIR)  # stands in for the installed one
    work = tmp_path / "work"
    work.mkdir()

    r = subprocess.run(["bash", "-ec", head + blocks[ROLES[1]]], cwd=work,
                       env=env, capture_output=True, text=True, timeout=60)
    assert r.returncode == 0, r.stderr
    assert "scheduler.pem: OK" in r.stdout and "client.pem: OK" in r.stdout
    for role in ("scheduler", "worker", "client"):
        assert (work / f"{role}.pem").exists()
        assert oct((work / f"{role}-key.pem").stat().st_mode)[-3:] == "600"

    deadline = time.monotonic() + 90
    with open(tmp_path / "scheduler.log", "w") as slog, \
            open(tmp_path / "worker.log", "w") as wlog:
        sched = started(head + blocks[ROLES[2]], work, env, slog)
        assert _wait_listening(sched.pid, port, deadline), \
            (tmp_path / "scheduler.log").read_text()
        worker = started(head + blocks[ROLES[3]], work, env, wlog)
        client = subprocess.run(["bash", "-ec", head + blocks[ROLES[4]]],
                                cwd=work, env=env, capture_output=True,
                                text=True, timeout=180)
        assert client.returncode == 0, client.stderr
        listening = _listening(sched.pid) + _listening(worker.pid)
    got = batch.read_table(work / "table.csv")
    caps = sorted(str(p) for p in captures.glob("*.cap"))
    want = batch.sequential(caps, [str(truth / (os.path.basename(c)[:-4] +
                                                ".truth")) for c in caps])
    cols = [c for c in batch.COLUMNS if c not in batch.TIMING_COLUMNS]
    pd.testing.assert_frame_equal(got[cols], want[cols])
    assert "sha.batch: scheduler tls://127.0.0.1:" in client.stderr
    # The dashboards, and everything else, on the loopback address.
    assert ("127.0.0.1", dashboard) in listening
    assert all(ipaddress.ip_address(ip).is_loopback
               for ip, _ in listening), listening
    logs = (tmp_path / "scheduler.log").read_text() + \
        (tmp_path / "worker.log").read_text()
    assert "FutureWarning" not in logs and "deprecated" not in logs
    assert "ModuleNotFoundError" not in logs
