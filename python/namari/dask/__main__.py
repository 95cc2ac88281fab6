"""python3 -m namari.dask: files converted on a Dask cluster into a folder.

    python3 -m namari.dask [--encoding utf-8|shift_jis] [--scheduler ADDRESS | --workers N]
                           [--blocksize SIZE] SRC... DEST
"""

from __future__ import annotations

import argparse
import sys

import distributed
from dask.utils import parse_bytes

from namari.dask import DEFAULT_BLOCKSIZE, ENCODINGS, convert_files, local_cluster
from namari.dask.plan import plan_files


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
    parser.add_argument("--blocksize", metavar="SIZE", type=parse_bytes,
                        default=DEFAULT_BLOCKSIZE,
                        help="split files larger than this into blocks of about this size, "
                        "such as 64MiB (default: %(default)s bytes)")
    parser.add_argument("sources", nargs="+", metavar="SRC", help="a file, or a folder of files")
    parser.add_argument("dest", metavar="DEST", help="the folder the outputs are written to")
    arguments = parser.parse_args(argv)
    if arguments.workers is not None and arguments.workers < 1:
        parser.error("--workers must be at least 1")
    if arguments.blocksize < 1:
        parser.error("--blocksize must be at least 1 byte")
    return arguments


def main(argv: list[str] | None = None) -> int:
    arguments = parse_arguments(argv)
    try:
        # A missing source or a clash of outputs is told before a cluster starts.
        plan_files(arguments.sources, arguments.dest)
        if arguments.scheduler:
            client_context = distributed.Client(arguments.scheduler)
        else:
            client_context = local_cluster(arguments.workers)
        with client_context as client:
            convert_files(arguments.sources, arguments.dest, arguments.encoding, client,
                          arguments.blocksize, progress=sys.stdout.isatty())
    except (OSError, ValueError) as error:
        print(f"namari.dask: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
