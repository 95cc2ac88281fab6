"""The vocabulary options of python3 -m namari and python3 -m namari.dask,
read as the programs read --vocabulary and --add-vocabulary."""

from __future__ import annotations

import argparse
from typing import Callable, Optional

from namari._vocabulary import Vocabulary


def add_vocabulary_options(parser: argparse.ArgumentParser) -> None:
    parser.add_argument("--vocabulary", metavar="FILE", action="append", default=[],
                        help="convert by FILE's entries, in the text's encoding, instead of the "
                        "built-in vocabulary, as namari --vocabulary does (repeatable: the "
                        "files' entries together)")
    parser.add_argument("--add-vocabulary", metavar="FILE", action="append", default=[],
                        help="add FILE's entries to the vocabulary in use, each replacing an "
                        "entry of the same key (repeatable)")


def load_vocabulary(arguments: argparse.Namespace) -> Optional[Vocabulary]:
    """The vocabulary the options ask for, as namari reads them: the
    --vocabulary files' entries (or the built-in ones), then the
    --add-vocabulary files over what is in use. None for the built-in one.
    Raises OSError for a file that cannot be read, ValueError with a line
    for each fault in the files."""
    if not arguments.vocabulary and not arguments.add_vocabulary:
        return None
    in_use = Vocabulary.builtin(arguments.encoding)
    if arguments.vocabulary:
        in_use = Vocabulary.load_files(arguments.vocabulary, arguments.encoding)
    if arguments.add_vocabulary:
        in_use = Vocabulary.load_files(arguments.add_vocabulary, arguments.encoding, base=in_use)
    return in_use


def vocabulary_or_exit(arguments: argparse.Namespace,
                       say: Callable[[str], None]) -> Optional[Vocabulary]:
    """load_vocabulary's vocabulary; for a file that cannot be read or is
    wrong, each fault said on a line of its own and SystemExit(2), as
    argparse ends on a wrong option."""
    try:
        return load_vocabulary(arguments)
    except OSError as error:
        say(f"{error.filename}: {error.strerror}")
    except ValueError as error:
        for line in str(error).splitlines():
            say(line)
    raise SystemExit(2)
