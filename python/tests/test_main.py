"""python3 -m namari against namari and namari-sjis: the same output and
status for the same operands, the same messages, and lines answered as they
come."""

from __future__ import annotations

import os
import random
import resource
import select
import signal
import subprocess
import sys
from pathlib import Path

import pytest

import namari
import texts
from namari.__main__ import BLOCK_SIZE as BLOCK

ENCODINGS = ["utf-8", "shift_jis"]


def run_module(arguments: list[str], data: bytes = b"", stdout=subprocess.PIPE):
    return subprocess.run([sys.executable, "-m", "namari", *arguments], input=data,
                          stdout=stdout, stderr=subprocess.PIPE, timeout=120)


def run_both(programs, encoding: str, operands: list[str], data: bytes = b""):
    module = run_module(["--encoding", encoding, *operands], data)
    program = subprocess.run([programs[encoding], *operands], input=data, capture_output=True,
                             timeout=120)
    return module, program


def encode(text: str, encoding: str) -> bytes:
    return text.encode("cp932" if encoding == "shift_jis" else "utf-8")


def sample_files(folder: Path, encoding: str) -> list[str]:
    """Texts that meet each rule and the edges of the blocks read: line ends,
    lone CRs, SUBs, no line end at all, lines longer than a block, lines
    across blocks, random texts."""
    rng = random.Random(23)
    long_line = encode("でしょう。" * (BLOCK // 6), encoding)
    data = [
        b"", b"\n", b"\r\n", b"\r", encode("です", encoding), encode("です\r\n\rでしょ\n", encoding),
        encode("です\x1aです\n", encoding), b"\x1a" + encode("です", encoding),
        encode("でしょ\n", encoding) * (BLOCK // 4),
        long_line, long_line + b"\n" + long_line, b"x" * (BLOCK - 1) + encode("\nです", encoding),
        texts.big_text(encoding, rng, 5 * BLOCK),
        texts.big_text(encoding, rng, 3 * BLOCK, sub_at=2 * BLOCK + 7),
    ]
    data += [texts.text(encoding, rng, lines=rng.randrange(1, 300), sub=seed % 2 == 0)
             for seed in range(8)]
    paths = []
    for i, content in enumerate(data):
        path = folder / f"{i}.txt"
        path.write_bytes(content)
        paths.append(str(path))
    return paths


@pytest.mark.parametrize("encoding", ENCODINGS)
def test_files_as_the_programs(programs, tmp_path, encoding):
    # Each FILE as if it alone were standard input, all in one run.
    files = sample_files(tmp_path, encoding)
    module, program = run_both(programs, encoding, files)
    assert module.returncode == program.returncode == 0
    assert module.stdout == program.stdout


@pytest.mark.parametrize("encoding", ENCODINGS)
def test_standard_input_as_the_programs(programs, encoding):
    data = texts.big_text(encoding, random.Random(5), 4 * BLOCK) + encode("でしょ", encoding)
    module, program = run_both(programs, encoding, [], data)
    assert module.returncode == program.returncode == 0
    assert module.stdout == program.stdout


@pytest.mark.parametrize("encoding", ENCODINGS)
def test_errors_as_the_programs(programs, tmp_path, encoding):
    # A file that cannot be opened or read is reported and the others are
    # converted all the same; "-" is standard input wherever it stands.
    good = tmp_path / "good.txt"
    good.write_bytes(encode("私は学生です。\n", encoding))
    operands = [str(good), str(tmp_path / "missing.txt"), "-", str(tmp_path), str(good)]
    module, program = run_both(programs, encoding, operands, encode("でしょう。\n", encoding))
    assert module.returncode == program.returncode == 1
    assert module.stdout == program.stdout
    assert module.stderr == program.stderr.replace(b"namari-sjis: ", b"namari: ")
    assert module.stderr.startswith(b"namari: " + str(tmp_path / "missing.txt").encode() + b": ")


@pytest.mark.parametrize("encoding", ENCODINGS)
def test_vocabulary_options_as_the_programs(programs, tmp_path, encoding):
    # The same output, status and messages for vocabularies that replace or
    # add to the built-in one, and for files that are wrong or missing: a
    # wrong one stops the run before any input is read.
    mine = tmp_path / "mine.tsv"
    mine.write_bytes(encode("コマンド\tコマンド\n学生\tがくせい\n", encoding))
    bad = tmp_path / "bad.tsv"
    bad.write_bytes(encode("# mine\nです\tだす\nでしょう\n学生\tがくせい\t\n", encoding))
    missing = tmp_path / "missing.tsv"
    text = encode("コマンドの学生です。\nでしょう\n", encoding)
    cases = [  # options, status
        (["--vocabulary", mine], 0),
        (["--add-vocabulary", mine], 0),
        (["--vocabulary", mine, "--add-vocabulary", mine], 0),  # the added entries win
        (["--vocabulary", mine, "--vocabulary", mine], 2),  # the same key twice
        (["--vocabulary", bad], 2),
        (["--add-vocabulary", missing], 2),
    ]
    for options, status in cases:
        module, program = run_both(programs, encoding, list(map(str, options)), text)
        assert module.returncode == program.returncode == status, options
        assert module.stdout == program.stdout, options
        assert module.stderr == program.stderr.replace(b"namari-sjis: ", b"namari: "), options
        assert (module.stdout == b"") == (status != 0), options


def bounded_file_size():
    # Should an input read its own output after all, the run is stopped at
    # 16 MiB (SIGXFSZ) rather than fill the disk.
    resource.setrlimit(resource.RLIMIT_FSIZE, (16 << 20, resource.RLIM_INFINITY))


@pytest.mark.parametrize("encoding", ENCODINGS)
def test_input_file_that_is_the_output_as_the_programs(programs, tmp_path, encoding):
    # With bytes left, it would read what is written into it, perhaps
    # without end: it is refused and the others converted.  At its end
    # (emptied by the shell) it reads nothing and is let be.
    f, g = tmp_path / "f", tmp_path / "g"
    cases = [  # operands, whether standard input reads f, how f is opened as the output
        ([f, g], False, os.O_APPEND),  # namari f g >> f
        ([g, f], False, os.O_TRUNC),  # namari g f > f
        ([f], False, os.O_TRUNC),  # namari f > f
        ([], True, os.O_APPEND),  # namari < f >> f
        (["-"], True, 0),  # namari - < f 1<>f
    ]
    for operands, reads_f, flags in cases:
        seen = []
        for command in ([sys.executable, "-m", "namari", "--encoding", encoding],
                        [programs[encoding]]):
            f.write_bytes(encode("です\n", encoding))
            g.write_bytes(encode("でしょう。\n", encoding))
            with open(f if reads_f else os.devnull, "rb") as given, \
                    open(os.open(f, os.O_RDWR | flags), "wb") as output:
                done = subprocess.run([*command, *map(str, operands)], stdin=given,
                                      stdout=output, stderr=subprocess.PIPE, timeout=60,
                                      preexec_fn=bounded_file_size)
            seen.append((done.returncode, f.read_bytes(),
                         done.stderr.replace(b"namari-sjis: ", b"namari: ")))
        assert seen[0] == seen[1], operands


@pytest.mark.skipif(not Path("/dev/full").exists(), reason="no /dev/full")
def test_write_error_as_the_program(programs):
    with open("/dev/full", "wb") as full:
        module = run_module([], b"x\n", stdout=full)
        program = subprocess.run([programs["utf-8"]], input=b"x\n", stdout=full,
                                 stderr=subprocess.PIPE)
    assert module.returncode == program.returncode == 1
    assert module.stderr == program.stderr == b"namari: write error: No space left on device\n"


@pytest.mark.skipif(not hasattr(signal, "SIGPIPE"), reason="no SIGPIPE")
def test_ends_quietly_when_the_reader_goes_away(tmp_path):
    big = tmp_path / "big.txt"
    big.write_bytes("私は学生です。\n".encode() * 200_000)
    process = subprocess.Popen([sys.executable, "-m", "namari", str(big)],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    process.stdout.read(100)
    process.stdout.close()
    assert process.wait(timeout=60) == -signal.SIGPIPE
    assert process.stderr.read() == b""


@pytest.mark.parametrize("encoding", ENCODINGS)
def test_each_line_is_answered_as_it_comes(encoding):
    # As at a terminal: a line is converted before the input ends.
    process = subprocess.Popen([sys.executable, "-m", "namari", "--encoding", encoding],
                               stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    try:
        for line, expected in [("私は学生です。\n", "おいだば学生だす。\n"), ("です\n", "だす\n")]:
            process.stdin.write(encode(line, encoding))
            process.stdin.flush()
            ready, _, _ = select.select([process.stdout], [], [], 30)
            assert ready, "no answer before the input ended"
            expected = encode(expected, encoding)
            if encoding == "shift_jis":
                expected = expected.replace(b"\n", b"\r\n")
            assert process.stdout.read1(1000) == expected
    finally:
        process.stdin.close()
        process.stdout.close()
        assert process.wait(timeout=30) == 0


@pytest.mark.parametrize(
    "arguments, status, output",
    [
        (["--encoding", "cp932"], 0, "だす\r\n".encode("cp932")),
        (["--encoding", "SJIS"], 0, "だす\r\n".encode("cp932")),
        (["--encoding=utf8"], 0, "です".encode("cp932")),  # Shift_JIS bytes, kept as they are
        (["--", "-"], 0, "です".encode("cp932")),
        (["--encoding", "euc_jp"], 2, b""),
        (["--encoding", "no-such-codec"], 2, b""),
        (["-x"], 2, b""),  # nothing is read after a wrong option
        (["--encod", "shift_jis"], 2, b""),
    ],
)
def test_options(arguments, status, output):
    done = run_module(arguments, "です".encode("cp932"))
    assert (done.returncode, done.stdout) == (status, output)
    assert (done.stderr != b"") == (status != 0)


def test_help_and_version():
    assert b"--encoding" in run_module(["--help"]).stdout
    done = run_module(["--version"])
    assert (done.returncode, done.stdout) == (0, f"namari {namari.__version__}\n".encode())
