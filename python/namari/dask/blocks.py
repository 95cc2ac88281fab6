"""What a Dask task does on a worker: convert small files, or one block of a
large file's lines into a part file, and join the parts in order into the
output.

A block is given by nominal offsets [start, end) and holds the lines that
follow the LFs in it. Its task looks for its first LF in its own block
only, so a block inside one long line writes nothing and says so, and it
reads on past `end` only to finish its last line: no byte is read by more
than two tasks, whatever the lines' lengths. Nothing carries from one line
to the next in either program, so converting blocks of whole lines one by
one gives what converting the file does, with one exception: in Shift_JIS
the first SUB ends the text, so the block holding it is cut there by the
converter and the blocks after it are left out. CRs cannot spoil a cut
after an LF: namari-sjis removes every CR before it splits lines, so a CR on
either side of the cut is removed all the same.

Every file a task writes lies in the run's folder, a hidden folder in DEST
that the client removes at the end, until a complete output is renamed to
its final name. Each attempt at a task writes under names of its own and
renames what it completed, so a task that runs twice (its worker died, or
was thought dead) gives the same files. A task stops soon after its run is
cancelled and removes what it was writing.
"""

from __future__ import annotations

import logging
import os
import signal
import uuid
from typing import TYPE_CHECKING, BinaryIO, Optional, Sequence, Tuple

from namari import filter_sjis, filter_utf8_bytes

if TYPE_CHECKING:
    from namari import Vocabulary

FILTERS = {"utf-8": filter_utf8_bytes, "shift_jis": filter_sjis}

SUB = b"\x1a"
SCAN_SIZE = 1 << 16
# Small enough that the input, the output and its bound come from malloc's
# heap and are used again: fresh memory mapped for each chunk costs more in
# page faults than converting it.
CHUNK_SIZE = 32 << 10
# What the join copies between two looks at the cancel flag.
COPY_SIZE = 8 << 20

# What a block's task found: its part file (None when no line starts in
# the block), whether a SUB ended the text in it, and why it failed.
Block = Tuple[Optional[str], bool, Optional[str]]
# A file's index in the plan and why it failed (None: converted).
Outcome = Tuple[int, Optional[str]]


class Cancelled(Exception):
    """The run this task belongs to was cancelled."""


_cancelled_runs: set[str] = set()


def cancel(run: str) -> None:
    """Run on every worker by a client that stops: the tasks of `run` still
    running there stop at their next look."""
    _cancelled_runs.add(run)


def check(run: str) -> None:
    if run in _cancelled_runs:
        raise Cancelled(run)


def dask_setup(worker: object) -> None:
    """Called in each worker process of a local cluster (a preload): Ctrl-C
    in the terminal reaches the whole process group, and the client alone
    answers it, stopping the workers itself. What the libraries log outside
    distributed's loggers is not shown: the client tells every failure."""
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    logging.getLogger().addHandler(logging.NullHandler())


def reason(error: BaseException) -> str:
    """An error as one line: the system's words for an OSError."""
    if isinstance(error, OSError) and error.strerror:
        return error.strerror
    return str(error) or type(error).__name__


def attempt(path: str) -> str:
    """A name of this attempt's own for writing `path`."""
    return f"{path}.{uuid.uuid4().hex[:8]}"


def convert_batch(run: str, folder: str, files: Sequence[tuple[int, str, int, str]],
                  encoding: str, vocabulary: Vocabulary | None = None) -> list[Outcome]:
    """Converts small files one by one, each (index, source, size, output),
    by `vocabulary` (None: the built-in one): a file that fails fails alone.
    Returns the outcome of each file tried, fewer than all when the run was
    cancelled."""
    outcomes = []
    for index, source, size, output in files:
        try:
            check(run)
            convert_file(run, os.path.join(folder, str(index)), source, size, output, encoding,
                         vocabulary)
            outcomes.append((index, None))
        except Cancelled:
            break
        except Exception as error:  # the next file is converted all the same
            outcomes.append((index, reason(error)))
    return outcomes


def convert_file(run: str, temporary: str, source: str, size: int, output: str,
                 encoding: str, vocabulary: Vocabulary | None = None) -> None:
    """Converts a whole file into `output` by way of a temporary file, so
    that an output file is always complete."""
    temporary = attempt(temporary)
    try:
        with open(source, "rb") as f, open(temporary, "wb") as out:
            convert_lines(f, 0, size, size, out, encoding, run, vocabulary)
        os.makedirs(os.path.dirname(output), exist_ok=True)
        os.replace(temporary, output)
    finally:
        remove(temporary)


def convert_block(run: str, part: str, source: str, start: int, end: int, size: int,
                  encoding: str, vocabulary: Vocabulary | None = None) -> Block:
    """Converts the lines that start in [start, end) of the first `size` bytes
    of `source` into the file `part`."""
    temporary = attempt(part)
    try:
        with open(source, "rb") as f:
            first = first_line_start(f, start, end, size, run)
            if first is None:
                return None, False, None
            with open(temporary, "wb") as out:
                f.seek(first)
                ended = convert_lines(f, first, end, size, out, encoding, run, vocabulary)
        os.replace(temporary, part)
        return part, ended, None
    except Cancelled:
        return None, False, "cancelled"
    except Exception as error:  # the file fails, not the task
        return None, False, reason(error)
    finally:
        remove(temporary)


def first_line_start(f: BinaryIO, start: int, end: int, size: int, run: str) -> int | None:
    """Where the block [start, end) starts: the block holds the lines that
    follow the LFs in it (and the first block the first line), so that its
    start is found reading none but its own bytes. None if it holds no LF."""
    if start == 0:
        return 0
    end = min(end, size)
    at = start
    f.seek(at)
    while at < end:
        check(run)
        chunk = f.read(min(SCAN_SIZE, end - at))
        if not chunk:
            raise_shorter(f)
        lf = chunk.find(b"\n")
        if lf >= 0:
            return at + lf + 1
        at += len(chunk)
    return None


def convert_lines(f: BinaryIO, first: int, end: int, size: int, out: BinaryIO, encoding: str,
                  run: str, vocabulary: Vocabulary | None = None) -> bool:
    """Converts the lines from offset `first`, where f stands, to the first LF
    from offset `end` on (or the end of the first `size` bytes) into out, a
    chunk of whole lines at a time so that memory does not grow with the
    block (a line longer than a chunk is read whole). Says whether a SUB
    ended the text in Shift_JIS."""
    convert = FILTERS[encoding]
    pending = bytearray()
    at = first  # the offset of pending's first byte
    while True:
        check(run)
        left = size - at - len(pending)
        data = f.read(min(CHUNK_SIZE, left)) if left > 0 else b""
        if left > 0 and not data:
            raise_shorter(f)
        new = len(pending)
        pending += data
        if not data:
            cut, last = len(pending), True
        else:
            cut, last = line_end(pending, new, end - at)
            if cut == 0:
                continue  # inside one long line
        with memoryview(pending) as view, view[:cut] as lines:
            out.write(convert(lines, vocabulary=vocabulary))
        if encoding == "shift_jis" and pending.find(SUB, 0, cut) >= 0:
            return True
        if last:
            return False
        del pending[:cut]
        at += cut


def line_end(pending: bytearray, new: int, last_lf: int) -> tuple[int, bool]:
    """Where to cut pending, whose bytes from `new` on were just read: after
    its first LF from `last_lf` on, which ends the block's last line, else
    after its last LF; and whether that ends the block. What was pending
    before `new` holds no LF."""
    lf = pending.find(b"\n", max(new, last_lf))
    if lf >= 0:
        return lf + 1, True
    return pending.rfind(b"\n", new) + 1, False


def raise_shorter(f: BinaryIO) -> None:
    raise OSError(0, "shorter than it was; was it changed while being converted?", f.name)


def join_parts(run: str, temporary: str, blocks: Sequence[Block], output: str) -> str | None:
    """Writes the blocks' parts in order into `output` up to the first that
    ended the text, by way of a temporary file; removes the parts. Returns
    why the file failed, or None. A join that ran before and wrote the
    output leaves a mark, so that running again changes nothing."""
    joined = f"{temporary}.joined"
    parts = [part for part, _, _ in blocks if part is not None]
    failed = next((error for _, _, error in blocks if error is not None), None)
    if failed is not None:
        remove_all(parts)
        return failed
    if os.path.exists(joined):
        return None
    temporary = attempt(temporary)
    try:
        with open(temporary, "wb", buffering=0) as out:
            for part, ended, _ in blocks:
                if part is not None:
                    append(out, part, run)
                if ended:
                    break
        os.makedirs(os.path.dirname(output), exist_ok=True)
        os.replace(temporary, output)
        with open(joined, "wb"):
            pass
    except Cancelled:
        return "cancelled"
    except Exception as error:
        # Another attempt, thought dead, may have joined the parts first.
        return None if os.path.exists(joined) else reason(error)
    finally:
        remove(temporary)
    remove_all(parts)
    return None


def append(out: BinaryIO, path: str, run: str) -> None:
    """Appends a file to out, an unbuffered file, inside the kernel where it
    can."""
    with open(path, "rb") as f:
        try:
            while hasattr(os, "sendfile"):
                check(run)
                if os.sendfile(out.fileno(), f.fileno(), None, COPY_SIZE) == 0:
                    return
        except OSError:
            pass
        copy(f, out, run)  # on from where sendfile stopped


def copy(f: BinaryIO, out: BinaryIO, run: str) -> None:
    while True:
        check(run)
        data = f.read(COPY_SIZE)
        if not data:
            return
        out.write(data)


def remove(path: str) -> None:
    """Removes a file that may not be there."""
    try:
        os.remove(path)
    except FileNotFoundError:
        pass


def remove_all(paths: Sequence[str]) -> None:
    for path in paths:
        remove(path)

