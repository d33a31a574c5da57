"""Batch replays across a Dask cluster.

    python3 -m sha.batch CAPTURES... [--truth-dir D] [--scheduler ADDRESS]
                         [--workers N] [--out table.csv]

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
docs/batch.md has the rest.
"""

import argparse
import ipaddress
import math
import os
import sys
import time
import urllib.parse
import uuid

COLUMNS = (["capture", "code", "market", "packets", "packets_per_s",
            "samples"] +
           [f"{e}_{m}" for e in ("engine", "risk_averse", "probabilistic")
            for m in ("located", "mae", "within_10pct")] +
           ["fault", "truth_fault"])
# Columns that depend on the machine and its load, not on the replay.
TIMING_COLUMNS = ["packets_per_s"]


def replay_task(capture, truth=None, library=None):
    """Replays one capture in this process's engine; the rows of its
    instruments and its counts, as plain values."""
    from .engine import Engine
    from .replay import replay
    run = replay(capture, truth=truth, engine=Engine(library), samples=False)
    rate = run.packets_per_s
    rows = sorted(run.rows(), key=lambda r: r["code"])
    for r in rows:
        r["capture"] = str(capture)
        r["packets_per_s"] = rate
        r["fault"] = run.fault or ""
        r["truth_fault"] = run.truth_fault or ""
    return {"capture": str(capture), "records": run.records,
            "packets": run.packets, "seconds": run.seconds,
            "fault": run.fault, "rows": rows, "pid": os.getpid()}


def make_table(results):
    """The gathered table of task results, in the order given."""
    import pandas as pd
    rows = [r for res in results for r in res["rows"]]
    return pd.DataFrame(rows, columns=COLUMNS)


def sequential(captures, truths=None, library=None):
    """The table of replaying the captures one after another in this
    process: what a cluster must give too."""
    truths = truths or [None] * len(captures)
    return make_table([replay_task(c, t, library)
                       for c, t in zip(captures, truths)])


def truth_of(capture, truth_dir):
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


def security_from(ca_file=None, cert=None, key=None, cluster=False):
    """A distributed.security.Security: the client's certificate given,
    else whatever the dask configuration holds (none: plain TCP). For a
    local cluster (cluster=True) the one certificate serves the scheduler
    and the workers too."""
    from distributed.security import Security
    if ca_file or cert or key:
        if not (ca_file and cert and key):
            raise ValueError("TLS needs --tls-ca-file, --tls-cert and "
                             "--tls-key together")
        roles = ("client", "scheduler", "worker") if cluster else ("client",)
        kwargs = {}
        for role in roles:
            kwargs[f"tls_{role}_cert"] = cert
            kwargs[f"tls_{role}_key"] = key
        return Security(tls_ca_file=ca_file, require_encryption=True,
                        **kwargs)
    return Security()


def is_loopback(address):
    host = urllib.parse.urlsplit(address if "://" in address
                                 else "tcp://" + address).hostname
    if host in (None, "localhost"):
        return True
    try:
        return ipaddress.ip_address(host).is_loopback
    except ValueError:
        return False


def local_cluster(workers, security=None):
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


def submit(client, captures, truths, library=None, retries=2):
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
                         [library] * len(captures), pure=False,
                         retries=retries, key=[keys[i] for i in order])
    by_key = {f.key: f for f in futures}
    return [by_key[k] for k in keys]


def _size(path):
    try:
        return os.path.getsize(path)
    except OSError:
        return 0


def gather(futures, progress=None):
    """The table of submitted tasks, in the order they were submitted,
    gathered as they finish."""
    from distributed import as_completed
    order = {f.key: i for i, f in enumerate(futures)}
    results = [None] * len(futures)
    for n, fut in enumerate(as_completed(futures), 1):
        res = fut.result()
        results[order[fut.key]] = res
        if progress:
            progress(n, len(futures), res)
    return make_table(results)


def run(client, captures, truths, library=None, retries=2, progress=None):
    """Replays the captures on the client's cluster; the gathered table.
    A task whose worker dies is run again elsewhere (the scheduler's
    allowed-failures), one that raises up to `retries` times more."""
    return gather(submit(client, captures, truths, library, retries),
                  progress)


def _print_progress(n, total, res):
    rate = res["packets"] / res["seconds"] if res["seconds"] else math.nan
    fault = f" (stopped: {res['fault']})" if res["fault"] else ""
    print(f"[{n}/{total}] {res['capture']}: {res['packets']} packets, "
          f"{rate:,.0f} packets/s{fault}", file=sys.stderr, flush=True)


def parse_args(argv):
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
    p.add_argument("--quiet", action="store_true",
                   help="no progress lines on stderr")
    return p.parse_args(argv)


def main(argv=None):
    args = parse_args(argv)
    from distributed import Client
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
    cluster = None
    if args.scheduler:
        if not args.scheduler.startswith("tls://") and \
                not is_loopback(args.scheduler):
            print(f"sha.batch: warning: {args.scheduler} is reached without "
                  "TLS; anyone who can reach that scheduler can run code on "
                  "its workers", file=sys.stderr)
        client = Client(args.scheduler, security=security)
        if args.workers:
            client.wait_for_workers(args.workers)
    else:
        workers = args.workers or min(os.cpu_count() or 1,
                                      len(args.captures))
        cluster = local_cluster(max(1, workers), security)
        client = Client(cluster)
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
                    args.retries, None if args.quiet else _print_progress)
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
    if not args.quiet:
        packets = int(table["packets"].sum()) if len(table) else 0
        print(f"{len(args.captures)} captures, {packets} packets in "
              f"{secs:.2f} s", file=sys.stderr)
    return 1 if (table["fault"] != "").any() else 0


if __name__ == "__main__":
    sys.exit(main())
