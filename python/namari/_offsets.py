"""Where each replacement lies, and offsets moved across the conversion:
namari.replacements and namari.OffsetMap."""

from __future__ import annotations

from bisect import bisect_left, bisect_right
from typing import TYPE_CHECKING, Iterable, NamedTuple, Optional, Union

from namari import _namari
from namari._vocabulary import _code

if TYPE_CHECKING:
    from typing_extensions import Buffer

    from namari._vocabulary import Vocabulary


class Replacement(NamedTuple):
    """One word replaced: text[start:end] of the input became
    output[out_start:out_end], by the vocabulary's row `entry` (counted from
    0 in the order --print-vocabulary writes the rows)."""

    start: int
    end: int
    out_start: int
    out_end: int
    entry: int


def replacements(text: Union[str, "Buffer"], vocabulary: Optional["Vocabulary"] = None, *,
                 encoding: str = "utf-8") -> list[Replacement]:
    """The replacements made converting `text`, in order.

    A str is converted as a whole text by namari's rules (as filter_utf8
    converts it), with offsets in characters (code points, as str counts
    them). Bytes are converted as a whole text of UTF-8 (filter_utf8_bytes),
    or with encoding="shift_jis" as one Shift_JIS line (convert_sjis), with
    offsets in bytes. (namari-sjis's text rules remove CRs and add line
    ends that no replacement stands for, so a whole Shift_JIS text has no
    such map: give it line by line.) `vocabulary`, of the same encoding,
    stands for the built-in one.

        >>> namari.replacements("私は学生です。")
        [Replacement(start=0, end=2, out_start=0, out_end=4, entry=88),
         Replacement(start=4, end=6, out_start=6, out_end=8, entry=33)]
    """
    found = _namari._replacements(text, vocabulary, _code(encoding))
    return [Replacement(*r) for r in found]


class OffsetMap:
    """Moves offsets from a conversion's input to its output and back, by
    its replacements: text outside them moves with its neighbours; an offset
    inside a replaced word goes to the start of its replacement, or with
    end=True to its end, so that a span moved with
    span_to_output(start, end) covers every word it touched. Offsets count
    as the replacements do (characters for a str, bytes for bytes).

        >>> text = "私は学生です。"
        >>> moved = namari.OffsetMap(namari.replacements(text))
        >>> moved.span_to_output(2, 4)  # 学生
        (4, 6)
    """

    def __init__(self, replacements: Iterable[Replacement]) -> None:
        self._list = list(replacements)
        self._starts = [r.start for r in self._list]
        self._ends = [r.end for r in self._list]
        self._out_starts = [r.out_start for r in self._list]
        self._out_ends = [r.out_end for r in self._list]

    def to_output(self, offset: int, *, end: bool = False) -> int:
        """Where input offset `offset` lies in the output."""
        _check(offset)
        if end:
            i = bisect_left(self._ends, offset)  # the first replacement not before it
            if i == len(self._list):
                return self._shifted(offset, len(self._list) - 1, True)
            r = self._list[i]
            return r.out_start - (r.start - offset) if offset <= r.start else r.out_end
        i = bisect_right(self._starts, offset) - 1  # the last replacement not after it
        if i < 0:
            return offset
        r = self._list[i]
        return r.out_end + (offset - r.end) if offset >= r.end else r.out_start

    def to_input(self, offset: int, *, end: bool = False) -> int:
        """Where output offset `offset` came from in the input. A word that
        was deleted (replaced by nothing) lies outside the spans on either
        side of it."""
        _check(offset)
        if end:
            i = bisect_left(self._out_ends, offset)
            if i == len(self._list):
                return self._shifted(offset, len(self._list) - 1, False)
            r = self._list[i]
            return r.start - (r.out_start - offset) if offset <= r.out_start else r.end
        i = bisect_right(self._out_starts, offset) - 1
        if i < 0:
            return offset
        r = self._list[i]
        return r.end + (offset - r.out_end) if offset >= r.out_end else r.start

    def span_to_output(self, start: int, end: int) -> tuple[int, int]:
        """The input span [start, end) in the output."""
        return self.to_output(start), self.to_output(end, end=True)

    def span_to_input(self, start: int, end: int) -> tuple[int, int]:
        """The output span [start, end) in the input."""
        return self.to_input(start), self.to_input(end, end=True)

    def _shifted(self, offset: int, last: int, forward: bool) -> int:
        """An offset after replacement `last`, the last one (or all when -1)."""
        if last < 0:
            return offset
        r = self._list[last]
        return offset - r.end + r.out_end if forward else offset - r.out_end + r.end

    def __len__(self) -> int:
        return len(self._list)

    def __repr__(self) -> str:
        return f"<namari.OffsetMap of {len(self._list)} replacements>"


def _check(offset: int) -> None:
    if offset < 0:
        raise ValueError(f"an offset is not negative, not {offset}")
