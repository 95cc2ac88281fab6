"""python3 -m namari: standard input or each FILE converted onto standard
output as the program namari converts it (namari-sjis, with --encoding
shift_jis), for a machine with Python but without the programs.

    python3 -m namari [--encoding utf-8|shift_jis] [--vocabulary FILE]...
                      [--add-vocabulary FILE]... [FILE]...

Each input is read a block at a time and converted a block of whole lines at
a time, so memory follows the longest line, not the input; neither
program carries anything from one line to the next.
"""

from __future__ import annotations

import argparse
import codecs
import os
import select
import signal
import stat
import sys
from typing import Callable

import namari
from namari._options import add_vocabulary_options, vocabulary_or_exit

# Read at once, and about what is converted at once: small enough that the
# output, allocated at twice the input, comes from memory malloc reuses (a
# fresh mapping for each call would cost a page fault every 4 KiB).
BLOCK_SIZE = 32 * 1024
SUB = b"\x1a"


def rules_of(name: str) -> str:
    """The text rules for an encoding's name: utf-8, or shift_jis for
    Shift_JIS as Python names it (shift_jis, or cp932 as Windows writes it)."""
    try:
        codec = codecs.lookup(name).name
    except LookupError:
        codec = None
    if codec == "utf-8":
        return "utf-8"
    if codec in ("shift_jis", "cp932"):
        return "shift_jis"
    raise argparse.ArgumentTypeError(f"not utf-8 or shift_jis: {name!r}")


def parse_arguments(argv: list[str] | None) -> argparse.Namespace:
    parser = argparse.ArgumentParser(
        prog="python3 -m namari", allow_abbrev=False,
        description="Rewrite Japanese text into a northern Japanese dialect, as namari "
        "(or, for Shift_JIS, namari-sjis) does. Each FILE is converted in turn onto standard "
        "output; with no FILE, or when FILE is -, standard input.")
    parser.add_argument("--encoding", type=rules_of, default="utf-8", metavar="utf-8|shift_jis",
                        help="utf-8: namari's text rules (the default); shift_jis (or cp932): "
                        "namari-sjis's")
    add_vocabulary_options(parser)
    parser.add_argument("-V", "--version", action="version",
                        version=f"namari {namari.__version__}")
    parser.add_argument("files", nargs="*", metavar="FILE")
    return parser.parse_args(argv)


def read_block(fd: int) -> bytes:
    while True:
        try:
            return os.read(fd, BLOCK_SIZE)
        except BlockingIOError:  # a non-blocking descriptor shared with another program
            select.select([fd], [], [])


def write_all(data: bytes) -> None:
    view = memoryview(data)
    while view:
        try:
            view = view[os.write(1, view):]
        except BlockingIOError:
            select.select([], [1], [])


def convert_input(fd: int, rules: str, vocabulary: namari.Vocabulary | None,
                  write: Callable[[bytes], None]) -> OSError | None:
    """Converts what fd gives to its end, as if it alone were standard
    input, and returns the error that stopped reading, if any: the line read
    until then is converted all the same.  A write error is raised."""
    filter_text = namari.filter_sjis if rules == "shift_jis" else namari.filter_utf8_bytes

    def convert(text: bytes | bytearray) -> bytes:
        return filter_text(text, vocabulary=vocabulary)

    pending = bytearray()  # the lines not yet converted, the last one unended
    error = None
    while True:
        try:
            block = read_block(fd)
        except OSError as failure:
            error = failure
            break
        if not block:
            break
        if rules == "shift_jis" and SUB in block:
            # The first SUB ends the text: nothing after it is read.
            pending += block[:block.index(SUB) + 1]
            break
        cut = block.rfind(b"\n") + 1
        pending += block[:cut] if cut else block
        if cut:
            write(convert(pending))
            pending = bytearray(block[cut:])
    write(convert(pending))
    return error


def is_output_with_bytes_left(fd: int) -> bool:
    """Whether fd reads the regular file standard output writes to, with
    bytes past its offset: reading them would come to read what is written
    (`namari f >> f`), perhaps without end.  At its end (`namari f > f`,
    emptied by the shell) it reads nothing and is let be."""
    try:
        output = os.fstat(1)
        given = os.fstat(fd)
    except OSError:
        return False
    if not stat.S_ISREG(output.st_mode) or (given.st_dev, given.st_ino) != (
            output.st_dev, output.st_ino):
        return False
    try:
        return os.lseek(fd, 0, os.SEEK_CUR) < given.st_size
    except OSError:
        return True


def convert_source(fd: int, rules: str, vocabulary: namari.Vocabulary | None) -> OSError | None:
    """Converts an input, or refuses it when it is the output's own file."""
    if is_output_with_bytes_left(fd):
        return OSError(0, "input file is output file")
    return convert_input(fd, rules, vocabulary, write_all)


def say(message: str) -> None:
    """`namari: MESSAGE` on standard error."""
    try:
        os.write(2, b"namari: " + os.fsencode(message) + b"\n")
    except OSError:
        pass


def report(what: str, error: OSError) -> None:
    """`namari: WHAT: reason` on standard error, a file named as it was given."""
    say(f"{what}: {error.strerror or error}")


def main(argv: list[str] | None = None) -> int:
    """0 when every input was read and everything written; 1 when a FILE
    could not be opened or read (the others are still converted) or writing
    failed (nothing more is done); 2 for a wrong option, from argparse, or a
    vocabulary file that cannot be read or is wrong, before any input is
    read."""
    arguments = parse_arguments(argv)
    vocabulary = vocabulary_or_exit(arguments, say)
    status = 0
    for name in arguments.files or ["-"]:
        try:
            if name == "-":
                name, error = "standard input", convert_source(0, arguments.encoding, vocabulary)
            else:
                try:
                    fd = os.open(name, os.O_RDONLY | getattr(os, "O_BINARY", 0))
                except OSError as failure:
                    error = failure
                else:
                    try:
                        error = convert_source(fd, arguments.encoding, vocabulary)
                    finally:
                        os.close(fd)
        except OSError as failure:
            report("write error", failure)
            return 1
        if error is not None:
            report(name, error)
            status = 1
    return status


if __name__ == "__main__":
    # As the programs end: quietly when the reader of the output goes away
    # or on Ctrl-C, rather than with Python's traceback.
    for signal_name in ("SIGPIPE", "SIGINT"):
        if hasattr(signal, signal_name):
            signal.signal(getattr(signal, signal_name), signal.SIG_DFL)
    sys.exit(main())
