"""namari on a Dask cluster: files converted exactly as namari or namari-sjis
would convert them, a file larger than the block size split at line ends
into blocks converted on different workers and written back in order.

    >>> from namari.dask import convert_files
    >>> convert_files(["a.txt", "corpus/"], "converted/")

The sources and the destination are read and written by the workers, so
they must lie at the same paths on every worker and on the client: one
machine, or a shared file system. Every worker needs namari installed.

distributed is imported when first needed, so that the command answers
Ctrl-C from its first moment.
"""

from __future__ import annotations

import contextlib
import os
from typing import TYPE_CHECKING, Iterable, Iterator

from namari.dask.plan import PlanError, plan_files

if TYPE_CHECKING:
    import distributed

    from namari import Vocabulary

__all__ = ["DEFAULT_BLOCKSIZE", "ENCODINGS", "ClusterError", "ConversionError", "PlanError",
           "convert_files", "local_cluster"]

ENCODINGS = ("utf-8", "shift_jis")

# Large enough that a block's task costs the scheduler little beside its
# conversion (0.2 s on a core), small enough that a few blocks keep every
# worker busy.  A task's memory does not depend on it.
DEFAULT_BLOCKSIZE = 32 * 2**20


class ClusterError(RuntimeError):
    """The cluster cannot convert the files: it did not start, or lost
    every worker."""


class ConversionError(OSError):
    """Some files could not be converted; the others were.

    failures: (file, why) for each file that failed.
    converted: the outputs written."""

    def __init__(self, failures: list[tuple[str, str]], converted: list[str]) -> None:
        first = ": ".join(failures[0])
        super().__init__(f"{len(failures)} of {len(failures) + len(converted)} files failed; "
                         f"the first: {first}")
        self.failures = failures
        self.converted = converted


def convert_files(
    paths: Iterable[str | os.PathLike[str]],
    dest: str | os.PathLike[str],
    encoding: str = "utf-8",
    client: distributed.Client | None = None,
    blocksize: int = DEFAULT_BLOCKSIZE,
    progress: bool = False,
    vocabulary: Vocabulary | None = None,
) -> list[str]:
    """Converts the files (and the files under folders) in `paths` into the
    folder `dest` and returns the outputs' paths.

    encoding: "utf-8" for namari's rules, "shift_jis" for namari-sjis's.
    client: the cluster to use; by default the current client, or else a
    local cluster started for the call.
    blocksize: files larger than this many bytes are split into blocks of
    about this size; a line longer than that makes a longer block.
    progress: show how many files are done on standard output.
    vocabulary: a namari.Vocabulary of the encoding to convert by instead of
    the built-in one; it is sent to each worker once, for all its tasks.

    Raises PlanError, before anything is written, if the plan would lose a
    file: an output that is a source or lies in a source folder, two
    sources with one output, an output that would be a file and a folder.
    Each output is written whole or not at all. A file that fails fails
    alone: once every other file is converted, ConversionError names each
    failure.
    """
    from namari.dask.run import Tally, run_plan

    if encoding not in ENCODINGS:
        raise ValueError(f"encoding must be one of {', '.join(ENCODINGS)}, not {encoding!r}")
    if blocksize < 1:
        raise ValueError(f"blocksize must be positive, not {blocksize}")
    if vocabulary is not None and vocabulary.encoding_name != encoding:
        raise ValueError(f"a {vocabulary.encoding_name} vocabulary cannot convert {encoding} text")
    plan = plan_files(paths, dest)
    tally = Tally(plan)
    os.makedirs(plan.dest, exist_ok=True)  # made even when nothing is to be converted
    if plan.files:
        with _client_for(client) as c:
            run_plan(plan, c, encoding, blocksize, tally, progress=progress,
                     vocabulary=vocabulary)
    if tally.failures:
        raise ConversionError(tally.failures, tally.converted)
    return [file.output for file in plan.files]


@contextlib.contextmanager
def _client_for(client: distributed.Client | None) -> Iterator[distributed.Client]:
    import distributed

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


def local_cluster(
        workers: int | None = None) -> contextlib.AbstractContextManager[distributed.Client]:
    """A client of a cluster of worker processes on this machine, one for
    each core unless told; raises ClusterError if it does not start within
    30 seconds."""
    from namari.dask import cluster

    return cluster.local_cluster(workers)
