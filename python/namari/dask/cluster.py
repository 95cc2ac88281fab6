"""The client's side of a cluster that may fail: a local cluster that
starts within a bounded time, calls to the scheduler that cannot hang the
command, and a watch for a local cluster left without workers."""

from __future__ import annotations

import contextlib
import logging
import multiprocessing
import os
import signal
import threading
import time
import weakref
from typing import Callable, Iterator, TypeVar

import distributed

from namari.dask import ClusterError

T = TypeVar("T")

# A local cluster starts in about a second; a worker that dies while it
# starts can leave distributed waiting for it forever.
START_TIMEOUT = 30.0
# A local cluster's nannies start a dead worker again within seconds.
NO_WORKERS_TIMEOUT = 15.0
CLOSE_TIMEOUT = 10.0


def bounded(call: Callable[[], T], timeout: float, check: Callable[[], None] = lambda: None,
            what: str | None = None) -> T | None:
    """call() in a thread of its own, waited for at most `timeout` seconds,
    calling check() meanwhile. On a timeout, raises ClusterError naming
    `what`, or returns None if `what` is None; so does an error."""
    outcome: list = []

    def run() -> None:
        try:
            outcome.append((True, call()))
        except BaseException as error:  # handed to the waiting thread
            outcome.append((False, error))

    thread = threading.Thread(target=run, daemon=True)
    thread.start()
    deadline = time.monotonic() + timeout
    while thread.is_alive() and time.monotonic() < deadline:
        thread.join(0.1)
        check()
    if not outcome:
        if what is None:
            return None
        raise ClusterError(f"{what} within {timeout:.0f} s")
    ok, value = outcome[0]
    if ok:
        return value
    if what is None:
        return None
    if isinstance(value, (ClusterError, OSError)) or not isinstance(value, Exception):
        raise value
    raise ClusterError(f"{what}: {value}") from value


@contextlib.contextmanager
def local_cluster(workers: int | None = None, check: Callable[[], None] = lambda: None,
                  logs: str = "error") -> Iterator[distributed.Client]:
    """A client of a cluster of worker processes on this machine, one for
    each core unless told. It starts within START_TIMEOUT seconds or raises
    ClusterError; distributed logs only what is as grave as `logs`, and the
    worker processes leave Ctrl-C to the client."""
    def start() -> distributed.LocalCluster:
        # The cluster's thread, which starts the worker processes, inherits
        # this mask, and they do: Ctrl-C from the terminal, sent to the whole
        # process group, waits blocked in them and never stops one before
        # the preload ignores it.
        if hasattr(signal, "pthread_sigmask"):
            signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGINT})
        cluster = distributed.LocalCluster(
            n_workers=workers or os.cpu_count() or 1, threads_per_worker=1, processes=True,
            dashboard_address=":0", silence_logs=getattr(logging, logs.upper()),
            preload=["namari.dask.blocks"])
        _clusters.add(cluster)
        return cluster

    with _worker_environment(DASK_LOGGING__DISTRIBUTED=logs):
        cluster = bounded(start, START_TIMEOUT, check, "the local cluster did not start")
        try:
            client = bounded(lambda: distributed.Client(cluster), START_TIMEOUT, check,
                             "the local cluster did not answer")
            try:
                yield client
            finally:
                bounded(client.close, CLOSE_TIMEOUT)
        finally:
            pids = worker_pids(cluster)
            bounded(cluster.close, CLOSE_TIMEOUT)
            kill(pids)


@contextlib.contextmanager
def _worker_environment(**variables: str) -> Iterator[None]:
    """Variables that worker processes started meanwhile inherit (their
    logging is set up before they hear from their nanny), unless set."""
    added = {name: value for name, value in variables.items() if name not in os.environ}
    os.environ.update(added)
    try:
        yield
    finally:
        for name in added:
            os.environ.pop(name, None)


def quiet_resource_tracker() -> None:
    """Starts multiprocessing's resource tracker, which outlives a process
    killed by a signal, with its standard error on /dev/null: a command
    that ends by a signal has said what it had to, and the tracker would
    add a warning about the queues of the workers it killed."""
    from multiprocessing import resource_tracker

    saved = os.dup(2)
    try:
        null = os.open(os.devnull, os.O_WRONLY)
        os.dup2(null, 2)
        os.close(null)
        resource_tracker.ensure_running()
    finally:
        os.dup2(saved, 2)
        os.close(saved)


def worker_pids(cluster: distributed.LocalCluster) -> list[int]:
    return [nanny.process.pid for nanny in list(cluster.workers.values())
            if getattr(nanny, "process", None) is not None and nanny.process.pid]


def kill(pids: list[int]) -> None:
    """Ends worker processes that a cluster's close left running."""
    for process in multiprocessing.active_children():
        if process.pid in pids:
            process.kill()
            process.join(1)


_clusters: weakref.WeakSet[distributed.LocalCluster] = weakref.WeakSet()


def kill_all() -> None:
    """For a process about to end: the worker processes of its local
    clusters killed, and their nannies told not to start others."""
    for cluster in list(_clusters):
        for nanny in list(cluster.workers.values()):
            nanny.close_gracefully()
    for process in multiprocessing.active_children():
        process.kill()


class Watch:
    """Raises ClusterError once a local cluster has had no worker for
    NO_WORKERS_TIMEOUT seconds, counted from `since` (when it began to
    start) until a worker shows: its workers died and do not come back."""

    def __init__(self, client: distributed.Client, since: float) -> None:
        self.client = client
        self.seen = since
        self.asked = 0.0

    def __call__(self) -> None:
        now = time.monotonic()
        if now - self.asked < 1:
            return
        self.asked = now
        info = bounded(self.client.scheduler_info, 5)
        if info is not None and info.get("workers"):
            self.seen = now
        elif now - self.seen > NO_WORKERS_TIMEOUT:
            raise ClusterError(f"the local cluster has had no workers for "
                               f"{NO_WORKERS_TIMEOUT:.0f} s: they died or could not start")
