"""The run's folder: a hidden folder in DEST that holds every file a run
writes before it is complete, removed when the run ends.

A run holds a lock on its folder while it lives. A client killed outright
leaves its folder behind; the next run into the same DEST removes such
folders, those no live run holds, while it holds a lock on DEST, under
which each run also makes and locks its own: two runs never remove each
other's files. The names (.namari-dask- and 32 hexadecimal digits) are
this command's alone."""

from __future__ import annotations

import errno
import os
import re
import shutil
import time
import uuid
from typing import Callable

try:
    import fcntl
except ImportError:  # no locks (Windows): a run removes no folder but its own
    fcntl = None

PREFIX = ".namari-dask-"
NAME = re.compile(re.escape(PREFIX) + "[0-9a-f]{32}")


class RunFolder:
    def __init__(self, dest: str, check: Callable[[], None] = lambda: None) -> None:
        self.dest = dest
        self.check = check
        self.name = uuid.uuid4().hex
        self.path = os.path.join(dest, PREFIX + self.name)
        self.fd: int | None = None

    def __enter__(self) -> RunFolder:
        os.makedirs(self.dest, exist_ok=True)
        if fcntl is None:
            os.mkdir(self.path)
            return self
        dest_fd = os.open(self.dest, os.O_RDONLY | os.O_DIRECTORY)
        try:
            locked = self._lock(dest_fd)
            if locked:
                remove_stale(self.dest)
            os.mkdir(self.path)  # workers on other hosts may write as other users
            self.fd = os.open(self.path, os.O_RDONLY | os.O_DIRECTORY)
            try_lock(self.fd)
        finally:
            os.close(dest_fd)  # and with it the lock on DEST
        return self

    def _lock(self, fd: int) -> bool:
        """Waits for the lock on DEST, which runs hold only while they start.
        False where the file system has no locks: nothing is removed then."""
        while True:
            try:
                return try_lock(fd)
            except BlockingIOError:
                self.check()
                time.sleep(0.05)

    def __exit__(self, *exc_info: object) -> None:
        self.remove()

    def remove(self) -> None:
        """Removes the folder; a task that has not yet seen that the run
        stopped may still be writing a file into it."""
        for _ in range(50):
            shutil.rmtree(self.path, ignore_errors=True)
            if not os.path.lexists(self.path):
                break
            time.sleep(0.1)
        if self.fd is not None:
            os.close(self.fd)
            self.fd = None


def try_lock(fd: int) -> bool:
    """Takes the lock on fd, or raises BlockingIOError if someone holds it;
    False if the file system has no locks."""
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        return True
    except BlockingIOError:
        raise
    except OSError as error:
        if error.errno in (errno.ENOLCK, errno.EOPNOTSUPP, errno.EBADF, errno.EINVAL):
            return False
        raise


def remove_stale(dest: str) -> list[str]:
    """Removes the run folders in dest that no live run holds; returns their
    paths."""
    removed = []
    for entry in os.scandir(dest):
        if not NAME.fullmatch(entry.name) or not entry.is_dir(follow_symlinks=False):
            continue
        try:
            fd = os.open(entry.path, os.O_RDONLY | os.O_DIRECTORY | os.O_NOFOLLOW)
        except OSError:
            continue
        try:
            if try_lock(fd):
                shutil.rmtree(entry.path, ignore_errors=True)
                removed.append(entry.path)
        except BlockingIOError:
            pass  # a live run's
        finally:
            os.close(fd)
    return removed
