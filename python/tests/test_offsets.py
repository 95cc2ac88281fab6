"""namari.replacements and namari.OffsetMap: against the plain model on
random vocabularies and texts, the replacements applied to the input give
the output, and the README's example."""

from __future__ import annotations

import random
import re
from pathlib import Path

import pytest

import model
import namari

# A few characters, so that keys overlap, share prefixes, are prefixes of
# one another and are cut off by line ends: one-, two-, three- and four-byte
# ones in UTF-8, and in Shift_JIS one whose second byte is '\'.
ALPHABET = {
    "utf-8": [c.encode() for c in ["あ", "い", "ア", "漢", "a", "ｱ", "ソ", "\\", "😀"]],
    "shift_jis": [c.encode("cp932") for c in ["あ", "い", "ア", "漢", "a", "ｱ", "ソ", "\\"]],
}
STRAY = {
    "utf-8": [b"\x80", b"\xe3\x81", b"\xf0\x9f\x98", b"\xff", b"\xc0\xaf", b"\xed\xa0\x80"],
    "shift_jis": [b"\x82", b"\x80", b"\xfd", b"\xff"],
}


class RandomVocabulary:
    def __init__(self, seed: int, encoding: str) -> None:
        self.rng = random.Random(seed)
        self.encoding = encoding
        self.entries: dict[bytes, bytes] = {}

    def characters(self, n: int) -> bytes:
        return b"".join(self.rng.choice(ALPHABET[self.encoding]) for _ in range(n))

    def make(self, keys: int) -> namari.Vocabulary:
        self.entries = {}
        while len(self.entries) < keys:
            key = self.characters(self.rng.randrange(1, 5))
            if key not in self.entries:
                long = self.rng.randrange(20) == 0
                self.entries[key] = self.characters(60 if long else self.rng.randrange(6))
        text = b"".join(k + b"\t" + r + b"\n" for k, r in self.entries.items())
        return namari.Vocabulary(text, self.encoding)

    def line(self, pieces: int, stray: bool) -> bytes:
        """Keys, keys cut short, the alphabet's characters and, if asked,
        bytes that start no character and keys cut inside a character."""
        keys = list(self.entries)
        out = []
        for _ in range(pieces):
            kind = self.rng.randrange(6)
            if kind <= 1:
                out.append(self.rng.choice(keys))
            elif kind == 2 and stray:
                key = self.rng.choice(keys)
                out.append(key[:self.rng.randrange(len(key) + 1)])
            elif kind == 2:
                chars = model.SPLIT[self.encoding](self.rng.choice(keys))
                out.append(b"".join(chars[:self.rng.randrange(len(chars) + 1)]))
            elif kind == 3 and stray:
                out.append(self.rng.choice(STRAY[self.encoding]))
            else:
                out.append(self.characters(1))
        return b"".join(out)

    def text(self, lines: int, stray: bool) -> bytes:
        out = []
        for _ in range(lines):
            out.append(self.line(self.rng.randrange(12), stray))
            if self.rng.randrange(10) == 0:
                out.append(b"\r")
            out.append(self.rng.choice([b"\n", b"\n", b"\r\n"]))
        return b"".join(out) + self.line(self.rng.randrange(4), stray)


def rows(vocabulary: namari.Vocabulary) -> dict[bytes, int]:
    """Each key's row, as replacements() numbers them."""
    return {vocabulary.entry(i)[0]: i for i in range(len(vocabulary))}


def expected(found: list[model.Found], vocabulary: namari.Vocabulary) -> list[namari.Replacement]:
    row = rows(vocabulary)
    return [namari.Replacement(f.start, f.end, f.out_start, f.out_end, row[f.key]) for f in found]


def check(text, output, found: list[namari.Replacement], vocabulary: namari.Vocabulary,
          boundaries: set[int], out_boundaries: set[int]) -> None:
    """Each replacement is its entry's key and replacement, at character
    boundaries, in order, none overlapping, and, applied to the input, they
    give the output."""
    rebuilt = text[:0]
    at = 0
    for r in found:
        key, replacement = vocabulary.entry(r.entry)
        if isinstance(text, str):
            key, replacement = key.decode(), replacement.decode()
        assert at <= r.start < r.end, r
        assert {r.start, r.end} <= boundaries and {r.out_start, r.out_end} <= out_boundaries, r
        assert text[r.start:r.end] == key and output[r.out_start:r.out_end] == replacement, r
        rebuilt += text[at:r.start]
        assert len(rebuilt) == r.out_start, r
        rebuilt += replacement
        at = r.end
    assert rebuilt + text[at:] == output


def offsets(characters: list[bytes]) -> set[int]:
    ends = {0}
    at = 0
    for c in characters:
        at += len(c)
        ends.add(at)
    return ends


@pytest.mark.parametrize("seed", range(40))
def test_utf8_text_as_the_model(seed):
    random_vocabulary = RandomVocabulary(seed, "utf-8")
    vocabulary = random_vocabulary.make(1 + random_vocabulary.rng.randrange(20))
    # Bytes with invalid UTF-8 among them, offsets in bytes.
    data = random_vocabulary.text(random_vocabulary.rng.randrange(1, 8), stray=True)
    output, found = model.filter_unix(data, random_vocabulary.entries)
    got = namari.replacements(data, vocabulary)
    assert got == expected(found, vocabulary)
    assert namari.filter_utf8_bytes(data, vocabulary=vocabulary) == output
    check(data, output, got, vocabulary, offsets(model.utf8_characters(data)),
          offsets(model.utf8_characters(output)))
    # A str, offsets in characters.
    data = random_vocabulary.text(random_vocabulary.rng.randrange(1, 8), stray=False)
    text = data.decode()
    output = namari.filter_utf8(text, vocabulary=vocabulary)
    got = namari.replacements(text, vocabulary)
    in_chars = [len(data[:f.start].decode()) for f in model.filter_unix(data, random_vocabulary.entries)[1]]
    assert [r.start for r in got] == in_chars
    check(text, output, got, vocabulary, set(range(len(text) + 1)), set(range(len(output) + 1)))


@pytest.mark.parametrize("seed", range(40))
def test_shift_jis_line_as_the_model(seed):
    random_vocabulary = RandomVocabulary(seed, "shift_jis")
    vocabulary = random_vocabulary.make(1 + random_vocabulary.rng.randrange(20))
    # One line: LF, CR and SUB are ordinary bytes in it.
    line = random_vocabulary.line(random_vocabulary.rng.randrange(30), stray=True)
    line += random_vocabulary.rng.choice([b"", b"\n", b"\r\x1a"]) + random_vocabulary.line(3, True)
    output, found = model.convert_line(line, random_vocabulary.entries, "shift_jis")
    got = namari.replacements(line, vocabulary, encoding="shift_jis")
    assert got == expected(found, vocabulary)
    assert namari.convert_sjis(line, vocabulary=vocabulary) == output
    check(line, output, got, vocabulary, offsets(model.sjis_characters(line)),
          offsets(model.sjis_characters(output)))


@pytest.mark.parametrize("seed", range(20))
def test_offset_map_moves_what_was_copied(seed):
    random_vocabulary = RandomVocabulary(seed, "utf-8")
    vocabulary = random_vocabulary.make(1 + random_vocabulary.rng.randrange(10))
    text = random_vocabulary.text(6, stray=False).decode()
    output = namari.filter_utf8(text, vocabulary=vocabulary)
    found = namari.replacements(text, vocabulary)
    moved = namari.OffsetMap(found)
    # (inside a word replaced by something: inside a deleted one, both
    # ways lead to where it was)
    inside = {i for r in found if r.out_start < r.out_end for i in range(r.start + 1, r.end)}
    copied = [i for i in range(len(text)) if not any(r.start <= i < r.end for r in found)]
    for i in copied:
        # A character copied is where the map puts it, and comes back.
        o = moved.to_output(i)
        assert output[o] == text[i]
        assert moved.to_output(i, end=True) == o
        assert moved.span_to_input(o, o + 1) == (i, i + 1)
    last = -1
    for i in range(len(text) + 1):
        start, end = moved.to_output(i), moved.to_output(i, end=True)
        assert last <= start <= end, i  # monotonic
        assert (start < end) == (i in inside), i
        last = start
    for r in found:
        assert moved.span_to_output(r.start, r.end) == (r.out_start, r.out_end)
        assert moved.span_to_output(r.start + (r.end - r.start) // 2, r.end) == (r.out_start,
                                                                                  r.out_end)
        if r.out_start < r.out_end:
            assert moved.span_to_input(r.out_start, r.out_end) == (r.start, r.end)
    assert moved.to_output(len(text)) == len(output)
    assert moved.to_input(len(output)) == len(text)


def test_deleted_words_and_the_edges():
    vocabulary = namari.Vocabulary("い\t\nう\tうう\n")
    text = "あいう"
    found = namari.replacements(text, vocabulary)
    assert namari.filter_utf8(text, vocabulary=vocabulary) == "あうう"
    assert found == [namari.Replacement(1, 2, 1, 1, 0), namari.Replacement(2, 3, 1, 3, 1)]
    moved = namari.OffsetMap(found)
    # A span stops short of a deleted word on either side of it, and covers
    # every replaced word it touches.
    assert moved.span_to_input(0, 1) == (0, 1)
    assert moved.span_to_input(1, 2) == (2, 3)
    assert moved.span_to_output(0, 2) == (0, 1)
    assert moved.to_output(1) == moved.to_output(2) == 1
    assert namari.OffsetMap([]).to_output(5) == 5
    with pytest.raises(ValueError):
        moved.to_output(-1)


def test_builtin_and_errors():
    text = "私は学生です。"
    assert namari.replacements(text) == [namari.Replacement(0, 2, 0, 4, 88),
                                         namari.Replacement(4, 6, 6, 8, 33)]
    builtin = namari.Vocabulary.builtin()
    assert builtin[88] == ("私は", "おいだば") and builtin[33] == ("です", "だす")
    assert namari.replacements(text.encode()) == [namari.Replacement(0, 6, 0, 12, 88),
                                                  namari.Replacement(12, 18, 18, 24, 33)]
    # (The Shift_JIS vocabulary's rows are in the order of its bytes.)
    line = text.encode("cp932")
    assert namari.replacements(line, encoding="shift_jis") == [
        namari.Replacement(0, 4, 0, 8, 82), namari.Replacement(8, 12, 12, 16, 33)]
    assert namari.Vocabulary.builtin("shift_jis")[82][0] == "私は".encode("cp932")
    assert namari.replacements("") == []
    # docs/python.md's figures
    moved = namari.OffsetMap(namari.replacements(text))
    assert moved.to_output(2) == 4
    assert moved.span_to_output(4, 6) == (6, 8) and moved.span_to_output(5, 7) == (6, 9)
    assert moved.span_to_input(0, 4) == (0, 2)
    with pytest.raises(TypeError, match="Shift_JIS line is bytes"):
        namari.replacements(text, encoding="shift_jis")
    with pytest.raises(ValueError, match="Shift_JIS vocabulary"):
        namari.replacements(line, namari.Vocabulary("a\tb\n"), encoding="shift_jis")
    with pytest.raises(ValueError, match="no such encoding"):
        namari.replacements(line, encoding="latin-1")


def readme_example() -> str:
    """The Python example of the README's section on moving annotations."""
    readme = (Path(__file__).resolve().parents[2] / "README.md").read_text(encoding="utf-8")
    block = re.search(r"```python\n(.*?)```", readme[readme.index("### Moving annotations"):], re.S)
    return block.group(1)


def test_the_readme_example():
    printed = []
    exec(readme_example(), {"print": lambda *args: printed.append(" ".join(map(str, args)))})
    assert printed == ["学生 学生", "です だす"]
    # and what the comments say it prints
    assert readme_example().count("# 学生 学生\n# です だす") == 1
