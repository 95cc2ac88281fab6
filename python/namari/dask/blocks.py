"""What a Dask task does on a worker: convert a file, or one block of its
lines into a part file, and join the parts in order into the output.

A block is given by nominal offsets [start, end) and holds the lines that
start there, so blocks cut anywhere fit together at line ends and each
worker finds its own bounds reading only a little past them. Nothing
carries from one line to the next in either program, so converting blocks
of whole lines one by one gives what converting the file does, with one
exception: in Shift_JIS the first SUB ends the text, so the block holding
it is cut there by the converter and the blocks after it write nothing.
CRs cannot spoil a cut after an LF: namari-sjis removes every CR before it
splits lines, so a CR on either side of the cut is removed all the same.
"""

from __future__ import annotations

import os
import shutil
from typing import BinaryIO, Sequence

from namari._namari import filter_sjis, filter_utf8_bytes

FILTERS = {"utf-8": filter_utf8_bytes, "shift_jis": filter_sjis}

SUB = b"\x1a"
SCAN_SIZE = 1 << 16
# Small enough that the input, the output and its bound come from malloc's
# heap and are used again: fresh memory mapped for each chunk costs more in
# page faults than converting it.
CHUNK_SIZE = 32 << 10


def line_start(f: BinaryIO, pos: int, size: int) -> int:
    """The first offset at or after pos where a line starts, or size."""
    if pos <= 0:
        return 0
    at = pos - 1  # a line starts at pos if the byte before it is an LF
    while at < size:
        f.seek(at)
        chunk = f.read(min(SCAN_SIZE, size - at))
        if not chunk:
            break
        lf = chunk.find(b"\n")
        if lf >= 0:
            return at + lf + 1
        at += len(chunk)
    return size


def convert_block(path: str, start: int, end: int, size: int, part: str, encoding: str) -> bool:
    """Converts a block into the file `part`; says whether the text ended in
    it (a SUB in Shift_JIS), so that the blocks after it are left out."""
    os.makedirs(os.path.dirname(part) or ".", exist_ok=True)
    with open(path, "rb") as f, open(part, "wb") as out:
        first = line_start(f, start, size)
        last = line_start(f, end, size)
        f.seek(first)
        return convert_lines(f, last - first, out, encoding)


def convert_lines(f: BinaryIO, size: int, out: BinaryIO, encoding: str) -> bool:
    """Converts `size` bytes of whole lines from f into out, a chunk at a time
    cut at line ends, so that memory does not grow with the block (a line
    longer than a chunk is read whole). Says whether a SUB ended the text in
    Shift_JIS."""
    convert = FILTERS[encoding]
    pending = bytearray()
    left = size
    while left > 0:
        data = f.read(min(CHUNK_SIZE, left))
        if not data:
            raise OSError(f"{f.name}: shorter than it was; was it changed while being converted?")
        left -= len(data)
        pending += data
        # What was pending before holds no LF: look in the new bytes only.
        cut = len(pending) if left == 0 else pending.rfind(b"\n", len(pending) - len(data)) + 1
        if cut == 0:
            continue  # inside one long line
        with memoryview(pending) as view, view[:cut] as lines:
            out.write(convert(lines))
        if encoding == "shift_jis" and pending.find(SUB, 0, cut) >= 0:
            return True
        del pending[:cut]
    return False


def convert_file(path: str, size: int, temporary: str, output: str, encoding: str) -> None:
    """Converts a whole file into `output` by way of a temporary file beside it,
    so that an output file is always complete."""
    try:
        convert_block(path, 0, size, size, temporary, encoding)
        os.replace(temporary, output)
    finally:
        remove(temporary)


def convert_batch(files: Sequence[tuple[str, int, str, str]], encoding: str) -> None:
    """Converts small files one by one: (source, size, temporary, output) each."""
    for source, size, temporary, output in files:
        convert_file(source, size, temporary, output, encoding)


def join_parts(parts: Sequence[str], ended: Sequence[bool], temporary: str, output: str) -> None:
    """Writes the parts in order into `output` up to the first that ended the
    text, by way of a temporary file beside it; removes the parts."""
    try:
        with open(temporary, "wb", buffering=0) as out:
            for part, last in zip(parts, ended):
                append(out, part)
                if last:
                    break
        os.replace(temporary, output)
    finally:
        for path in [temporary, *parts]:
            remove(path)


def append(out: BinaryIO, path: str) -> None:
    """Appends a file to out, an unbuffered file, inside the kernel where it
    can."""
    with open(path, "rb") as f:
        try:
            while os.sendfile(out.fileno(), f.fileno(), None, 1 << 30) > 0:
                pass
        except OSError:
            shutil.copyfileobj(f, out)  # on from where sendfile stopped


def remove(path: str) -> None:
    """Removes a file that may not be there."""
    try:
        os.remove(path)
    except FileNotFoundError:
        pass
