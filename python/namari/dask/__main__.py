"""python3 -m namari.dask: files converted on a Dask cluster into a folder.

    python3 -m namari.dask [--encoding utf-8|shift_jis] [--scheduler ADDRESS | --workers N]
                           [--blocksize SIZE] [--vocabulary FILE]... [--add-vocabulary FILE]...
                           SRC... DEST

Status 0 when every file was converted, 1 when some failed (each told on
a line of its own) or the cluster failed, 2 when the arguments, a
vocabulary file or the plan are refused, before anything is written. Interrupted by SIGINT, SIGTERM or
SIGHUP, the command stops its tasks, removes what they were writing, says
how many files it completed and ends by the same signal.
"""

from __future__ import annotations

import argparse
import logging
import os
import signal
import sys
import time
from typing import TYPE_CHECKING, Callable

from namari._options import add_vocabulary_options, vocabulary_or_exit
from namari.dask import DEFAULT_BLOCKSIZE, ENCODINGS, ClusterError
from namari.dask.plan import Plan, PlanError, plan_files

if TYPE_CHECKING:
    from namari import Vocabulary
    from namari.dask.run import Tally

SIGNALS = tuple(getattr(signal, name) for name in ("SIGINT", "SIGTERM", "SIGHUP")
                if hasattr(signal, name))


class Interrupted(BaseException):
    def __init__(self, signum: int) -> None:
        super().__init__(signum)
        self.signum = signum


class Signals:
    """Notes the first of SIGNALS to arrive; check() raises Interrupted once
    one has, at the places where the command can stop cleanly. A second
    Ctrl-C, while the command stops, ends it at once: what the run wrote is
    then left to the next run into DEST to remove. (A hangup may come twice,
    from the terminal and from the shell.)"""

    def __init__(self) -> None:
        self.signum: int | None = None
        for signum in SIGNALS:
            signal.signal(signum, self._note)

    def _note(self, signum: int, frame: object) -> None:
        if self.signum is None:
            self.signum = signum
        elif signum == signal.SIGINT:
            signal.signal(signum, signal.SIG_DFL)
            os.kill(os.getpid(), signum)

    def check(self) -> None:
        if self.signum is not None:
            raise Interrupted(self.signum)



def positive_size(text: str) -> int:
    from dask.utils import parse_bytes

    try:
        size = parse_bytes(text) if text.strip() else 0
    except ValueError:
        size = 0
    if size < 1:
        raise argparse.ArgumentTypeError(f"must be a positive size, such as 64MiB, not {text!r}")
    return size


def parse_arguments(argv: list[str] | None) -> argparse.Namespace:
    parser = argparse.ArgumentParser(
        prog="python3 -m namari.dask",
        description="Convert files as namari (or namari-sjis, for Shift_JIS) would, on a Dask "
        "cluster, each into DEST under its own name; the files under a folder SRC keep their "
        "paths within it.")
    parser.add_argument("--encoding", choices=ENCODINGS, default="utf-8",
                        help="utf-8: namari's text rules (the default); shift_jis: namari-sjis's")
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--scheduler", metavar="ADDRESS",
                       help="the scheduler of a running cluster, such as tcp://host:8786")
    where.add_argument("--workers", metavar="N", type=int,
                       help="the number of worker processes of the local cluster started when no "
                       "scheduler is given (default: one for each core)")
    parser.add_argument("--blocksize", metavar="SIZE", type=positive_size,
                        default=DEFAULT_BLOCKSIZE,
                        help="split files larger than this into blocks of about this size, "
                        "such as 64MiB (default: %(default)s bytes)")
    add_vocabulary_options(parser)
    parser.add_argument("sources", nargs="+", metavar="SRC", help="a file, or a folder of files")
    parser.add_argument("dest", metavar="DEST", help="the folder the outputs are written to")
    arguments = parser.parse_args(argv)
    if arguments.workers is not None and arguments.workers < 1:
        parser.error("--workers must be at least 1")
    return arguments


def say(message: str) -> None:
    """One line on standard error, which may be gone (SIGHUP)."""
    try:
        print(f"namari.dask: {message}", file=sys.stderr, flush=True)
    except OSError:
        pass


def main(argv: list[str] | None = None) -> int:
    # Before distributed is imported, which takes a second: the command
    # answers these signals from its first moment.
    signals = Signals()
    # What the libraries log outside distributed's own loggers (tracebacks
    # of tasks of theirs cancelled when a worker dies) is not for the
    # user: the command tells every failure itself.
    logging.getLogger().addHandler(logging.NullHandler())
    arguments = parse_arguments(argv)
    # Read before anything else, as namari reads it: a fault in a file
    # stops the command before it plans or writes anything.
    vocabulary = vocabulary_or_exit(arguments, say)
    plan = None
    try:
        signals.check()
        try:
            plan = plan_files(arguments.sources, arguments.dest, signals.check)
        except PlanError as error:
            say(str(error))
            return 2
        from namari.dask.run import Tally

        tally = Tally(plan)
        os.makedirs(plan.dest, exist_ok=True)  # made even when nothing is to be converted
        if plan.files:
            convert(plan, arguments, tally, signals.check, vocabulary)
    except Interrupted as stop:
        end_by_signal(stop.signum, plan)
    except ClusterError as error:
        end_at_once(str(error))
    except OSError as error:  # DEST cannot be made, the scheduler cannot be reached
        say(str(error))
        return 1
    for file, why in tally.failures:
        say(f"{file}: {why}")
    if tally.failures:
        say(f"{len(tally.converted)} files converted, {len(tally.failures)} failed")
        return 1
    return 0


def convert(plan: Plan, arguments: argparse.Namespace, tally: Tally, check: Callable[[], None],
            vocabulary: Vocabulary | None) -> None:
    import distributed

    from namari.dask import cluster
    from namari.dask.run import run_plan

    started = time.monotonic()
    if arguments.scheduler:
        context = cluster.bounded(lambda: distributed.Client(arguments.scheduler, timeout=30),
                                  40, check, f"no answer from {arguments.scheduler}")
    else:
        # The command tells every failure itself, on one line each.
        cluster.quiet_resource_tracker()
        context = cluster.local_cluster(arguments.workers, check, logs="critical")
    with context as client:
        # An external cluster's workers may come and go; a local one's must
        # be there.
        watch = (lambda: None) if arguments.scheduler else cluster.Watch(client, started)
        try:
            run_plan(plan, client, arguments.encoding, arguments.blocksize, tally, check, watch,
                     progress=sys.stdout.isatty(), vocabulary=vocabulary)
        # The run's tasks are stopped and their files removed by now: the
        # command ends at once, without closing the cluster, which takes
        # seconds (or never ends, when it failed).
        except Interrupted as stop:
            end_by_signal(stop.signum, plan)
        except ClusterError as error:
            end_at_once(str(error))


def end_at_once(message: str) -> None:
    say(message)
    kill_workers()
    os._exit(1)


def kill_workers() -> None:
    if "distributed" in sys.modules:
        from namari.dask import cluster

        cluster.kill_all()


def end_by_signal(signum: int, plan: Plan | None) -> None:
    """Says how far the run went, then ends by the signal that stopped it:
    the shell sees 128 + its number."""
    kill_workers()
    name = signal.Signals(signum).name
    if plan is None:
        say(f"interrupted by {name}")
    else:
        total = len(plan.files) + len(plan.failures)
        say(f"interrupted by {name}: {plan.completed()} of {total} files converted")
    signal.signal(signum, signal.SIG_DFL)
    os.kill(os.getpid(), signum)
    sys.exit(128 + signum)  # should the signal not end the process


if __name__ == "__main__":
    sys.exit(main())
