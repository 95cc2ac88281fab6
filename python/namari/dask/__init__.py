"""namari on a Dask cluster: files converted exactly as namari or namari-sjis
would convert them, a file larger than the block size split at line ends
into blocks converted on different workers and written back in order.

    >>> from namari.dask import convert_files
    >>> convert_files(["a.txt", "corpus/"], "converted/")

The sources and the destination are read and written by the workers, so
they must lie at the same paths on every worker and on the client: one
machine, or a shared file system. Every worker needs namari installed.
"""

from __future__ import annotations

import contextlib
import logging
import os
import uuid
from typing import Iterable, Iterator

import distributed

from namari.dask import blocks
from namari.dask.plan import FilePlan, plan_files

__all__ = ["DEFAULT_BLOCKSIZE", "ENCODINGS", "convert_files", "local_cluster"]

ENCODINGS = ("utf-8", "shift_jis")

# Large enough that a block's task costs the scheduler little beside its
# conversion (0.2 s on a core), small enough that a few blocks keep every
# worker busy.  A task's memory does not depend on it.
DEFAULT_BLOCKSIZE = 32 * 2**20


def convert_files(
    paths: Iterable[str | os.PathLike[str]],
    dest: str | os.PathLike[str],
    encoding: str = "utf-8",
    client: distributed.Client | None = None,
    blocksize: int = DEFAULT_BLOCKSIZE,
    progress: bool = False,
) -> list[str]:
    """Converts the files (and the files under folders) in `paths` into the
    folder `dest` and returns the outputs' paths.

    encoding: "utf-8" for namari's rules, "shift_jis" for namari-sjis's.
    client: the cluster to use; by default the current client, or else a
    local cluster started for the call.
    blocksize: files larger than this many bytes are split into blocks of
    about this size; a line longer than that makes a longer block.
    progress: show distributed's progress bar.

    Each output is written whole or not at all. If a file fails, the first
    error is raised once every task has ended; the other tasks' files are
    converted all the same.
    """
    if encoding not in ENCODINGS:
        raise ValueError(f"encoding must be one of {', '.join(ENCODINGS)}, not {encoding!r}")
    if blocksize < 1:
        raise ValueError(f"blocksize must be positive, not {blocksize}")
    plans = plan_files(paths, dest)
    os.makedirs(dest, exist_ok=True)
    with _client_for(client) as c:
        run = _Run(c, encoding, blocksize)
        finals = run.submit(plans)
        try:
            if progress and finals:
                distributed.progress(finals)
            distributed.wait(run.futures)
            c.gather(finals)  # raises the first error
        except BaseException:
            run.cancel()
            raise
        finally:
            run.clean()
    return [plan.output for plan in plans]


# Small files go to the workers in batches, up to a block's worth of bytes
# and this many files: a task costs the scheduler about a millisecond,
# more than converting a small file.
BATCH_FILES = 1000


class _Run:
    """The tasks of one call, and the temporary files they may leave when one
    fails."""

    def __init__(self, client: distributed.Client, encoding: str, blocksize: int) -> None:
        self.client = client
        self.encoding = encoding
        self.blocksize = blocksize
        self.name = uuid.uuid4().hex[:12]  # in temporary names: this run's own
        self.futures: list[distributed.Future] = []
        self.temporaries: list[str] = []

    def submit(self, plans: list[FilePlan]) -> list[distributed.Future]:
        """The tasks that write outputs: one for each large file, after those of
        its blocks, and one for each batch of small files."""
        finals = []
        batch: list[FilePlan] = []
        batch_bytes = 0
        for plan in plans:
            if plan.size > self.blocksize:
                finals.append(self._submit_blocks(plan))
                continue
            if batch and (batch_bytes + plan.size > self.blocksize or len(batch) == BATCH_FILES):
                finals.append(self._submit_batch(batch))
                batch, batch_bytes = [], 0
            batch.append(plan)
            batch_bytes += plan.size
        if batch:
            finals.append(self._submit_batch(batch))
        return finals

    def _submit_batch(self, batch: list[FilePlan]) -> distributed.Future:
        files = [(p.source, p.size, self._temporary(p), p.output) for p in batch]
        return self._task(blocks.convert_batch, files, self.encoding)

    def _submit_blocks(self, plan: FilePlan) -> distributed.Future:
        temporary = self._temporary(plan)
        parts = [f"{temporary}-{i}" for i in range(-(-plan.size // self.blocksize))]
        self.temporaries += parts
        ended = [
            self._task(blocks.convert_block, plan.source, i * self.blocksize,
                       (i + 1) * self.blocksize, plan.size, part, self.encoding)
            for i, part in enumerate(parts)
        ]
        return self._task(blocks.join_parts, parts, ended, temporary, plan.output)

    def _temporary(self, plan: FilePlan) -> str:
        """A name beside the output for writing it, short enough for any name the
        file system allows."""
        folder, name = os.path.split(plan.output)
        temporary = os.path.join(folder, f".{name[:200]}.{self.name}.namari")
        self.temporaries.append(temporary)
        return temporary

    def _task(self, function, *args) -> distributed.Future:
        future = self.client.submit(function, *args, pure=False)
        self.futures.append(future)
        return future

    def cancel(self) -> None:
        # A task running already finishes, and may leave its part behind.
        self.client.cancel(self.futures)

    def clean(self) -> None:
        for path in self.temporaries:
            blocks.remove(path)


@contextlib.contextmanager
def _client_for(client: distributed.Client | None) -> Iterator[distributed.Client]:
    if client is None:
        try:
            client = distributed.default_client()
        except ValueError:
            pass
    if client is not None:
        yield client
        return
    with local_cluster() as c:
        yield c


@contextlib.contextmanager
def local_cluster(workers: int | None = None) -> Iterator[distributed.Client]:
    """A client of a cluster of worker processes on this machine, one for
    each core unless told."""
    with distributed.LocalCluster(n_workers=workers or os.cpu_count() or 1, threads_per_worker=1,
                                  processes=True, dashboard_address=None,
                                  silence_logs=logging.ERROR) as cluster:
        with distributed.Client(cluster) as client:
            yield client
