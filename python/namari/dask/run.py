"""One run of a plan on a cluster: its tasks submitted, their outcomes
gathered file by file, and the run stopped when it must end early."""

from __future__ import annotations

import os
import queue
import sys
import time
from dataclasses import dataclass, field
from typing import TYPE_CHECKING, Callable, Sequence

import distributed

from namari.dask import blocks
from namari.dask.cluster import bounded
from namari.dask.plan import FilePlan, Plan
from namari.dask.runfolder import RunFolder

if TYPE_CHECKING:
    from namari import Vocabulary

# Small files go to the workers in batches, up to a block's worth of bytes
# and this many files: a task costs the scheduler about a millisecond,
# more than converting a small file.
BATCH_FILES = 1000


@dataclass
class Tally:
    """What became of a plan's files so far."""

    plan: Plan
    converted: list[str] = field(default_factory=list)  # outputs
    failures: list[tuple[str, str]] = field(default_factory=list)  # file, why

    def __post_init__(self) -> None:
        self.failures += self.plan.failures

    @property
    def total(self) -> int:
        return len(self.plan.files) + len(self.plan.failures)


def run_plan(plan: Plan, client: distributed.Client, encoding: str, blocksize: int, tally: Tally,
             check: Callable[[], None] = lambda: None, watch: Callable[[], None] = lambda: None,
             progress: bool = False, vocabulary: Vocabulary | None = None) -> None:
    """Converts the plan's files on the cluster, by `vocabulary` (None: the
    built-in one), their outcomes into tally. On any exception (or
    interruption by check()), the run's tasks are stopped and its files
    removed before it propagates."""
    with RunFolder(plan.dest, check) as folder:
        run = _Run(client, folder, encoding, blocksize, tally)
        try:
            run.share(vocabulary, check)
            run.submit(plan.files, check)
            run.wait(check, watch, progress)
        except BaseException:
            run.stop()
            raise


class _Run:
    def __init__(self, client: distributed.Client, folder: RunFolder, encoding: str,
                 blocksize: int, tally: Tally) -> None:
        self.client = client
        self.folder = folder
        self.encoding = encoding
        self.blocksize = blocksize
        self.tally = tally
        self.files = tally.plan.files
        # The futures whose outcomes say what became of files: batches' and
        # joins', with their files' indexes; and each join's blocks, held
        # until it ends.
        self.pending: dict[distributed.Future, tuple[bool, list[int]]] = {}
        self.blocks: dict[distributed.Future, list[distributed.Future]] = {}
        self.done: queue.SimpleQueue[distributed.Future] = queue.SimpleQueue()
        self.shown = 0.0
        self.vocabulary: distributed.Future | None = None

    def share(self, vocabulary: Vocabulary | None, check: Callable[[], None]) -> None:
        """Sends the vocabulary to every worker once, where it is built once
        (unpickled) and kept for all the run's tasks, rather than sent and
        built again with each task. A worker that joins later, or whose copy
        Dask's memory manager dropped, fetches it from another, and finds it
        built already in the second case (Vocabulary's unpickling keeps the
        last ones)."""
        if vocabulary is not None:
            self.vocabulary = bounded(
                lambda: self.client.scatter(vocabulary, broadcast=True, hash=False), 60, check,
                "no worker took the vocabulary")

    def submit(self, files: Sequence[FilePlan], check: Callable[[], None]) -> None:
        """One task for each large file, after those of its blocks, and one
        for each batch of small files."""
        batch: list[int] = []
        batch_bytes = 0
        for index, plan in enumerate(files):
            check()
            if plan.size > self.blocksize:
                self._submit_blocks(index, plan)
                continue
            if batch and (batch_bytes + plan.size > self.blocksize or len(batch) == BATCH_FILES):
                self._submit_batch(batch)
                batch, batch_bytes = [], 0
            batch.append(index)
            batch_bytes += plan.size
        if batch:
            self._submit_batch(batch)

    def _submit_batch(self, batch: list[int]) -> None:
        files = [(i, self.files[i].source, self.files[i].size, self.files[i].output)
                 for i in batch]
        future = self.client.submit(blocks.convert_batch, self.folder.name, self.folder.path,
                                    files, self.encoding, self.vocabulary, pure=False)
        self._track(future, True, batch)

    def _submit_blocks(self, index: int, plan: FilePlan) -> None:
        base = os.path.join(self.folder.path, str(index))
        parts = [
            self.client.submit(blocks.convert_block, self.folder.name, f"{base}-{i}", plan.source,
                               start, start + self.blocksize, plan.size, self.encoding,
                               self.vocabulary, pure=False)
            for i, start in enumerate(range(0, plan.size, self.blocksize))
        ]
        future = self.client.submit(blocks.join_parts, self.folder.name, base, parts, plan.output,
                                    pure=False)
        self.blocks[future] = parts
        self._track(future, False, [index])

    def _track(self, future: distributed.Future, batch: bool, indexes: list[int]) -> None:
        self.pending[future] = batch, indexes
        future.add_done_callback(self.done.put)

    def wait(self, check: Callable[[], None], watch: Callable[[], None], progress: bool) -> None:
        while self.pending:
            check()
            try:
                ended = [self.done.get(timeout=0.2)]
            except queue.Empty:
                watch()
                continue
            while not self.done.empty():
                ended.append(self.done.get())
            self._gather(ended)
            if progress:
                self._show()
        if progress:
            print(file=sys.stdout, flush=True)

    def _gather(self, ended: list[distributed.Future]) -> None:
        """The outcomes of ended futures, into the tally."""
        ended = [f for f in ended if f in self.pending]
        finished = [f for f in ended if f.status == "finished"]
        results = bounded(lambda: self.client.gather(finished), 10) if finished else []
        if results is None:  # one went astray meanwhile: one by one, it fails below
            results = [bounded(lambda f=f: [f.result(timeout=5)], 6) for f in finished]
        else:
            results = [[result] for result in results]
        for future, result in zip(finished, results):
            if result is None:
                continue
            batch, indexes = self.pending.pop(future)
            for index, error in result[0] if batch else [(indexes[0], result[0])]:
                self._record(index, error)
        for future in ended:
            if future in self.pending and future.status != "cancelled":
                for index in self.pending[future][1]:
                    self._record(index, task_error(future))
            self.pending.pop(future, None)
            self.blocks.pop(future, None)

    def _record(self, index: int, error: str | None) -> None:
        plan = self.files[index]
        if error is None:
            self.tally.converted.append(plan.output)
        elif error != "cancelled":
            self.tally.failures.append((str(plan), error))

    def _show(self) -> None:
        now = time.monotonic()
        if now - self.shown > 0.2 or not self.pending:
            self.shown = now
            done = len(self.tally.converted) + len(self.tally.failures)
            print(f"\r{done} of {self.tally.total} files", end="", file=sys.stdout, flush=True)

    def stop(self) -> None:
        """Stops the run's tasks: those running stop at their next look at the
        run's cancel flag and remove what they were writing; the others are
        cancelled."""
        if self.shown:
            print(file=sys.stdout, flush=True)  # the count of files done ends its line
        bounded(lambda: self.client.run(blocks.cancel, self.folder.name, on_error="ignore"), 5)
        futures = [*self.pending, *(f for parts in self.blocks.values() for f in parts)]
        bounded(lambda: self.client.cancel([f for f in futures if f.status == "pending"]), 5)


def task_error(future: distributed.Future) -> str:
    """Why a task failed as a whole, for each of its files."""
    error = bounded(future.exception, 5)
    if error is None:
        return f"its task {future.status}"
    if type(error).__name__ == "KilledWorker":
        return "the workers converting it died"
    return blocks.reason(error)
