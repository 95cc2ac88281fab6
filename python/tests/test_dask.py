"""namari.dask: blocks cut anywhere fit together into what the programs
write; files converted on a local cluster of two worker processes, by the
function and by the command."""

from __future__ import annotations

import logging
import os
import random
import subprocess
import sys
from pathlib import Path

import distributed
import pytest

import namari.dask
import texts
from namari.dask import blocks, convert_files
from namari.dask.plan import plan_files

ENCODINGS = ["utf-8", "shift_jis"]
BLOCKSIZE = 1 << 20
BIG = "big.txt"


def convert_in_blocks(folder: Path, data: bytes, encoding: str, blocksize: int) -> bytes:
    """data converted as the cluster converts a file: block by block, the
    parts joined."""
    source = folder / "source"
    source.write_bytes(data)
    parts = [str(folder / f"part-{i}") for i in range(-(-len(data) // blocksize))]
    ended = [
        blocks.convert_block(str(source), i * blocksize, (i + 1) * blocksize, len(data), part,
                             encoding) for i, part in enumerate(parts)
    ]
    output = folder / "output"
    blocks.join_parts(parts, ended, str(folder / "temporary"), str(output))
    assert sorted(os.listdir(folder)) == ["output", "source"]
    return output.read_bytes()


# Cuts next to CRs, between CR and LF, on either side of a SUB, in runs of
# empty lines; in random texts, everywhere else.
CUTS = ["", "\n", "\r", "\n\n\n", "a\r\n\r\rb\n", "\r\n\r\n", "x\n\x1ay\nz\n", "\x1a", "です\r\n\x1a\r\nです",
        "でしょ\nう。\n", "でしょ\r\nう。", "x\n\n\x1a\n\nです\n"]


@pytest.mark.parametrize("encoding", ENCODINGS)
def test_blocks_cut_anywhere_fit_together(tmp_path, monkeypatch, run_program, encoding):
    # A block is read in chunks cut at line ends too: cut small here.
    rng = random.Random(3)
    samples = [c.encode("cp932" if encoding == "shift_jis" else "utf-8") for c in CUTS]
    samples += [texts.text(encoding, rng, lines=8, sub=i % 2 == 1) for i in range(8)]
    for data in samples:
        expected = run_program(encoding, data)
        every = range(1, len(data) + 2)
        for blocksize in every if len(every) < 40 else [*range(1, 8), *rng.sample(every, 30)]:
            chunk = rng.choice([1, 2, 5, 64, blocks.CHUNK_SIZE])
            monkeypatch.setattr(blocks, "CHUNK_SIZE", chunk)
            assert convert_in_blocks(tmp_path, data, encoding, blocksize) == expected, (
                data, blocksize, chunk)
            monkeypatch.undo()


def test_a_line_longer_than_a_block(tmp_path, run_program):
    data = "でしょう。".encode() * 1000 + b"\n" + "です".encode() * 10
    assert convert_in_blocks(tmp_path, data, "utf-8", 100) == run_program("utf-8", data)


@pytest.fixture(scope="module")
def client():
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None, silence_logs=logging.ERROR) as cluster:
        with distributed.Client(cluster) as c:
            yield c


@pytest.fixture(scope="module", params=ENCODINGS)
def corpus(request, tmp_path_factory, run_program):
    """About fifty files and what the program makes of each: one of 20 MB
    (in Shift_JIS with a SUB in the middle), one empty, one of CRs only, one
    in a subfolder, the rest random texts of up to 300 lines."""
    encoding = request.param
    rng = random.Random(11)
    folder = tmp_path_factory.mktemp(encoding)
    files = {
        BIG: texts.big_text(encoding, rng, 20 << 20,
                            sub_at=13_000_000 if encoding == "shift_jis" else None),
        "empty.txt": b"",
        "crs.txt": b"\r\r\r",
        "sub/inner.txt": texts.text(encoding, rng, lines=50),
    }
    for i in range(46):
        files[f"{i:02}.txt"] = texts.text(encoding, rng, lines=rng.randrange(300), sub=i % 5 == 0)
    expected = {}
    for name, data in files.items():
        (folder / name).parent.mkdir(exist_ok=True)
        (folder / name).write_bytes(data)
        expected[name] = run_program(encoding, data)
    return encoding, folder, expected


def differing(dest: Path, expected: dict[str, bytes]) -> list[str]:
    """The outputs that are not as expected, and any other file in dest."""
    written = {str(p.relative_to(dest)) for p in dest.rglob("*") if p.is_file()}
    wrong = [name for name in expected if not (dest / name).is_file()
             or (dest / name).read_bytes() != expected[name]]
    return sorted(wrong + list(written - set(expected)))


def test_cluster_converts_as_the_programs(client, corpus, tmp_path):
    encoding, folder, expected = corpus
    with distributed.get_task_stream(client) as stream:
        outputs = convert_files([folder], tmp_path, encoding, client=client, blocksize=BLOCKSIZE)
    assert sorted(outputs) == sorted(str(tmp_path / name) for name in expected)
    assert differing(tmp_path, expected) == []
    # The large file's blocks went to both workers; the small files went in
    # batches.
    workers = {task["worker"] for task in stream.data if task["key"].startswith("convert_block")}
    assert len(workers) == 2
    batches = [task for task in stream.data if task["key"].startswith("convert_batch")]
    assert 0 < len(batches) < len(expected) / 10


@pytest.mark.parametrize("batch_files, blocksize", [(3, 1 << 20), (1000, 25)])
def test_batches_of_small_files(client, tmp_path, monkeypatch, run_program, batch_files, blocksize):
    # Batches cut by their count of files, or by their bytes.
    monkeypatch.setattr(namari.dask, "BATCH_FILES", batch_files)
    rng = random.Random(5)
    expected = {}
    (tmp_path / "in").mkdir()
    for i in range(10):
        data = texts.text("utf-8", rng, lines=rng.randrange(3))
        (tmp_path / "in" / f"{i}.txt").write_bytes(data)
        expected[f"{i}.txt"] = run_program("utf-8", data)
    with distributed.get_task_stream(client) as stream:
        convert_files([tmp_path / "in"], tmp_path / "out", client=client, blocksize=blocksize)
    assert differing(tmp_path / "out", expected) == []
    assert len(stream.data) > 2


def test_command_converts_as_the_programs(client, corpus, tmp_path):
    encoding, folder, expected = corpus
    sources = [folder / BIG, folder / "sub", *sorted(folder.glob("0*.txt"))]
    done = subprocess.run(
        [sys.executable, "-m", "namari.dask", "--encoding", encoding, "--scheduler",
         client.scheduler.address, "--blocksize", "1MiB", *map(str, sources), str(tmp_path)],
        capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    expected = {name.removeprefix("sub/"): output for name, output in expected.items()
                if name == BIG or name.startswith(("sub/", "0"))}
    assert differing(tmp_path, expected) == []


def test_command_starts_a_local_cluster(tmp_path, run_program):
    (tmp_path / "in").mkdir()
    (tmp_path / "in" / "a.txt").write_bytes("私は学生です。\n".encode())
    done = subprocess.run([sys.executable, "-m", "namari.dask", "--workers", "1",
                           str(tmp_path / "in"), str(tmp_path / "out")], capture_output=True)
    assert done.returncode == 0, done.stderr
    assert (tmp_path / "out" / "a.txt").read_bytes() == "おいだば学生だす。\n".encode()


@pytest.mark.parametrize("arguments, message", [
    (["missing.txt", "out"], "missing.txt: no such file or folder"),
    (["a/x.txt", "b/x.txt", "out"], "would both be written to"),
    (["a", "a"], "would overwrite a file being converted"),
    (["a/x.txt", "a/x.txt"], "not a folder"),
])
def test_command_refuses(tmp_path, arguments, message):
    for name in ["a/x.txt", "b/x.txt"]:
        (tmp_path / name).parent.mkdir(exist_ok=True)
        (tmp_path / name).write_bytes(b"x\n")
    done = subprocess.run([sys.executable, "-m", "namari.dask", *arguments], cwd=tmp_path,
                          capture_output=True, text=True)
    assert done.returncode == 1
    assert message in done.stderr
    assert (tmp_path / "a" / "x.txt").read_bytes() == b"x\n"


def test_outputs_inside_a_source_folder_are_not_sources(tmp_path):
    (tmp_path / "out").mkdir()
    (tmp_path / "out" / "old.txt").write_bytes(b"")
    (tmp_path / "new.txt").write_bytes(b"")
    plans = plan_files([tmp_path], tmp_path / "out")
    assert [p.output for p in plans] == [str(tmp_path / "out" / "new.txt")]


def test_a_failed_file_leaves_no_temporary_files(client, tmp_path):
    (tmp_path / "in").mkdir()
    (tmp_path / "in" / BIG).write_bytes(b"x" * 100 + b"\n" * 1000)
    (tmp_path / "in" / "small.txt").write_bytes(b"x\n")
    (tmp_path / "out" / BIG).mkdir(parents=True)  # in the way of the output
    with pytest.raises(OSError):
        convert_files([tmp_path / "in"], tmp_path / "out", client=client, blocksize=100)
    assert sorted(os.listdir(tmp_path / "out")) == [BIG, "small.txt"]
    assert os.listdir(tmp_path / "out" / BIG) == []
