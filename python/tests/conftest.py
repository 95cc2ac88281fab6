"""What the Python tests share: the built programs to compare with, run on
the same texts."""

from __future__ import annotations

import os
import shutil
import subprocess
from pathlib import Path

import pytest

import namari

PROGRAM_NAMES = {"utf-8": "namari", "shift_jis": "namari-sjis"}


def find_program(name: str) -> Path | None:
    """The program in NAMARI_BUILD_DIR, else in the build tree the module was
    imported from, else on PATH."""
    folders = []
    if os.environ.get("NAMARI_BUILD_DIR"):
        folders.append(Path(os.environ["NAMARI_BUILD_DIR"]))
    folders.append(Path(namari.__file__).resolve().parents[2])  # build/python/namari
    for folder in folders:
        if (folder / name).is_file():
            return folder / name
    found = shutil.which(name)
    return Path(found) if found else None


@pytest.fixture(scope="session")
def programs() -> dict[str, Path]:
    """namari and namari-sjis, by the encoding each converts."""
    found = {}
    for encoding, name in PROGRAM_NAMES.items():
        program = find_program(name)
        if program is None:
            pytest.fail(f"{name} not found: build it and set NAMARI_BUILD_DIR to the build folder")
        found[encoding] = program
    return found


@pytest.fixture(scope="session")
def run_program(programs):
    """run_program(encoding, data): the output of namari or namari-sjis on data."""

    def run(encoding: str, data: bytes) -> bytes:
        done = subprocess.run([programs[encoding]], input=data, stdout=subprocess.PIPE, check=True)
        return done.stdout

    return run
