"""Speed-up of batch replays with the number of workers.

    PYTHONPATH=python /usr/bin/python3 python/bench/batch_bench.py \
        [--sessions 16] [--workers 1,2,4,8] [--repeat 3]

Simulates the sessions with the build's sha-sim, starts a local cluster
(worker processes, one thread each) for every worker count, lets every
worker import the package, and times the batch from submission to the
gathered table, the worker counts taking turns round after round; the
median over the rounds, the speed-up against the first count and its
share of linear, and how busy the workers were with replaying. Every
worker count must give the same table. The clusters' start is not timed:
a real cluster is started once.
"""

import argparse
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[2]


def simulate(directory, n, args):
    sim = ROOT / "build" / "default" / "tools" / "sha-sim"
    out = []
    for seed in range(1, n + 1):
        cap = directory / f"s{seed:02d}.cap"
        truth = directory / f"s{seed:02d}.truth"
        subprocess.run([str(sim), "--seed", str(seed), *args, str(cap),
                        str(truth)], check=True, capture_output=True)
        out.append((str(cap), str(truth)))
    return out


def warm(dask_worker=None):
    import sha.replay  # noqa: F401
    return os.getpid()


def task_seconds(table):
    """Seconds the tasks spent replaying, summed: the work, whatever the
    number of workers."""
    per = table.groupby("capture").agg(packets=("packets", "sum"),
                                       rate=("packets_per_s", "first"))
    return float((per.packets / per.rate).sum())


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--sessions", type=int, default=16)
    p.add_argument("--workers", default="1,2,4,8")
    p.add_argument("--repeat", type=int, default=5)
    p.add_argument("--sim", default="--stocks 3 --futures 1 --seconds 1800 "
                   "--rate 6", help="sha-sim options of each session")
    a = p.parse_args()
    from distributed import Client
    from sha import batch

    counts = [int(w) for w in a.workers.split(",")]
    times = {n: [] for n in counts}
    work = {n: [] for n in counts}
    with tempfile.TemporaryDirectory() as d:
        sessions = simulate(pathlib.Path(d), a.sessions, a.sim.split())
        caps, truths = map(list, zip(*sessions))
        # Every cluster at once, and the worker counts taking turns in each
        # round, so that the load of a shared machine weighs on all alike.
        clusters = {n: batch.local_cluster(n) for n in counts}
        clients = {n: Client(c) for n, c in clusters.items()}
        try:
            for client in clients.values():
                client.run(warm)
            reference = None
            for _ in range(a.repeat):
                for n in counts:
                    start = time.perf_counter()
                    table = batch.run(clients[n], caps, truths)
                    times[n].append(time.perf_counter() - start)
                    work[n].append(task_seconds(table))
                    fixed = table.drop(columns=batch.TIMING_COLUMNS)
                    if reference is None:
                        reference = fixed
                    elif not fixed.equals(reference):
                        sys.exit(f"{n} workers gave another table")
                    packets = int(table.packets.sum())
        finally:
            for n in counts:
                clients[n].close()
                clusters[n].close()
    cores = len(os.sched_getaffinity(0))
    print(f"{a.sessions} sessions ({a.sim}), {packets:,} packets; "
          f"{cores} cores available, load average "
          f"{os.getloadavg()[0]:.1f}; medians of {a.repeat} rounds")
    print("| workers | seconds | packets/s | speed-up | of linear | "
          "replay work / (workers x seconds) |")
    print("|---|---|---|---|---|---|")
    med = {n: statistics.median(times[n]) for n in counts}
    base = med[counts[0]] * counts[0]
    for n in counts:
        up = base / med[n]
        busy = statistics.median(work[n]) / (n * med[n])
        print(f"| {n} | {med[n]:.2f} | {packets / med[n]:,.0f} | "
              f"{up:.2f}x | {up / n:.0%} | {busy:.0%} |")
    for n in counts:
        print(f"{n} workers: " + ", ".join(f"{t:.2f}" for t in times[n]))


if __name__ == "__main__":
    main()
