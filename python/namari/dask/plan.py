"""Which files are converted into which: each source file into the
destination folder under its own name, the files under a source folder
under their paths within it."""

from __future__ import annotations

import os
from dataclasses import dataclass
from typing import Iterable, Iterator


@dataclass(frozen=True)
class FilePlan:
    source: str
    output: str
    size: int


def plan_files(paths: Iterable[str | os.PathLike[str]], dest: str | os.PathLike[str]) -> list[FilePlan]:
    """The files to convert and their outputs. Refuses, before anything is
    written, two sources with one output and an output that is a source."""
    dest = os.path.abspath(dest)
    if os.path.exists(dest) and not os.path.isdir(dest):
        raise NotADirectoryError(f"{dest}: not a folder")
    plans = []
    for path in paths:
        for source, name in _sources(os.fspath(path), dest):
            plans.append(FilePlan(source, os.path.join(dest, name), os.stat(source).st_size))
    _check(plans)
    return plans


def _sources(path: str, dest: str) -> Iterator[tuple[str, str]]:
    """The files under path, each with its name under dest."""
    if os.path.isfile(path):
        yield os.path.abspath(path), os.path.basename(path)
        return
    if not os.path.isdir(path):
        raise FileNotFoundError(f"{path}: no such file or folder")
    root = os.path.abspath(path)
    for folder, subfolders, files in os.walk(root, onerror=_raise):
        # Outputs of an earlier run into a folder inside the source are
        # not sources.
        subfolders[:] = sorted(s for s in subfolders if not _same(os.path.join(folder, s), dest))
        for name in sorted(files):
            source = os.path.join(folder, name)
            if os.path.isfile(source):
                yield source, os.path.relpath(source, root)


def _check(plans: list[FilePlan]) -> None:
    outputs: dict[str, str] = {}
    sources = {os.path.realpath(p.source) for p in plans}
    for plan in plans:
        if plan.output in outputs:
            raise ValueError(
                f"{outputs[plan.output]} and {plan.source} would both be written to {plan.output}")
        outputs[plan.output] = plan.source
        if os.path.realpath(plan.output) in sources:
            raise ValueError(f"{plan.output} would overwrite a file being converted")


def _same(a: str, b: str) -> bool:
    return os.path.realpath(a) == os.path.realpath(b)


def _raise(error: OSError) -> None:
    raise error
