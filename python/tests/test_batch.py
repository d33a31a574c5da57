"""Batch replays on a real Dask cluster: the table equals sequential
replays, the local cluster listens on the loopback address only, a killed
worker's task runs again, per-instrument parts add up to the whole, and a
TLS-secured cluster serves a client with certificates made here."""

import datetime
import io
import ipaddress
import os
import shutil
import signal
import subprocess
import sys
import threading
import time

import pandas as pd
import psutil
import pytest

from conftest import PYTHON_DIR, run_tool, simulate
from sha import batch


def _comparable(table):
    """The table without what depends on the machine (the replay rate),
    through CSV as the command writes it."""
    buf = io.StringIO()
    table.drop(columns=batch.TIMING_COLUMNS).to_csv(buf, index=False)
    buf.seek(0)
    return pd.read_csv(buf, keep_default_na=False, na_values=[""])


@pytest.fixture(scope="module")
def sessions(tmp_path_factory):
    """Four small simulated sessions, their truth beside them."""
    d = tmp_path_factory.mktemp("sessions")
    return [simulate(d, f"s{seed}", "--seed", seed, "--stocks", 2,
                     "--futures", 1, "--seconds", 90)
            for seed in (11, 12, 13, 14)]


@pytest.fixture(scope="module")
def expected(sessions, engine):
    caps, truths = zip(*sessions)
    return batch.sequential(list(caps), list(truths))


@pytest.fixture(scope="module")
def cluster():
    from distributed import Client
    c = batch.local_cluster(2)
    client = Client(c)
    yield c, client
    client.close()
    c.close()


def _env():
    env = dict(os.environ)
    env["PYTHONPATH"] = str(PYTHON_DIR)
    return env


def test_two_workers_give_the_table_of_sequential_replays(sessions, expected,
                                                          tmp_path):
    caps = [c for c, _ in sessions]
    out = tmp_path / "table.csv"
    r = subprocess.run([sys.executable, "-m", "sha.batch", *caps,
                        "--workers", "2", "--out", str(out)],
                       capture_output=True, text=True, env=_env())
    assert r.returncode == 0, r.stderr
    got = pd.read_csv(out, keep_default_na=False, na_values=[""])
    assert list(got.columns) == batch.COLUMNS
    assert (got.packets_per_s > 0).all()
    pd.testing.assert_frame_equal(
        got.drop(columns=batch.TIMING_COLUMNS), _comparable(expected))
    assert len(got) == 12 and got.samples.sum() > 1000
    assert "sha.batch: scheduler tcp://127.0.0.1:" in r.stderr
    assert "2 workers" in r.stderr and "[4/4]" in r.stderr


def test_the_local_cluster_listens_on_loopback_only(cluster, sessions):
    c, client = cluster
    info = client.scheduler_info()
    workers = info["workers"]
    assert len(workers) == 2
    addresses = [info["address"]] + list(workers) + [
        w["nanny"] for w in workers.values()]
    assert all(a.startswith("tcp://127.0.0.1:") for a in addresses), \
        addresses
    assert all(w["nthreads"] == 1 for w in workers.values())
    pids = list(client.run(os.getpid).values()) + [os.getpid()]
    for pid in pids:
        proc = psutil.Process(pid)
        for parent in [proc] + proc.children(recursive=True):
            for conn in parent.connections(kind="inet"):
                if conn.status == psutil.CONN_LISTEN:
                    assert ipaddress.ip_address(conn.laddr.ip).is_loopback, \
                        (pid, conn)


def test_instruments_as_tasks_add_up_to_the_whole(cluster, sessions,
                                                  expected, tmp_path):
    _, client = cluster
    cap, truth = sessions[0]
    run_tool("sha-capture", "split", "--by-instrument", cap, tmp_path,
             "--truth", truth)
    parts = sorted(str(p) for p in tmp_path.glob("*.cap"))
    assert len(parts) == 3
    table = batch.run(client, parts, [p[:-4] + ".truth" for p in parts])
    whole = expected[expected.capture == cap]
    key = ["capture"] + batch.TIMING_COLUMNS
    pd.testing.assert_frame_equal(table.drop(columns=key),
                                  whole.drop(columns=key).reset_index(
                                      drop=True))


def test_each_batch_replays_the_files_as_they_are_now(cluster, sessions,
                                                     tmp_path):
    _, client = cluster
    path, truth = str(tmp_path / "day.cap"), str(tmp_path / "day.truth")
    held = []  # the first batch's results stay on the cluster
    for cap, cap_truth in sessions[:2]:
        shutil.copy(cap, path)
        shutil.copy(cap_truth, truth)
        held.append(batch.submit(client, [path], [truth]))
        table = batch.gather(held[-1])
    assert _comparable(table).equals(_comparable(batch.sequential(
        [path], [truth])))
    assert not batch.gather(held[0]).samples.equals(table.samples)


def test_a_killed_workers_task_runs_again_and_the_table_is_complete(
        cluster, sessions, expected, tmp_path):
    c, client = cluster
    # A session long enough to be killed in the middle of.
    long_cap, long_truth = simulate(tmp_path, "long", "--seed", 21,
                                    "--stocks", 2, "--futures", 0,
                                    "--seconds", 900, "--rate", 40)
    caps = [long_cap] + [s for s, _ in sessions]
    truths = [long_truth] + [t for _, t in sessions]
    result = {}
    worker = threading.Thread(target=lambda: result.update(
        table=batch.run(client, caps, truths)))
    worker.start()
    pids = client.run(os.getpid)

    def executing(dask_worker):
        return [ts.key for ts in dask_worker.state.executing]
    victim = key = None
    deadline = time.monotonic() + 60
    while victim is None and time.monotonic() < deadline:
        for address, keys in client.run(executing).items():
            for k in keys:
                if k.startswith("sha-replay-0-long.cap-"):
                    victim, key = address, k
        time.sleep(0.05)
    assert victim, "the long task never started"
    time.sleep(0.3)  # well into its replay
    os.kill(pids[victim], signal.SIGKILL)
    worker.join(timeout=120)
    assert not worker.is_alive()
    table = result["table"]
    caps_done = list(dict.fromkeys(table.capture))
    assert caps_done == caps, "every capture, in the order given"
    long_rows = table[table.capture == long_cap]
    alone = batch.sequential([long_cap], [long_truth])
    pd.testing.assert_frame_equal(_comparable(long_rows.reset_index(
        drop=True)), _comparable(alone))
    rest = table[table.capture != long_cap].reset_index(drop=True)
    pd.testing.assert_frame_equal(_comparable(rest), _comparable(expected))
    # The scheduler took the task back from the dead worker and ran it
    # again to the end.
    steps = [(t.start, t.finish, t.stimulus_id.rsplit("-", 1)[0])
             for t in c.scheduler.story(key)]
    lost = steps.index(("processing", "released", "handle-worker-cleanup"))
    assert ("processing", "memory", "task-finished") in steps[lost:]
    client.wait_for_workers(2, timeout=60)  # the nanny brought it back


def _certificates(directory):
    """A CA and a certificate it signed for 127.0.0.1, as PEM files."""
    from cryptography import x509
    from cryptography.hazmat.primitives import hashes, serialization
    from cryptography.hazmat.primitives.asymmetric import ec
    from cryptography.x509.oid import NameOID

    now = datetime.datetime.utcnow()

    def make(subject, issuer, key, sign_key, ca):
        b = (x509.CertificateBuilder()
             .subject_name(x509.Name([x509.NameAttribute(NameOID.COMMON_NAME,
                                                         subject)]))
             .issuer_name(x509.Name([x509.NameAttribute(NameOID.COMMON_NAME,
                                                        issuer)]))
             .public_key(key.public_key())
             .serial_number(x509.random_serial_number())
             .not_valid_before(now - datetime.timedelta(minutes=5))
             .not_valid_after(now + datetime.timedelta(days=1))
             .add_extension(x509.BasicConstraints(ca=ca, path_length=None),
                            critical=True))
        if not ca:
            b = b.add_extension(x509.SubjectAlternativeName([
                x509.IPAddress(ipaddress.ip_address("127.0.0.1")),
                x509.DNSName("localhost")]), critical=False)
        return b.sign(sign_key, hashes.SHA256())

    ca_key = ec.generate_private_key(ec.SECP256R1())
    ca = make("sha test CA", "sha test CA", ca_key, ca_key, True)
    key = ec.generate_private_key(ec.SECP256R1())
    cert = make("127.0.0.1", "sha test CA", key, ca_key, False)
    paths = {}
    for name, data in (
            ("ca.pem", ca.public_bytes(serialization.Encoding.PEM)),
            ("cert.pem", cert.public_bytes(serialization.Encoding.PEM)),
            ("key.pem", key.private_bytes(
                serialization.Encoding.PEM,
                serialization.PrivateFormat.PKCS8,
                serialization.NoEncryption()))):
        paths[name] = directory / name
        paths[name].write_bytes(data)
    return {k: str(v) for k, v in paths.items()}


def test_a_tls_secured_cluster_serves_only_clients_with_certificates(
        sessions, expected, tmp_path):
    from distributed import Client
    from distributed.security import Security
    pem = _certificates(tmp_path)
    security = Security(
        tls_ca_file=pem["ca.pem"], require_encryption=True,
        tls_scheduler_cert=pem["cert.pem"], tls_scheduler_key=pem["key.pem"],
        tls_worker_cert=pem["cert.pem"], tls_worker_key=pem["key.pem"],
        tls_client_cert=pem["cert.pem"], tls_client_key=pem["key.pem"])
    with batch.local_cluster(2, security) as secured:
        address = secured.scheduler_address
        assert address.startswith("tls://127.0.0.1:")
        caps = [c for c, _ in sessions]
        out = tmp_path / "table.csv"
        r = subprocess.run(
            [sys.executable, "-m", "sha.batch", *caps, "--scheduler", address,
             "--tls-ca-file", pem["ca.pem"], "--tls-cert", pem["cert.pem"],
             "--tls-key", pem["key.pem"], "--out", str(out), "--quiet"],
            capture_output=True, text=True, env=_env())
        assert r.returncode == 0, r.stderr
        got = pd.read_csv(out, keep_default_na=False, na_values=[""])
        pd.testing.assert_frame_equal(
            got.drop(columns=batch.TIMING_COLUMNS), _comparable(expected))
        # Without a certificate the scheduler is not reached.
        with pytest.raises(Exception):
            Client(address.replace("tls://", "tcp://"), timeout=3)
        r = subprocess.run(
            [sys.executable, "-m", "sha.batch", caps[0], "--scheduler",
             address, "--quiet", "--startup-timeout", "10"],
            capture_output=True, text=True, env=_env(), timeout=120)
        assert r.returncode == 2
        assert r.stderr == (
            f"sha.batch: {address} speaks TLS and this client has no "
            "certificate: give --tls-ca-file, --tls-cert and --tls-key (or "
            "set distributed.comm.tls in the dask configuration)\n")
    # Given the certificate, the command's own local cluster speaks TLS.
    r = subprocess.run(
        [sys.executable, "-m", "sha.batch", *caps, "--workers", "2",
         "--tls-ca-file", pem["ca.pem"], "--tls-cert", pem["cert.pem"],
         "--tls-key", pem["key.pem"], "--out", str(out)],
        capture_output=True, text=True, env=_env())
    assert r.returncode == 0, r.stderr
    assert "sha.batch: scheduler tls://127.0.0.1:" in r.stderr
    got = pd.read_csv(out, keep_default_na=False, na_values=[""])
    pd.testing.assert_frame_equal(got.drop(columns=batch.TIMING_COLUMNS),
                                  _comparable(expected))


def test_a_damaged_capture_gives_its_rows_with_the_fault(sessions, tmp_path):
    cap, truth = sessions[0]
    cut = tmp_path / "cut.cap"
    data = open(cap, "rb").read()
    cut.write_bytes(data[:len(data) // 2])
    table = batch.sequential([str(cut)], [truth])
    assert len(table) == 3 and (table.packets > 0).all()
    assert table.fault.str.startswith(f"{cut}: offset ").all()


@pytest.mark.parametrize("args, message", [
    (["missing.cap"], "no capture missing.cap"),
    (["{cap}", "--truth-dir", "{tmp}"], "no ground truth"),
    (["{cap}", "--tls-cert", "x.pem"], "TLS needs"),
])
def test_what_the_command_refuses_before_starting_a_cluster(
        sessions, tmp_path, capsys, args, message):
    args = [a.format(cap=sessions[0][0], tmp=tmp_path) for a in args]
    assert batch.main(args) == 2
    assert message in capsys.readouterr().err


# A worker preload (the dask configuration's distributed.worker.preload)
# that makes a replay of a capture whose name holds "poison" kill its own
# worker process, as a crash in a task would; and one that kills every
# worker while it starts.
POISON = '''
import os, signal, sys
import sha.replay
module = sys.modules["sha.replay"]
if not hasattr(module, "real_replay"):  # dask imports a preload twice
    module.real_replay = module.replay
    def replay(capture, *args, **kwargs):
        if "poison" in str(capture):
            os.kill(os.getpid(), signal.SIGKILL)
        return module.real_replay(capture, *args, **kwargs)
    module.replay = replay
'''
DIE_AT_START = '''
import os, signal
def dask_setup(worker):
    os.kill(os.getpid(), signal.SIGKILL)
'''


def _preloaded(tmp_path, text, **extra):
    script = tmp_path / "preload.py"
    script.write_text(text)
    env = _env()
    env["DASK_DISTRIBUTED__WORKER__PRELOAD"] = f'["{script}"]'
    env.update(extra)
    return env


def test_a_task_that_keeps_killing_its_worker_is_a_fault_row(
        sessions, expected, tmp_path):
    poison = tmp_path / "poison.cap"
    shutil.copy(sessions[0][0], poison)
    caps = [sessions[0][0], str(poison), sessions[1][0]]
    out = tmp_path / "table.csv"
    env = _preloaded(tmp_path, POISON,
                     DASK_DISTRIBUTED__SCHEDULER__ALLOWED_FAILURES="1")
    r = subprocess.run([sys.executable, "-m", "sha.batch", *caps,
                        "--workers", "2", "--out", str(out)],
                       capture_output=True, text=True, env=env, timeout=240)
    assert r.returncode == 1, r.stderr
    # Named in one line; not a KilledWorker raised out of the command
    # (distributed may still log the closed connections of the dead).
    assert f"sha.batch: {poison}: its worker died on every try" in r.stderr
    assert "distributed.scheduler.KilledWorker:" not in r.stderr
    assert "Error" not in r.stderr.strip().splitlines()[-1]
    table = batch.read_table(out)
    bad = table[table.capture == str(poison)]
    assert len(bad) == 1 and bad.code.isna().all()
    assert bad.fault.iloc[0].startswith("its worker died on every try")
    good = table[table.capture != str(poison)].reset_index(drop=True)
    want = expected[expected.capture.isin(caps)].reset_index(drop=True)
    pd.testing.assert_frame_equal(_comparable(good), _comparable(want))


def test_workers_that_die_while_starting_end_in_a_clear_message(
        sessions, tmp_path):
    env = _preloaded(tmp_path, DIE_AT_START)
    start = time.monotonic()
    r = subprocess.run([sys.executable, "-m", "sha.batch", sessions[0][0],
                        "--workers", "2", "--startup-timeout", "10",
                        "--out", str(tmp_path / "t.csv")],
                       capture_output=True, text=True, env=env, timeout=120)
    assert r.returncode == 2
    assert "sha.batch: the local cluster did not start within 10 s" in \
        r.stderr
    assert time.monotonic() - start < 90
    assert not (tmp_path / "t.csv").exists()


def test_tasks_past_the_overall_timeout_are_fault_rows(sessions, tmp_path):
    long_cap, long_truth = simulate(tmp_path, "long", "--seed", 21,
                                    "--stocks", 2, "--futures", 0,
                                    "--seconds", 900, "--rate", 40)
    out = tmp_path / "table.csv"
    r = subprocess.run([sys.executable, "-m", "sha.batch", long_cap,
                        sessions[0][0], "--workers", "1", "--timeout", "0.5",
                        "--out", str(out)],
                       capture_output=True, text=True, env=_env(),
                       timeout=120)
    assert r.returncode == 1, r.stderr
    table = batch.read_table(out)
    late = table[table.fault.str.startswith("not finished within the "
                                            "timeout of 0.5 s")]
    assert str(long_cap) in set(late.capture)


def test_directories_and_captures_without_instruments_are_rows(
        sessions, expected, tmp_path):
    text = tmp_path / "notes.cap"
    text.write_text("not a capture")
    folder = tmp_path / "folder.cap"
    folder.mkdir()
    caps = [str(folder), sessions[0][0], str(text)]
    out = tmp_path / "table.csv"
    r = subprocess.run([sys.executable, "-m", "sha.batch", *caps,
                        "--workers", "2", "--out", str(out), "--quiet"],
                       capture_output=True, text=True, env=_env(),
                       timeout=240)
    assert r.returncode == 1 and "Traceback" not in r.stderr, r.stderr
    table = batch.read_table(out)
    assert list(dict.fromkeys(table.capture)) == caps
    faults = dict(zip(table.capture, table.fault))
    assert faults[str(folder)] == f"{folder}: a directory, not a capture file"
    assert faults[str(text)] == f"{text}: offset 0: not a capture file " \
        "(bad magic)"
    assert faults[sessions[0][0]] == ""
    # The fault columns read back as text: "" where there was none.
    assert table.fault.map(type).eq(str).all()
    assert table.truth_fault.map(type).eq(str).all()
    assert table.code.dtype == "Int64" and table.code.isna().sum() == 2
    # pandas' own reader would make the empty ones NaN: read_table is the
    # way back, and says so.
    assert pd.read_csv(out).fault.isna().any()
    assert "read_table" in batch.__doc__


def test_a_task_that_raises_is_tried_again_then_a_fault_row(cluster,
                                                            sessions,
                                                            tmp_path):
    _, client = cluster
    cap = sessions[0][0]
    missing = str(tmp_path / "gone.truth")
    table = batch.run(client, [cap, sessions[1][0]], [missing, None],
                      retries=2, timeout=120)
    bad = table[table.capture == cap]
    assert len(bad) == 1 and bad.code.isna().all()
    assert bad.fault.iloc[0].startswith(
        "task failed (3 tries): FileNotFoundError: ")
    assert (table[table.capture != cap].fault == "").all()
