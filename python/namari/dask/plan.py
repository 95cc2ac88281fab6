"""Which files are converted into which: each source file into the
destination folder under its own name, the files under a source folder
under their paths within it. The whole plan is checked before anything is
written, on real paths (symlinks resolved): a plan that would overwrite a
source, write two files into one, or write into a source folder is
refused."""

from __future__ import annotations

import os
import stat
from dataclasses import dataclass, field
from typing import Callable, Iterable


@dataclass(frozen=True)
class FilePlan:
    source: str  # absolute, for the workers
    output: str
    size: int
    given: str = ""  # as the caller wrote it (under a folder given), for messages

    def __str__(self) -> str:
        return self.given or self.source


@dataclass
class Plan:
    """The files to convert, and the sources found that cannot be: each a
    path and why."""

    dest: str
    files: list[FilePlan] = field(default_factory=list)
    failures: list[tuple[str, str]] = field(default_factory=list)
    # The outputs that exist before the run: which file each is.
    existing: dict[str, tuple[int, int]] = field(default_factory=dict)

    def completed(self) -> int:
        """How many outputs the run has written so far, told by the files
        themselves: a new output is a new file."""
        count = 0
        for file in self.files:
            try:
                st = os.lstat(file.output)
            except OSError:
                continue
            count += self.existing.get(file.output) != (st.st_dev, st.st_ino)
        return count


class PlanError(ValueError):
    """A plan refused before anything is written."""


def plan_files(paths: Iterable[str | os.PathLike[str]], dest: str | os.PathLike[str],
               check: Callable[[], None] = lambda: None) -> Plan:
    """The plan for converting `paths` into the folder `dest`. Raises
    PlanError if it would lose a file. `check` is called now and then, to
    stop a long walk."""
    walk = _Walk(os.fspath(dest), check)
    for path in paths:
        walk.source(os.fspath(path))
    outputs = _Outputs(walk)
    outputs.check()
    return Plan(walk.dest, [plan for plan, _, _ in walk.files], walk.failures, outputs.existing)


def inside(path: str, folder: str) -> bool:
    """Whether the real path `path` is `folder` or lies under it."""
    return path == folder or path.startswith(folder.rstrip(os.sep) + os.sep)


def kind(mode: int) -> str:
    for test, name in [(stat.S_ISFIFO, "a FIFO"), (stat.S_ISCHR, "a character device"),
                       (stat.S_ISBLK, "a block device"), (stat.S_ISSOCK, "a socket")]:
        if test(mode):
            return name
    return "not a regular file"


class _Walk:
    """The files under the sources, each with its real path and its name
    under DEST; the real paths of the folders walked."""

    def __init__(self, dest: str, check: Callable[[], None]) -> None:
        self.given_dest = dest
        self.dest = os.path.abspath(dest)
        self.real_dest = os.path.realpath(dest)
        self.check = check
        if os.path.exists(dest) and not os.path.isdir(dest):
            raise PlanError(f"{dest}: not a folder")
        self.files: list[tuple[FilePlan, str, str]] = []  # plan, real source, name under DEST
        self.failures: list[tuple[str, str]] = []
        self.folders: set[str] = set()

    def source(self, path: str) -> None:
        self.check()
        st = self._stat(path)
        if st is None:
            return
        real = os.path.realpath(path)
        if stat.S_ISREG(st.st_mode):
            self._not_in_dest(path, real)
            self._file(path, real, os.path.basename(path), st)
        elif stat.S_ISDIR(st.st_mode):
            self._folder_outside_dest(path, real)
            self._walk(path, real, (st.st_dev, st.st_ino))
        else:
            self.failures.append((path, f"{kind(st.st_mode)}, not a file or folder"))

    def _stat(self, path: str) -> os.stat_result | None:
        """The file a path leads to, or None and a failure."""
        try:
            return os.stat(path)
        except FileNotFoundError:
            if os.path.islink(path):
                self.failures.append((path, f"a symlink to nothing ({os.readlink(path)})"))
            else:
                self.failures.append((path, "no such file or folder"))
        except OSError as error:
            self.failures.append((path, error.strerror or str(error)))
        return None

    def _not_in_dest(self, path: str, real: str) -> None:
        if inside(real, self.real_dest):
            raise PlanError(f"the source {path} is inside DEST {self.given_dest}")

    def _folder_outside_dest(self, path: str, real: str) -> None:
        if real == self.real_dest:
            raise PlanError(f"DEST {self.given_dest} is the source folder {path}")
        if inside(self.real_dest, real):
            raise PlanError(f"DEST {self.given_dest} is inside the source folder {path}")
        self._not_in_dest(path, real)

    def _file(self, path: str, real: str, name: str, st: os.stat_result) -> None:
        self.files.append((FilePlan(os.path.abspath(path), os.path.join(self.dest, name),
                                    st.st_size, path), real, name))

    def _walk(self, root: str, real_root: str, identity: tuple[int, int]) -> None:
        """The files under a folder, in order of their names; a symlink is
        followed unless it leads back to a folder above it."""
        stack = [(root, real_root, "", {identity: root})]
        while stack:
            self.check()
            folder, real, name, above = stack.pop()
            self.folders.add(real)
            try:
                with os.scandir(folder) as it:
                    entries = sorted(it, key=lambda e: e.name)
            except OSError as error:
                self.failures.append((folder, error.strerror or str(error)))
                continue
            subfolders = []
            for entry in entries:
                found = self._entry(entry, real, os.path.join(name, entry.name), above)
                if found is not None:
                    subfolders.append(found)
            stack.extend(reversed(subfolders))

    def _entry(self, entry: os.DirEntry[str], real_folder: str, name: str,
               above: dict[tuple[int, int], str]) -> tuple | None:
        """Plans a file, or returns a folder to walk."""
        link = entry.is_symlink()
        try:
            st = self._stat(entry.path) if link else entry.stat(follow_symlinks=False)
        except OSError as error:
            self.failures.append((entry.path, error.strerror or str(error)))
            return None
        if st is None:
            return None
        real = os.path.realpath(entry.path) if link else os.path.join(real_folder, entry.name)
        if stat.S_ISREG(st.st_mode):
            if link:
                self._not_in_dest(entry.path, real)
            self._file(entry.path, real, name, st)
        elif stat.S_ISDIR(st.st_mode):
            identity = (st.st_dev, st.st_ino)
            if identity in above:
                self.failures.append((entry.path, f"a symlink back to {above[identity]}, "
                                      "a loop: not followed"))
                return None
            if link:
                self._folder_outside_dest(entry.path, real)
            return entry.path, real, name, {**above, identity: entry.path}
        else:
            self.failures.append((entry.path, f"{kind(st.st_mode)}, not a file or folder"))
        return None


class _Outputs:
    """The checks of the outputs, by their real paths: one output for each
    source, none a file where another is a folder, none a source or inside
    a source folder, none where DEST holds a folder in the way."""

    def __init__(self, walk: _Walk) -> None:
        self.walk = walk
        self.real_folders: dict[str, str] = {}  # name under DEST -> real path
        self.clear: set[str] = set()  # real folders that no output or source is
        self.existing: dict[str, tuple[int, int]] = {}

    def check(self) -> None:
        outputs: dict[str, tuple[FilePlan, str]] = {}
        kept = []
        for plan, real_source, name in self.walk.files:
            real = self._real_output(name)
            if real in outputs:
                first, first_real = outputs[real]
                if first_real == real_source:
                    continue  # the same file given twice: converted once
                raise PlanError(
                    f"{first} and {plan} would both be written to {plan.output}")
            outputs[real] = plan, real_source
            kept.append((plan, real_source, name))
        self.walk.files = kept
        sources = {real_source: plan for plan, real_source in outputs.values()}
        for real, (plan, _) in outputs.items():
            self._check_output(real, plan, outputs, sources)

    def _real_output(self, name: str) -> str:
        """The real path of an output: its folder's, resolved once; the name
        itself is not resolved, since a rename replaces a symlink there."""
        folder, base = os.path.split(name)
        real = self.real_folders.get(folder)
        if real is None:
            real = os.path.realpath(os.path.join(self.walk.dest, folder))
            self.real_folders[folder] = real
        return os.path.join(real, base)

    def _check_output(self, real: str, plan: FilePlan, outputs: dict[str, tuple[FilePlan, str]],
                      sources: dict[str, FilePlan]) -> None:
        if real in sources:
            raise PlanError(f"{plan.output} would overwrite the source {sources[real]}")
        folder = os.path.dirname(real)
        parent = folder
        # Up to DEST, or to the root for a folder in DEST that links elsewhere.
        while parent not in self.clear:
            if parent in outputs:
                other = outputs[parent][0]
                raise PlanError(f"{other.output} would be a file, and a folder for "
                                f"{plan.output}: {other} and {plan}")
            if parent in self.walk.folders:
                raise PlanError(f"{plan.output} would be written into the source folder {parent}")
            self.clear.add(parent)
            if parent == self.walk.real_dest or parent == os.path.dirname(parent):
                break
            parent = os.path.dirname(parent)
        self._check_in_dest(folder, real, plan)

    def _check_in_dest(self, folder: str, real: str, plan: FilePlan) -> None:
        """What DEST holds already must not be in the way."""
        try:
            st = os.lstat(real)
        except FileNotFoundError:
            return
        except NotADirectoryError:
            blocking = folder
            while not os.path.isfile(blocking) and blocking != os.path.dirname(blocking):
                blocking = os.path.dirname(blocking)
            raise PlanError(f"{blocking} is a file, where {plan.output} needs a folder") from None
        if stat.S_ISDIR(st.st_mode):
            raise PlanError(f"{plan.output} is a folder, where {plan} would be written")
        self.existing[plan.output] = st.st_dev, st.st_ino
