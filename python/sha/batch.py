"""Batch replays across a Dask cluster.

    python3 -m sha.batch CAPTURES... [--truth-dir D] [--scheduler ADDRESS]
                         [--workers N] [--out table.csv]
                         [--startup-timeout S] [--timeout S]

Each capture is one task: a worker process replays it into its engine and
returns, per instrument, the packets and each estimator's accuracy. The
client gathers one table, a row per capture and instrument, in the order
the captures were given. To spread one market day over the workers, split
it first (``sha-capture split --by-instrument``) and pass the parts: each
part then is one instrument's task.

The library holds one engine per process, so the workers must be
processes with one thread each: the local cluster is made so, and tasks
sent to a worker with more threads still take turns on its engine.

Without --scheduler a LocalCluster is started on this machine, listening
on the loopback address only. A Dask scheduler runs whatever task it is
sent: one that others can reach must use TLS (--tls-ca-file, --tls-cert,
--tls-key, or the dask configuration's distributed.comm.tls settings).
A task that cannot finish (its worker died too often, it raised on every
try, the overall --timeout passed) becomes a row with its fault, and the
table and the CSV are still written; the command then exits with 1. A
cluster that has no worker within --startup-timeout ends the command with
a message instead of waiting for ever. read_table() reads the CSV back
with the columns' types (the fault columns stay text).

docs/batch.md has the rest.
"""

from __future__ import annotations

import argparse
import ipaddress
import math
import os
import sys
import threading
import time
import urllib.parse
import uuid
from typing import Any, Callable, List, Optional, Sequence

from .errors import BatchError, ShaValueError

_ESTIMATORS = ("engine", "risk_averse", "probabilistic", "estimate")
COLUMNS = (["capture", "code", "market", "packets", "packets_per_s",
            "samples"] +
           [f"{e}_{m}" for e in _ESTIMATORS
            for m in ("located", "mae", "within_10pct")] +
           ["estimate_in_range", "fault", "truth_fault"])
TEXT_COLUMNS = ["capture", "market", "fault", "truth_fault"]
# Columns that depend on the machine and its load, not on the replay.
TIMING_COLUMNS = ["packets_per_s"]
DEFAULT_STARTUP_TIMEOUT = 60.0


def replay_task(capture: str, truth: Optional[str] = None,
                library: Optional[str] = None, retries: int = 0) -> dict:
    """Replays one capture in this process's engine; the rows of its
    instruments and its counts, as plain values. A capture that is not
    one, or names no instrument before its fault, still gives one row: the
    capture with its fault.

    The task never raises: an error is tried again up to `retries` times
    and then becomes the fault of its row. (Debian's distributed cannot
    always hand a task's traceback back to the client, whose future then
    never completes: a failure kept inside the result cannot go astray.)"""
    for attempt in range(retries + 1):
        try:
            return _replay_task(capture, truth, library)
        except Exception as e:  # the row reports it
            failure = e
    text = str(failure).strip().splitlines()
    tries = f" ({retries + 1} tries)" if retries else ""
    return fault_result(capture, f"task failed{tries}: "
                        f"{type(failure).__name__}: "
                        f"{text[0] if text else ''}".rstrip(": "))


def _replay_task(capture, truth, library):
    from .engine import Engine
    from .replay import replay
    run = replay(capture, truth=truth, engine=Engine(library), samples=False,
                 strict=False)
    rate = run.packets_per_s
    rows = sorted(run.rows(), key=lambda r: r["code"])
    if not rows and (run.fault or run.truth_fault):
        rows = [{"code": None, "market": "", "packets": 0, "samples": 0}]
    for r in rows:
        r["capture"] = str(capture)
        r["packets_per_s"] = rate
        r["fault"] = run.fault or ""
        r["truth_fault"] = run.truth_fault or ""
    return {"capture": str(capture), "records": run.records,
            "packets": run.packets, "seconds": run.seconds,
            "fault": run.fault, "rows": rows, "pid": os.getpid()}


def fault_result(capture: str, fault: str) -> dict:
    """The result of a task that could not finish: one row, its fault."""
    return {"capture": str(capture), "records": 0, "packets": 0,
            "seconds": 0.0, "fault": fault, "pid": None,
            "rows": [{"capture": str(capture), "code": None, "market": "",
                      "packets": 0, "samples": 0, "fault": fault,
                      "truth_fault": ""}]}


def make_table(results: Sequence[dict]) -> Any:
    """The gathered table of task results, in the order given. code is a
    nullable integer (missing on a fault row without an instrument); the
    text columns are text, "" where empty."""
    import pandas as pd
    rows = [r for res in results for r in res["rows"]]
    return _typed(pd.DataFrame(rows, columns=COLUMNS))


def _typed(table):
    table["code"] = table["code"].astype("Int64")
    for col in TEXT_COLUMNS:
        table[col] = table[col].fillna("").astype(str)
    for col in COLUMNS:
        if col.endswith("_located") or col in ("packets", "samples"):
            table[col] = table[col].fillna(0).astype("int64")
    return table


def read_table(path: Any) -> Any:
    """A table the command wrote (--out), with its columns' types: the
    fault columns read back as text ("" where there was none), not NaN."""
    import pandas as pd
    table = pd.read_csv(path, dtype={c: str for c in TEXT_COLUMNS},
                        keep_default_na=False,
                        na_values={c: [""] for c in COLUMNS
                                   if c not in TEXT_COLUMNS})
    return _typed(table)


def sequential(captures: Sequence[str],
               truths: Optional[Sequence[Optional[str]]] = None,
               library: Optional[str] = None) -> Any:
    """The table of replaying the captures one after another in this
    process: what a cluster must give too."""
    truths = truths or [None] * len(captures)
    return make_table([replay_task(c, t, library)
                       for c, t in zip(captures, truths)])


def truth_of(capture: str, truth_dir: Optional[str]) -> Optional[str]:
    """The ground truth of a capture: STEM.truth in truth_dir (required
    there when truth_dir is given), else beside the capture if present."""
    stem = os.path.splitext(os.path.basename(capture))[0]
    if truth_dir is not None:
        path = os.path.join(truth_dir, stem + ".truth")
        if not os.path.exists(path):
            raise FileNotFoundError(f"no ground truth {path} for {capture}")
        return path
    beside = os.path.splitext(capture)[0] + ".truth"
    return beside if os.path.exists(beside) else None


def security_from(ca_file: Optional[str] = None, cert: Optional[str] = None,
                  key: Optional[str] = None, cluster: bool = False) -> Any:
    """A distributed.security.Security: the client's certificate given,
    else whatever the dask configuration holds (none: plain TCP). For a
    local cluster (cluster=True) the one certificate serves the scheduler
    and the workers too."""
    from distributed.security import Security
    if ca_file or cert or key:
        if not (ca_file and cert and key):
            raise ShaValueError("TLS needs --tls-ca-file, --tls-cert and "
                             "--tls-key together")
        roles = ("client", "scheduler", "worker") if cluster else ("client",)
        kwargs = {}
        for role in roles:
            kwargs[f"tls_{role}_cert"] = cert
            kwargs[f"tls_{role}_key"] = key
        return Security(tls_ca_file=ca_file, require_encryption=True,
                        **kwargs)
    return Security()


def is_loopback(address: str) -> bool:
    """Whether address (with or without its scheme) names this machine's
    loopback interface."""
    host = urllib.parse.urlsplit(address if "://" in address
                                 else "tcp://" + address).hostname
    if host in (None, "localhost"):
        return True
    try:
        return ipaddress.ip_address(host).is_loopback
    except ValueError:
        return False


def local_cluster(workers: int, security: Any = None) -> Any:
    """A LocalCluster of worker processes with one thread each, listening
    on the loopback address only: the scheduler, the nannies, the workers
    and the small web servers every one of them starts (which would take
    every interface unless told otherwise). With a security that requires
    encryption, the cluster speaks TLS."""
    from distributed import LocalCluster
    kwargs = {}
    if security is not None and security.require_encryption:
        kwargs.update(security=security, protocol="tls://")
    return LocalCluster(n_workers=workers, threads_per_worker=1,
                        processes=True, host="127.0.0.1",
                        dashboard_address="127.0.0.1:0",
                        worker_dashboard_address="127.0.0.1:0",
                        silence_logs=40, **kwargs)


def submit(client: Any, captures: Sequence[str],
           truths: Sequence[Optional[str]], library: Optional[str] = None,
           retries: int = 2) -> list:
    """Sends one replay task per capture to the client's cluster; their
    futures, in the order of the captures. The largest captures go first,
    so that the last tasks to finish are short ones."""
    from . import batch as this  # tasks are named by module, not by value
    # Keys of their own for each call: a key still held from an earlier
    # call would hand back that call's result instead of replaying.
    token = uuid.uuid4().hex[:12]
    keys = [f"sha-replay-{i}-{os.path.basename(c)}-{token}"
            for i, c in enumerate(captures)]
    order = sorted(range(len(captures)), key=lambda i: -_size(captures[i]))
    futures = client.map(this.replay_task, [captures[i] for i in order],
                         [truths[i] for i in order],
                         [library] * len(captures),
                         [retries] * len(captures), pure=False,
                         key=[keys[i] for i in order])
    by_key = {f.key: f for f in futures}
    return [by_key[k] for k in keys]


def _size(path):
    try:
        return os.path.getsize(path)
    except OSError:
        return 0


def gather(futures: list, progress: Optional[Callable] = None,
           timeout: Optional[float] = None,
           captures: Optional[Sequence[str]] = None) -> Any:
    """The table of submitted tasks, in the order they were submitted,
    gathered as they finish. A task that failed for good (its worker died
    more often than the scheduler allows, or it raised on every try)
    gives a fault row; so does every task not finished within timeout
    seconds, which is then cancelled."""
    from distributed import wait
    order = {f.key: i for i, f in enumerate(futures)}
    names = list(captures) if captures is not None else [
        _capture_of(f.key) for f in futures]
    results = [None] * len(futures)
    deadline = None if timeout is None else time.monotonic() + timeout
    pending = set(futures)
    n = 0
    while pending:
        left = None if deadline is None else deadline - time.monotonic()
        if left is not None and left <= 0:
            break
        try:
            done, pending = wait(list(pending), timeout=left,
                                 return_when="FIRST_COMPLETED")
        except TimeoutError:
            break
        pending = set(pending)
        for fut in sorted(done, key=lambda f: order[f.key]):
            n += 1
            i = order[fut.key]
            if fut.status == "finished":
                res = fut.result()
            else:
                res = fault_result(names[i], _failure(fut.exception()))
            results[i] = res
            if progress:
                progress(n, len(futures), res)
    late = [f for f in futures if results[order[f.key]] is None]
    for f in late:
        f.cancel()
        i = order[f.key]
        results[i] = fault_result(
            names[i], f"not finished within the timeout of {timeout:g} s")
        if progress:
            n += 1
            progress(n, len(futures), results[i])
    return make_table(results)


def _failure(exc: BaseException) -> str:
    """A task's failure in one line."""
    name = type(exc).__name__
    if name == "KilledWorker":
        return ("its worker died on every try (KilledWorker: the scheduler "
                "gave up after distributed.scheduler.allowed-failures "
                "deaths)")
    text = str(exc).strip().splitlines()
    return f"task failed: {name}: {text[0] if text else ''}".rstrip(": ")


def _capture_of(key: str) -> str:
    return str(key)


def run(client: Any, captures: Sequence[str],
        truths: Sequence[Optional[str]], library: Optional[str] = None,
        retries: int = 2, progress: Optional[Callable] = None,
        timeout: Optional[float] = None) -> Any:
    """Replays the captures on the client's cluster; the gathered table.
    A task whose worker dies is run again elsewhere (the scheduler's
    allowed-failures), one that raises is tried up to `retries` times
    more in its worker; one that still fails, or is not done within
    timeout seconds, is a fault row."""
    return gather(submit(client, captures, truths, library, retries),
                  progress, timeout, captures)


def _print_progress(n, total, res):
    rate = res["packets"] / res["seconds"] if res["seconds"] else math.nan
    fault = f" (stopped: {res['fault']})" if res["fault"] else ""
    print(f"[{n}/{total}] {res['capture']}: {res['packets']} packets, "
          f"{rate:,.0f} packets/s{fault}", file=sys.stderr, flush=True)


def parse_args(argv: Optional[List[str]]) -> argparse.Namespace:
    """The command's options."""
    p = argparse.ArgumentParser(
        prog="python3 -m sha.batch",
        description="Replay captures in parallel on a Dask cluster and "
                    "gather one accuracy table.")
    p.add_argument("captures", nargs="+", metavar="CAPTURE")
    p.add_argument("--truth-dir", metavar="D",
                   help="ground truth of CAPTURE is D/STEM.truth (default: "
                        "STEM.truth beside the capture, if present)")
    p.add_argument("--scheduler", metavar="ADDRESS",
                   help="an existing scheduler (tls://host:port); without "
                        "it a local cluster is started on 127.0.0.1")
    p.add_argument("--workers", type=int, metavar="N",
                   help="worker processes of the local cluster (default: "
                        "cores, at most one per capture); with --scheduler, "
                        "wait for N workers")
    p.add_argument("--out", metavar="CSV", help="write the table here")
    p.add_argument("--lib", metavar="PATH",
                   help="libsha.so for the workers (default: SHA_LIBRARY "
                        "or the build tree, on each worker)")
    p.add_argument("--retries", type=int, default=2,
                   help="reruns of a task that raises (2)")
    p.add_argument("--tls-ca-file", metavar="FILE")
    p.add_argument("--tls-cert", metavar="FILE",
                   help="this client's certificate")
    p.add_argument("--tls-key", metavar="FILE")
    p.add_argument("--startup-timeout", type=float, metavar="S",
                   default=DEFAULT_STARTUP_TIMEOUT,
                   help="give up when the cluster has no worker (or not "
                        "the --workers asked for) after S seconds "
                        f"({DEFAULT_STARTUP_TIMEOUT:g})")
    p.add_argument("--timeout", type=float, metavar="S",
                   help="tasks not finished S seconds after they were sent "
                        "become fault rows (default: no limit)")
    p.add_argument("--quiet", action="store_true",
                   help="no progress lines on stderr")
    return p.parse_args(argv)


def _tls_message(address: str, exc: BaseException) -> Optional[str]:
    """One line for a TLS mismatch between this client and a scheduler,
    or None for another error."""
    text = f"{type(exc).__name__}: {exc}"
    if "ssl_context" in text or "TLS expects" in text:
        return (f"{address} speaks TLS and this client has no certificate: "
                "give --tls-ca-file, --tls-cert and --tls-key (or set "
                "distributed.comm.tls in the dask configuration)")
    if "SSL" in text or "CERTIFICATE" in text.upper():
        return (f"TLS with {address} failed ({text.splitlines()[0]}): check "
                "that the certificate is signed by the scheduler's CA and "
                "names this host")
    return None


def start_local_cluster(workers: int, security: Any, timeout: float
                        ) -> Any:
    """A local cluster whose workers have joined within timeout seconds.
    Raises BatchError otherwise (workers that die while starting would
    keep the cluster starting for ever), after stopping what it started."""
    made = {}

    def start():
        try:
            made["cluster"] = local_cluster(workers, security)
        except BaseException as e:  # handed to the waiting thread
            made["error"] = e
    t = threading.Thread(target=start, daemon=True)
    t.start()
    t.join(timeout)
    if t.is_alive() or "error" in made:
        _stop_children()
        why = (f"{type(made['error']).__name__}: {made['error']}"
               if "error" in made else "still starting")
        raise BatchError(
            f"the local cluster did not start within {timeout:g} s ({why}); "
            "workers that die while starting (a broken preload, no memory, "
            "the library failing to load) are the usual cause")
    return made["cluster"]


def _stop_children():
    """Ends the processes this process started (the local cluster's
    nannies and workers), by their ids."""
    try:
        import psutil
    except ImportError:
        return
    for child in psutil.Process().children(recursive=True):
        try:
            child.kill()
        except psutil.Error:
            pass


def connect(args: argparse.Namespace, security: Any) -> tuple:
    """(client, cluster or None) for the command's options; BatchError
    with one line when no cluster can serve within the start-up time."""
    from distributed import Client
    timeout = args.startup_timeout
    if args.scheduler:
        try:
            client = Client(args.scheduler, security=security,
                            timeout=timeout)
        except Exception as e:
            raise BatchError(_tls_message(args.scheduler, e) or
                             f"cannot reach the scheduler {args.scheduler} "
                             f"within {timeout:g} s: {type(e).__name__}: "
                             f"{e}") from None
        if args.workers:
            try:
                client.wait_for_workers(args.workers, timeout=timeout)
            except Exception:
                have = len(client.scheduler_info()["workers"])
                client.close()
                raise BatchError(
                    f"{args.scheduler} has {have} of the {args.workers} "
                    f"workers asked for after {timeout:g} s") from None
        return client, None
    workers = args.workers or min(os.cpu_count() or 1, len(args.captures))
    cluster = start_local_cluster(max(1, workers), security, timeout)
    return Client(cluster), cluster


def main(argv: Optional[List[str]] = None) -> int:
    """The command: 0 when every capture replayed cleanly, 1 when a row has a fault, 2 when it could not start."""
    args = parse_args(argv)
    try:
        truths = [truth_of(c, args.truth_dir) for c in args.captures]
        security = security_from(args.tls_ca_file, args.tls_cert,
                                 args.tls_key, cluster=not args.scheduler)
    except (OSError, ValueError) as e:
        print(f"sha.batch: {e}", file=sys.stderr)
        return 2
    for c in args.captures:
        if not os.path.exists(c):
            print(f"sha.batch: no capture {c}", file=sys.stderr)
            return 2
    if args.scheduler and not args.scheduler.startswith("tls://") and \
            not is_loopback(args.scheduler):
        print(f"sha.batch: warning: {args.scheduler} is reached without "
              "TLS; anyone who can reach that scheduler can run code on "
              "its workers", file=sys.stderr)
    try:
        client, cluster = connect(args, security)
    except BatchError as e:
        print(f"sha.batch: {e}", file=sys.stderr)
        return 2
    try:
        info = client.scheduler_info()
        if not args.quiet:
            print(f"sha.batch: scheduler {info['address']}, "
                  f"{len(info['workers'])} workers", file=sys.stderr)
        many = [w for w, d in info["workers"].items()
                if d.get("nthreads", 1) > 1]
        if many:
            print(f"sha.batch: warning: {len(many)} workers run several "
                  "threads; their tasks take turns on the one engine of "
                  "each process", file=sys.stderr)
        start = time.perf_counter()
        table = run(client, list(args.captures), truths, args.lib,
                    args.retries, None if args.quiet else _print_progress,
                    args.timeout)
        secs = time.perf_counter() - start
    finally:
        client.close()
        if cluster is not None:
            cluster.close()
    if args.out:
        table.to_csv(args.out, index=False)
    import pandas as pd
    with pd.option_context("display.width", 200, "display.max_columns", 30):
        print(table.drop(columns=["fault", "truth_fault"]).to_string(
            index=False))
    faults = table[table["fault"] != ""]
    for cap, fault in dict(zip(faults["capture"], faults["fault"])).items():
        print(f"sha.batch: {cap}: {fault}", file=sys.stderr)
    if not args.quiet:
        packets = int(table["packets"].sum()) if len(table) else 0
        print(f"{len(args.captures)} captures, {packets} packets in "
              f"{secs:.2f} s", file=sys.stderr)
    return 1 if len(faults) else 0


if __name__ == "__main__":
    sys.exit(main())
