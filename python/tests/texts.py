"""Random texts made of what matters to the converter and to the text
rules: the vocabulary's keys, whole and cut short, bytes that start no
character, NUL, half-width kana, ASCII, characters beyond code page 932, any
byte; lines ended by LF or CR LF, lone CRs, the last line often
unterminated, でしょ at line ends, and SUBs where asked for."""

from __future__ import annotations

import random
import re
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[2]


def table_keys(header: str) -> list[bytes]:
    """The keys of a vocabulary, as the header spells them: in hex escapes
    (Shift_JIS) or as UTF-8 text."""
    text = (SOURCE / "libnamari" / header).read_text(encoding="utf-8")
    keys = re.findall(r'^\s*\{"([^"]+)"', text, re.MULTILINE)
    return [bytes.fromhex(k.replace("\\x", "")) if k.startswith("\\x") else k.encode()
            for k in keys]


KEYS = {"utf-8": table_keys("utf8_vocabulary.h"), "shift_jis": table_keys("sjis_vocabulary.h")}
STRAY = {
    "utf-8": [b"\x80", b"\xbf", b"\xc0\xaf", b"\xc1", b"\xe0\x80\xaf", b"\xed\xa0\x80", b"\xf5",
              b"\xff", b"\xf0\x80\x80\x80", b"\xf4\x90\x80\x80", b"\xe3\x81", b"\xe3",
              b"\xf0\x9f\x98", b"\xc2"],
    "shift_jis": [b"\x80", b"\x82", b"\x9f", b"\xe0", b"\xfd", b"\xfe", b"\xff"],
}
DESHO = {"utf-8": "でしょ".encode(), "shift_jis": "でしょ".encode("cp932")}


def cut(key: bytes, encoding: str, rng: random.Random) -> bytes:
    """A key cut after fewer than all of its characters."""
    if encoding == "utf-8":
        chars = [c.encode() for c in key.decode()]
    else:
        chars = [key[i:i + 2] for i in range(0, len(key), 2)]  # keys are two-byte characters
    return b"".join(chars[:rng.randrange(len(chars))])


def piece(encoding: str, rng: random.Random, valid: bool) -> bytes:
    """One piece of a line; only valid UTF-8 if asked for."""
    kind = rng.randrange(10)
    if kind <= 2:
        return rng.choice(KEYS[encoding])
    if kind == 3:
        return cut(rng.choice(KEYS[encoding]), encoding, rng)
    if kind == 4:
        return b"\0"
    if kind == 5:
        kana = chr(0xFF61 + rng.randrange(63))
        return kana.encode() if encoding == "utf-8" else kana.encode("cp932")
    if kind == 6:
        return bytes([rng.randrange(0x20, 0x7F)])
    if kind == 7:
        return chr(0x1F600 + rng.randrange(80)).encode() if encoding == "utf-8" else bytes(
            rng.randrange(256) for _ in range(2))
    if valid:
        return "〜".encode()
    if kind == 8:
        return rng.choice(STRAY[encoding])
    return bytes([rng.randrange(256)])


def text(encoding: str, rng: random.Random, lines: int, longest: int = 12, sub: bool = False,
         valid: bool = False) -> bytes:
    """A text of `lines` lines; SUBs only if asked for (a SUB ends namari-sjis's
    text, so without them every line counts)."""
    out = []
    for i in range(lines):
        for _ in range(rng.randrange(longest + 1)):
            p = piece(encoding, rng, valid)
            if sub or b"\x1a" not in p:
                out.append(p)
            if rng.randrange(40) == 0:
                out.append(b"\r")
            if sub and rng.randrange(200) == 0:
                out.append(b"\x1a")
        if rng.randrange(8) == 0:
            out.append(DESHO[encoding])
        if i + 1 < lines or rng.randrange(2):
            out.append(rng.choice([b"\n", b"\n", b"\r\n"]))
    return b"".join(out)


def big_text(encoding: str, rng: random.Random, size: int, sub_at: int | None = None) -> bytes:
    """A text of about `size` bytes made of random lines, quickly: the lines
    of a smaller random text drawn again and again. A SUB at `sub_at`."""
    lines = text(encoding, rng, 4000).splitlines(keepends=True)
    lines = [line if line.endswith(b"\n") else line + b"\n" for line in lines]
    average = sum(map(len, lines)) / len(lines)
    data = b"".join(rng.choices(lines, k=int(size / average) + 1))[:size]
    if sub_at is not None:
        data = data[:sub_at] + b"\x1a" + data[sub_at + 1:]
    return data
