"""The module's functions against namari and namari-sjis themselves, their
errors, and threads calling them at once."""

from __future__ import annotations

import ast
import random
import threading
import time
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import pytest

import namari
import namari._namari
import texts

EXAMPLES = [
    ("私は学生です。\n", "おいだば学生だす。\n"),
    ("しかし、わたしはいいです。\n", "んだども、おいはいだす。\n"),
    ("みっともないでしょう。\n", "みったぐねだすべ。\n"),
]


@pytest.mark.parametrize("text, expected", EXAMPLES)
def test_examples(text, expected):
    assert namari.filter_utf8(text) == expected
    assert namari.filter_utf8_bytes(text.encode()) == expected.encode()
    assert namari.convert_utf8(text.rstrip("\n")) == expected.rstrip("\n")
    sjis = expected.replace("\n", "\r\n").encode("cp932")
    assert namari.filter_sjis(text.encode("cp932")) == sjis
    assert namari.convert_sjis(text.rstrip("\n").encode("cp932")) == sjis.rstrip(b"\r\n")


# Each text rule on its own, in both encodings (as text here, encoded for
# Shift_JIS): line ends, lone CRs, SUB, NUL, a word cut off by the line end,
# no line end at all, a line far longer than the programs' buffers.
RULES = [
    "", "\n", "\r\n", "\r", "\r\r\n\n", "です", "です\r", "です\n", "です\r\n", "で\rす\n",
    "\rです\n", "でしょ\n", "でしょ\r\n", "でしょ", "でしょう。", "でしょ\rう。\n",
    "です\x1aです\n", "\x1a", "です\n\x1a\n", "です\x1a", "\0です\0\n", "\0", "私は\n\n\n学生です",
    "です" * 50000, "でしょう。" * 20000 + "\r\n" + "です" * 30000,
]


@pytest.mark.parametrize("encoding", ["utf-8", "shift_jis"])
def test_text_rules_as_the_programs(run_program, encoding):
    for rule in RULES:
        data = rule.encode("cp932" if encoding == "shift_jis" else "utf-8")
        assert filter_bytes(encoding, data) == run_program(encoding, data), repr(rule[:40])


def filter_bytes(encoding: str, data) -> bytes:
    return (namari.filter_utf8_bytes if encoding == "utf-8" else namari.filter_sjis)(data)


@pytest.mark.parametrize("encoding", ["utf-8", "shift_jis"])
@pytest.mark.parametrize("seed", range(12))
def test_random_texts_as_the_programs(run_program, encoding, seed):
    rng = random.Random(seed)
    data = texts.text(encoding, rng, lines=rng.randrange(1, 300), sub=seed % 3 == 0)
    expected = run_program(encoding, data)
    assert filter_bytes(encoding, data) == expected
    # Any bytes-like object, read where it lies.
    assert filter_bytes(encoding, bytearray(data)) == expected
    assert filter_bytes(encoding, memoryview(data)) == expected


@pytest.mark.parametrize("seed", range(12))
def test_random_str_as_the_utf8_program(run_program, seed):
    text = texts.text("utf-8", random.Random(seed), lines=200, valid=True).decode()
    assert namari.filter_utf8(text) == run_program("utf-8", text.encode()).decode()


@pytest.mark.parametrize("seed", range(6))
def test_one_line_as_the_programs(run_program, seed):
    rng = random.Random(seed)
    for _ in range(30):
        # One line, without the bytes that end or shorten one.
        line = b"".join(texts.piece("utf-8", rng, valid=True) for _ in range(rng.randrange(1, 20)))
        assert namari.convert_utf8(line.decode()).encode() == run_program("utf-8", line)
        line = b"".join(texts.piece("shift_jis", rng, valid=False) for _ in range(rng.randrange(1, 20)))
        line = line.translate(None, b"\r\n\x1a")
        if line:
            assert namari.convert_sjis(line) + b"\r\n" == run_program("shift_jis", line)


def test_convert_takes_the_whole_argument_as_one_line():
    # Unlike the filters, a line function sees no line ends and no SUB.
    assert namari.convert_utf8("です\nです") == "だす\nだす"
    sjis = "です\r\n\x1aです".encode("cp932")
    assert namari.convert_sjis(sjis) == "だす\r\n\x1aだす".encode("cp932")


@pytest.mark.parametrize(
    "function, argument, error",
    [
        (namari.filter_utf8, b"\xe3\x81\xa7", TypeError),
        (namari.convert_utf8, b"", TypeError),
        (namari.filter_utf8, bytearray(b"x"), TypeError),
        (namari.filter_utf8, None, TypeError),
        (namari.filter_utf8, 1, TypeError),
        (namari.filter_sjis, "です", TypeError),
        (namari.convert_sjis, "", TypeError),
        (namari.filter_utf8_bytes, "です", TypeError),
        (namari.filter_utf8_bytes, None, TypeError),
        (namari.filter_sjis, [1, 2], TypeError),
        (namari.filter_utf8, "です\ud800です", UnicodeEncodeError),
        (namari.convert_utf8, "\udcff", UnicodeEncodeError),
        (namari.filter_utf8, "\ud83d\ude00", UnicodeEncodeError),  # a pair, not a character
    ],
)
def test_errors(function, argument, error):
    with pytest.raises(error):
        function(argument)


def test_strided_memory_is_refused():
    with pytest.raises(BufferError):
        namari.filter_sjis(memoryview(b"abcd")[::2])


def test_threads_at_once():
    rng = random.Random(7)
    data = [texts.text(e, rng, lines=400) for e in ("utf-8", "shift_jis") for _ in range(8)]
    calls = [(namari.filter_utf8_bytes if i < 8 else namari.filter_sjis, d) for i, d in enumerate(data)]
    expected = [f(d) for f, d in calls]
    with ThreadPoolExecutor(8) as pool:
        for _ in range(5):
            assert list(pool.map(lambda call: call[0](call[1]), calls)) == expected


LARGE = "私はみっともないでしょう。\n" * 500_000  # 20 MB in UTF-8


@pytest.mark.parametrize(
    "function, argument",
    [
        (namari.filter_utf8, LARGE),
        (namari.filter_utf8_bytes, LARGE.encode()),
        (namari.filter_sjis, LARGE.encode("cp932")),
    ],
    ids=["filter_utf8", "filter_utf8_bytes", "filter_sjis"],
)
def test_the_gil_is_released_while_converting(function, argument):
    # While this thread converts a large text, another keeps running: a held
    # GIL would stop it for the whole call.  (Turning a str into UTF-8 and
    # back needs the GIL, a good part of filter_utf8's time.)  The text is
    # made longer until one call takes long enough to tell, however fast
    # the converter and the machine.
    for _ in range(4):
        start = time.perf_counter()
        function(argument)
        if time.perf_counter() - start > 0.1:
            break
        argument *= 2
    stop = threading.Event()
    longest_pause = 0.0

    def spin():
        nonlocal longest_pause
        last = time.perf_counter()
        while not stop.is_set():
            now = time.perf_counter()
            longest_pause, last = max(longest_pause, now - last), now

    spinner = threading.Thread(target=spin)
    spinner.start()
    time.sleep(0.05)
    start = time.perf_counter()
    function(argument)
    took = time.perf_counter() - start
    stop.set()
    spinner.join()
    assert took > 0.05, "the text converts too quickly to tell"
    assert longest_pause < 0.75 * took


def stub_functions():
    stub = Path(namari._namari.__file__).with_name("_namari.pyi")
    tree = ast.parse(stub.read_text(encoding="utf-8"))
    return stub, tree, [node for node in tree.body if isinstance(node, ast.FunctionDef)]


def test_stubs_name_what_the_module_has():
    stub, tree, functions = stub_functions()
    names = {node.name for node in functions}
    names |= {node.target.id for node in tree.body if isinstance(node, ast.AnnAssign)}
    public = {name for name in dir(namari._namari) if not name.startswith("_")} | {"__version__"}
    # The private functions the package calls are in the stubs too.
    assert {name for name in names if not name.startswith("_") or name.startswith("__")} == public
    assert all(hasattr(namari._namari, name) for name in names)
    # namari.Vocabulary stands for the extension's _Vocabulary and its codes.
    assert set(namari.__all__) == public - {"SJIS", "UTF8"} | {"Vocabulary", "Replacement",
                                                               "replacements", "OffsetMap"}
    assert (stub.parent / "py.typed").exists()


def test_stubs_agree_with_the_module():
    # pybind11 writes the signature as the docstring's first line.
    for node in stub_functions()[2]:
        signature, _, doc = getattr(namari._namari, node.name).__doc__.partition("\n\n")
        expected = f"{node.name}({ast.unparse(node.args)}) -> {ast.unparse(node.returns)}"
        # ast writes a keyword's annotated default as "x: T=None", pybind11 "x: T = None".
        assert signature.replace(" = ", "=") == expected.replace(" = ", "=")
        assert doc.split() == ast.get_docstring(node).split(), node.name
