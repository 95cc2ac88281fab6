from typing_extensions import Buffer

__version__: str

def filter_utf8(text: str) -> str:
    """A whole text converted as namari converts it: line by line, each line
    end kept as it was. A lone surrogate raises UnicodeEncodeError."""

def convert_utf8(line: str) -> str:
    """One line converted; a word cut off by its end is left as it is. An LF
    in it is an ordinary character."""

def filter_utf8_bytes(data: Buffer) -> bytes:
    """A whole text in UTF-8 bytes converted as namari converts it; bytes
    that are not valid UTF-8 are copied as they are."""

def filter_sjis(data: Buffer) -> bytes:
    """A whole Shift_JIS text converted as namari-sjis converts it: every CR
    removed, the text ended at the first SUB, every line written with CR LF."""

def convert_sjis(line: Buffer) -> bytes:
    """One Shift_JIS line converted; a word cut off by its end is left as it
    is. Every byte, CR, LF and SUB too, is an ordinary one."""
