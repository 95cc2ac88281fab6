"""A deliberately plain account of the conversion, written from the rule as
tests/model.h is, that also says where each replacement lies: slow and
obvious on purpose, for the offset map's tests."""

from __future__ import annotations

from typing import NamedTuple


def utf8_characters(data: bytes) -> list[bytes]:
    """UTF-8 split into characters: a valid, shortest-form sequence is one;
    any other byte is a character of its own."""
    chars = []
    i = 0
    while i < len(data):
        b = data[i]
        width = 1 if b < 0x80 else 2 if 0xC0 <= b < 0xE0 else 3 if 0xE0 <= b < 0xF0 else \
            4 if 0xF0 <= b < 0xF8 else 0
        piece = data[i:i + width] if width > 1 else b""
        try:
            valid = len(piece) == width and piece.decode("utf-8").encode("utf-8") == piece
        except UnicodeDecodeError:
            valid = False
        if width > 1 and valid:
            chars.append(piece)
            i += width
        else:
            chars.append(data[i:i + 1])
            i += 1
    return chars


def sjis_characters(data: bytes) -> list[bytes]:
    """Shift_JIS split into characters: a lead byte takes the byte after it,
    if there is one."""
    chars = []
    i = 0
    while i < len(data):
        b = data[i]
        lead = 0x80 <= b <= 0x9F or b >= 0xE0
        width = 2 if lead and i + 1 < len(data) else 1
        chars.append(data[i:i + width])
        i += width
    return chars


SPLIT = {"utf-8": utf8_characters, "shift_jis": sjis_characters}


class Found(NamedTuple):
    start: int
    end: int
    out_start: int
    out_end: int
    key: bytes


def convert_line(line: bytes, entries: dict[bytes, bytes], encoding: str, at: int = 0,
                 out_at: int = 0) -> tuple[bytes, list[Found]]:
    """One line converted: at each character the longest key that starts
    there is replaced; failing that, if the rest of the line begins a longer
    key, the rest is copied; failing that, one character is copied. Offsets
    count from `at` and `out_at`."""
    chars = SPLIT[encoding](line)
    keys = {key: SPLIT[encoding](key) for key in entries}
    out = b""
    found = []
    p = 0
    offset = 0
    while p < len(chars):
        rest = chars[p:]
        best = max((k for k, kc in keys.items() if rest[:len(kc)] == kc), key=len, default=None)
        if best is not None:
            found.append(Found(at + offset, at + offset + len(best), out_at + len(out),
                               out_at + len(out) + len(entries[best]), best))
            out += entries[best]
            p += len(keys[best])
            offset += len(best)
        elif any(len(rest) < len(kc) and kc[:len(rest)] == rest for kc in keys.values()):
            out += b"".join(rest)
            break
        else:
            out += chars[p]
            offset += len(chars[p])
            p += 1
    return out, found


def filter_unix(text: bytes, entries: dict[bytes, bytes]) -> tuple[bytes, list[Found]]:
    """namari's whole output for a UTF-8 text: lines split at LF, a CR right
    before it part of the line end, each line end written as it was read."""
    out = b""
    found = []
    start = 0
    while start < len(text):
        lf = text.find(b"\n", start)
        if lf < 0:
            line, end = text[start:], b""
        else:
            cr = lf > start and text[lf - 1:lf] == b"\r"
            line, end = text[start:lf - cr], text[lf - cr:lf + 1]
        converted, here = convert_line(line, entries, "utf-8", start, len(out))
        out += converted + end
        found += here
        if lf < 0:
            break
        start = lf + 1
    return out, found
