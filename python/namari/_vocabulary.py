"""namari.Vocabulary: a vocabulary of one's own, in the format of namari(1)."""

from __future__ import annotations

import collections
import hashlib
import operator
import os
import weakref
from typing import Iterable, Optional, Union

from namari import _namari

_ENCODINGS = {
    "utf-8": _namari.UTF8, "utf8": _namari.UTF8,
    "shift_jis": _namari.SJIS, "sjis": _namari.SJIS, "cp932": _namari.SJIS,
}


def _code(encoding: str) -> int:
    try:
        return _ENCODINGS[encoding.lower().replace("-", "_").replace("utf_8", "utf-8")]
    except KeyError:
        raise ValueError(f"no such encoding: {encoding!r} (utf-8 or shift_jis)") from None


def _name_bytes(name: str) -> bytes:
    """A name for messages as the library takes it: a file's name that is
    not UTF-8 (os.fsdecode() escapes its bytes) as its own bytes."""
    return name.encode("utf-8", "surrogateescape")


class Vocabulary(_namari._Vocabulary):
    """A vocabulary: KEY<TAB>REPLACEMENT lines, as namari --vocabulary reads
    them, from a str or from bytes in `encoding` ("utf-8" or "shift_jis").
    Over `base` (Vocabulary.builtin(), say) its entries replace the base's of
    the same key. A text that breaks a rule raises ValueError, one line per
    error: NAME:LINE: reason. Immutable, shared by threads, and picklable.

        >>> mine = namari.Vocabulary("コマンド\\tコマンド\\n", base=namari.Vocabulary.builtin())
        >>> namari.filter_utf8("コマンドです\\n", vocabulary=mine)
        'コマンドだす\\n'
    """

    def __init__(self, text: Union[str, bytes], encoding: str = "utf-8", *,
                 base: Optional["Vocabulary"] = None, name: str = "<vocabulary>") -> None:
        code = _code(encoding)
        if isinstance(text, str):
            text = text.encode("utf-8" if code == _namari.UTF8 else "cp932")
        super().__init__([(_name_bytes(name), bytes(text))], code, base)

    @classmethod
    def load(cls, path: Union[str, os.PathLike], encoding: str = "utf-8", *,
             base: Optional["Vocabulary"] = None) -> "Vocabulary":
        """The vocabulary file at `path`, named by it in errors."""
        return cls.load_files([path], encoding, base=base)

    @classmethod
    def load_files(cls, paths: Iterable[Union[str, os.PathLike]], encoding: str = "utf-8", *,
                   base: Optional["Vocabulary"] = None) -> "Vocabulary":
        """The entries of the files at `paths` together, as namari takes
        --vocabulary given more than once: a key that stands in two of them
        is an error naming both places. A file that cannot be read raises
        OSError."""
        files = []
        for path in paths:
            with open(path, "rb") as f:
                files.append((_name_bytes(os.fsdecode(path)), f.read()))
        v = cls.__new__(cls)
        _namari._Vocabulary.__init__(v, files, _code(encoding), base)
        return v

    @classmethod
    def builtin(cls, encoding: str = "utf-8") -> "Vocabulary":
        """The built-in vocabulary, the one the functions use without one."""
        v = cls.__new__(cls)
        _namari._Vocabulary.__init__(v, _code(encoding))
        return v

    @property
    def encoding_name(self) -> str:
        return "utf-8" if self.encoding == _namari.UTF8 else "shift_jis"

    def __getitem__(self, index: int):
        """Entry `index` as (key, replacement): str in UTF-8, bytes in Shift_JIS."""
        index = operator.index(index)
        if index < 0:
            index += len(self)
        if not 0 <= index < len(self):
            raise IndexError("vocabulary index out of range")
        key, replacement = self.entry(index)
        if self.encoding == _namari.UTF8:
            return key.decode(), replacement.decode()
        return key, replacement

    def to_bytes(self) -> bytes:
        """The vocabulary as a file, in its encoding, as --print-vocabulary writes it."""
        lines = [k + b"\t" + r + b"\n" for k, r in (self.entry(i) for i in range(len(self)))]
        # A file that began with a key's bytes EF BB BF would be read back
        # as one with a UTF-8 byte order mark: a comment line goes first.
        if lines and lines[0].startswith(b"\xef\xbb\xbf"):
            lines.insert(0, b"#\n")
        return b"".join(lines)

    def __reduce__(self):
        if self.is_builtin:
            return (Vocabulary.builtin, (self.encoding_name,))
        return (_unpickle, (self.to_bytes(), self.encoding_name))

    def __repr__(self) -> str:
        kind = "built-in" if self.is_builtin else f"{len(self)} entries"
        return f"<namari.Vocabulary {self.encoding_name}, {kind}>"


# The vocabularies unpickled in this process, by their file's digest, as
# long as they are in use, and the last two after: a vocabulary that
# reaches a process more than once is built once. (Dask's memory manager
# drops the copies of data on workers whose tasks do not need it yet, and
# sends it again when they do.)
_unpickled: "weakref.WeakValueDictionary[tuple[bytes, str], Vocabulary]" = \
    weakref.WeakValueDictionary()
_last: "collections.deque[Vocabulary]" = collections.deque(maxlen=2)


def _unpickle(text: bytes, encoding: str) -> Vocabulary:
    key = (hashlib.blake2b(text, digest_size=16).digest(), encoding)
    made = _unpickled.get(key)
    if made is None:
        made = Vocabulary(text, encoding)
        _unpickled[key] = made
    if not any(kept is made for kept in _last):
        _last.append(made)
    return made
