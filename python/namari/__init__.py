"""namari: Japanese text rewritten into a northern Japanese dialect.

    >>> import namari
    >>> namari.filter_utf8("私は学生です。\\n")
    'おいだば学生だす。\\n'

filter_utf8 and filter_utf8_bytes give exactly what namari writes for
a text, filter_sjis what namari-sjis writes; convert_utf8 and convert_sjis
convert one line. Each takes vocabulary=, a namari.Vocabulary of one's
own words, and runs without the GIL. namari.replacements tells where each
replaced word lies, and namari.OffsetMap moves offsets and spans (an
annotation's, say) from the input to the output and back. namari.dask
converts files on a Dask cluster.
"""

from namari._namari import (
    __version__,
    convert_sjis,
    convert_utf8,
    filter_sjis,
    filter_utf8,
    filter_utf8_bytes,
)
from namari._offsets import OffsetMap, Replacement, replacements
from namari._vocabulary import Vocabulary

__all__ = [
    "__version__",
    "convert_sjis",
    "convert_utf8",
    "filter_sjis",
    "filter_utf8",
    "filter_utf8_bytes",
    "OffsetMap",
    "Replacement",
    "replacements",
    "Vocabulary",
]
