from typing_extensions import Buffer

__version__: str
SJIS: int
UTF8: int

class _Vocabulary:
    """A vocabulary of the library; namari.Vocabulary is the one to use."""

    def __init__(self, *args: object) -> None: ...
    def __len__(self) -> int: ...
    def entry(self, index: int) -> tuple[bytes, bytes]: ...
    @property
    def encoding(self) -> int: ...
    @property
    def is_builtin(self) -> bool: ...

def _replacements(text: str | Buffer, vocabulary: object, encoding: int) -> list:
    """The replacements made converting a str or UTF-8 bytes as a whole text, or
    bytes as one Shift_JIS line, each as (start, end, out_start, out_end, entry):
    offsets in characters for a str, in bytes for bytes."""

def filter_utf8(text: str, *, vocabulary: object = None) -> str:
    """A whole text converted as namari converts it: line by line, each line
    end kept as it was. A lone surrogate raises UnicodeEncodeError."""

def convert_utf8(line: str, *, vocabulary: object = None) -> str:
    """One line converted; a word cut off by its end is left as it is. An LF
    in it is an ordinary character."""

def filter_utf8_bytes(data: Buffer, *, vocabulary: object = None) -> bytes:
    """A whole text in UTF-8 bytes converted as namari converts it; bytes
    that are not valid UTF-8 are copied as they are."""

def filter_sjis(data: Buffer, *, vocabulary: object = None) -> bytes:
    """A whole Shift_JIS text converted as namari-sjis converts it: every CR
    removed, the text ended at the first SUB, every line written with CR LF."""

def convert_sjis(line: Buffer, *, vocabulary: object = None) -> bytes:
    """One Shift_JIS line converted; a word cut off by its end is left as it
    is. Every byte, CR, LF and SUB too, is an ordinary one."""
