"""namari.dask: blocks cut anywhere fit together into what the programs
write; files converted on a local cluster of two worker processes, by the
function and by the command; plans refused before anything is written;
failures, symlinks, signals and dying workers with real processes."""

from __future__ import annotations

import fcntl
import logging
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

import distributed
import pytest

import namari
import texts
from namari.dask import ConversionError, blocks, convert_files, run
from namari.dask.plan import plan_files

ENCODINGS = ["utf-8", "shift_jis"]
BLOCKSIZE = 1 << 20
BIG = "big.txt"
COMMAND = [sys.executable, "-m", "namari.dask"]


def convert_in_blocks(folder: Path, data: bytes, encoding: str, blocksize: int) -> bytes:
    """data converted as the cluster converts a file: block by block, the
    parts joined."""
    source = folder / "source"
    source.write_bytes(data)
    (folder / "run").mkdir()
    found = [
        blocks.convert_block("test", str(folder / "run" / f"part-{i}"), str(source), start,
                             start + blocksize, len(data), encoding)
        for i, start in enumerate(range(0, max(len(data), 1), blocksize))
    ]
    output = folder / "output"
    assert blocks.join_parts("test", str(folder / "run" / "output"), found, str(output)) is None
    assert sorted(os.listdir(folder / "run")) == ["output.joined"]  # the parts removed
    shutil.rmtree(folder / "run")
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
            monkeypatch.setattr(blocks, "SCAN_SIZE", rng.choice([1, 3, blocks.SCAN_SIZE]))
            assert convert_in_blocks(tmp_path, data, encoding, blocksize) == expected, (
                data, blocksize, chunk)
            monkeypatch.undo()


def test_no_byte_is_read_by_more_than_two_tasks(tmp_path, monkeypatch, run_program):
    # Long lines across many blocks, short ones between: each block's task
    # looks for its first line start in its own block only, and the task
    # whose block a line starts in reads it whole.
    data = "でしょう。" * 100_000 + "\n" + "です。\n" * 5000 + "x" * 300_000 + "\n" + "ます"
    data = data.encode()
    counts = [0] * (len(data) + 1)  # tasks that read each byte, as differences
    ranges: list[tuple[int, int]] = []

    class Counted:
        def __init__(self, f):
            self.f = f

        def read(self, n=-1):
            at = self.f.tell()
            chunk = self.f.read(n)
            ranges.append((at, at + len(chunk)))
            return chunk

        def __getattr__(self, name):
            return getattr(self.f, name)

        def __enter__(self):
            return self

        def __exit__(self, *exc_info):
            self.f.close()

    def counted_open(path, mode="r", *args, **kwargs):
        f = open(path, mode, *args, **kwargs)
        return Counted(f) if path.endswith("source") and "r" in mode else f

    monkeypatch.setattr(blocks, "open", counted_open, raising=False)
    source = tmp_path / "source"
    source.write_bytes(data)
    blocksize = 1 << 16
    found = []
    for i, start in enumerate(range(0, len(data), blocksize)):
        ranges.clear()
        found.append(blocks.convert_block("test", str(tmp_path / f"part-{i}"), str(source), start,
                                          start + blocksize, len(data), "utf-8"))
        read = sorted(ranges)
        merged: list[list[int]] = []
        for begin, end in read:  # a byte a task reads twice counts once
            if merged and begin <= merged[-1][1]:
                merged[-1][1] = max(merged[-1][1], end)
            else:
                merged.append([begin, end])
        for begin, end in merged:
            counts[begin] += 1
            counts[end] -= 1
    most = level = 0
    for step in counts:
        level += step
        most = max(most, level)
    assert most == 2
    assert sum(part is None for part, _, _ in found) > 10  # inside the long lines
    monkeypatch.undo()
    blocks.join_parts("test", str(tmp_path / "joined"), found, str(tmp_path / "output"))
    assert (tmp_path / "output").read_bytes() == run_program("utf-8", data)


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
    """The outputs that are not as expected, and any other file in dest,
    hidden ones too."""
    written = {str(p.relative_to(dest)) for p in dest.rglob("*") if not p.is_dir()}
    written |= {str(p.relative_to(dest)) for p in dest.rglob(".*")}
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
    monkeypatch.setattr(run, "BATCH_FILES", batch_files)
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


def command(*arguments: str, timeout: float = 120, **kwargs) -> subprocess.CompletedProcess:
    return subprocess.run([*COMMAND, *arguments], capture_output=True, text=True,
                          timeout=timeout, **kwargs)


def test_command_converts_as_the_programs(client, corpus, tmp_path):
    encoding, folder, expected = corpus
    sources = [folder / BIG, folder / "sub", *sorted(folder.glob("0*.txt"))]
    done = command("--encoding", encoding, "--scheduler", client.scheduler.address,
                   "--blocksize", "1MiB", *map(str, sources), str(tmp_path))
    assert (done.returncode, done.stderr) == (0, "")
    expected = {name.removeprefix("sub/"): output for name, output in expected.items()
                if name == BIG or name.startswith(("sub/", "0"))}
    assert differing(tmp_path, expected) == []


# Own words in each encoding: a loanword kept, a word added, a key of one
# byte that grows to 255.
OWN_WORDS = "コマンド\tコマンド\n学生\tがくせい\na\t" + "b" * 255 + "\n"
MORE_WORDS = "学生\tせいと\nです\tでがんす\n"


def count_vocabularies_built() -> None:
    """Run on a worker: counts the vocabularies built there from now on."""
    vocabulary = namari.Vocabulary
    if not hasattr(vocabulary, "built_here"):
        vocabulary.built_here = 0
        plain = vocabulary.__init__

        def counted(self, *args, **kwargs):
            vocabulary.built_here += 1
            plain(self, *args, **kwargs)

        vocabulary.__init__ = counted
    vocabulary.built_here = 0


def vocabularies_built() -> int:
    return namari.Vocabulary.built_here


@pytest.mark.parametrize("encoding", ENCODINGS)
def test_own_vocabulary_on_the_cluster(client, tmp_path, programs, encoding):
    rng = random.Random(17)
    codec = "cp932" if encoding == "shift_jis" else "utf-8"
    (tmp_path / "own.tsv").write_bytes(OWN_WORDS.encode(codec))
    (tmp_path / "more.tsv").write_bytes(MORE_WORDS.encode(codec))
    sources = tmp_path / "in"
    sources.mkdir()
    words = ["コマンドの学生です。", "abc", "でしょう。"]
    for i in range(8):
        lines = [texts.text(encoding, rng, lines=3)] + [rng.choice(words).encode(codec)
                                                        for _ in range(rng.randrange(20))]
        (sources / f"{i:02}.txt").write_bytes(b"\n".join(lines))
    # Split into blocks on both workers.
    (sources / BIG).write_bytes(texts.big_text(encoding, rng, 3 << 20) + "学生a".encode(codec))
    options = [["--add-vocabulary", str(tmp_path / "own.tsv")],
               ["--vocabulary", str(tmp_path / "own.tsv"), "--add-vocabulary",
                str(tmp_path / "more.tsv")]]
    client.run(count_vocabularies_built)
    expected = []
    for i, option in enumerate(options):
        expected.append({path.name: subprocess.run([programs[encoding], *option, str(path)],
                                                   capture_output=True, check=True).stdout
                         for path in sources.iterdir()})
        done = command("--encoding", encoding, "--scheduler", client.scheduler.address,
                       "--blocksize", "1MiB", *option, str(sources), str(tmp_path / f"out{i}"))
        assert (done.returncode, done.stderr) == (0, "")
        assert differing(tmp_path / f"out{i}", expected[i]) == []
    # Each run built its vocabulary once on each worker, not once a task.
    assert list(client.run(vocabularies_built).values()) == [len(options)] * 2
    # The function takes one too.
    own = namari.Vocabulary.load(tmp_path / "own.tsv", encoding, base=namari.Vocabulary.builtin(encoding))
    convert_files([sources], tmp_path / "function", encoding, client=client,
                  blocksize=1 << 20, vocabulary=own)
    assert differing(tmp_path / "function", expected[0]) == []
    with pytest.raises(ValueError, match="a utf-8 vocabulary cannot convert shift_jis text"):
        convert_files([sources], tmp_path / "wrong", "shift_jis", client=client,
                      vocabulary=namari.Vocabulary.builtin())


def test_vocabulary_errors_as_the_programs_say_them(tmp_path, programs):
    (tmp_path / "bad.tsv").write_bytes(b"# mine\na\tb\nno tab\nc\td\te\na\tx\n\xff\tz\n")
    (tmp_path / "one.tsv").write_bytes(b"x\ty\n")
    (tmp_path / "two.tsv").write_bytes(b"\n\nx\tz\n")
    (tmp_path / "in.txt").write_bytes(b"a\n")
    cases = [
        ["--vocabulary", "bad.tsv"],
        ["--add-vocabulary", "missing.tsv"],
        ["--vocabulary", "one.tsv", "--vocabulary", "two.tsv"],
        ["--vocabulary", "one.tsv", "--add-vocabulary", "bad.tsv"],
        ["--vocabulary", "."],
    ]
    for arguments in cases:
        said = subprocess.run([programs["utf-8"], *arguments, "in.txt"], capture_output=True,
                              text=True, cwd=tmp_path)
        done = command(*arguments, "in.txt", "out", cwd=tmp_path)
        assert (done.returncode, said.returncode) == (2, 2), arguments
        assert done.stderr == said.stderr.replace("namari: ", "namari.dask: "), arguments
        assert not (tmp_path / "out").exists()


def make_tree(root: Path, tree: dict[str, str | bytes]) -> None:
    """Files (bytes) and symlinks ("-> target") under root."""
    for name, content in tree.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        if isinstance(content, str):
            path.symlink_to(content.removeprefix("-> "))
        else:
            path.write_bytes(content)


def snapshot(root: Path) -> dict[str, bytes | str]:
    return {str(p.relative_to(root)): os.readlink(p) if p.is_symlink() else
            p.read_bytes() if p.is_file() else "folder" for p in sorted(root.rglob("*"))}


# Each: the files and links there are, the arguments, what the message
# says (with both paths).
REFUSALS = [
    ({"corpus/a.txt": b"a\n", "corpus/chapter2/notes.txt": b"n\n"}, ["corpus", "corpus/chapter2"],
     "DEST corpus/chapter2 is inside the source folder corpus"),
    ({"a/x.txt": b"x\n"}, ["a", "a"], "DEST a is the source folder a"),
    ({"out/old/x.txt": b"x\n"}, ["out/old", "out"], "the source out/old is inside DEST out"),
    ({"out/x.txt": b"x\n"}, ["out/x.txt", "out"], "the source out/x.txt is inside DEST out"),
    ({"a/x.txt": b"x\n", "b/x.txt": b"y\n"}, ["a/x.txt", "b/x.txt", "out"],
     "a/x.txt and b/x.txt would both be written to"),
    ({"a/x.txt": b"x\n", "b/sub/x.txt": b"y\n"}, ["a", "b/sub", "out"],
     "a/x.txt and b/sub/x.txt would both be written to"),
    ({"a/x": b"x\n", "b/x/y.txt": b"y\n"}, ["a/x", "b", "out"],
     "/out/x would be a file, and a folder for"),
    ({"a/x.txt": b"x\n", "out/x.txt/old": b""}, ["a", "out"], "/out/x.txt is a folder, where"),
    ({"a/x/y.txt": b"x\n", "out/x": b""}, ["a", "out"], "/out/x is a file, where"),
    # Real paths: DEST through a link into the source, an output through a
    # link in DEST onto a source, a folder link in a source that holds DEST.
    ({"corpus/a.txt": b"a\n", "corpus/sub/b.txt": b"b\n", "link": "-> corpus/sub"},
     ["corpus", "link"], "DEST link is inside the source folder corpus"),
    ({"a/x.txt": b"x\n", "c/sub/x.txt": b"y\n", "out/sub": "-> ../a"}, ["a/x.txt", "c", "out"],
     "/out/sub/x.txt would overwrite the source a/x.txt"),
    ({"c/sub/y.txt": b"y\n", "d/z.txt": b"z\n", "out/sub": "-> ../d"}, ["c", "d", "out"],
     "/out/sub/y.txt would be written into the source folder"),
    ({"src/a.txt": b"a\n", "src/up": "-> ..", "out/old.txt": b""}, ["src", "out"],
     "DEST out is inside the source folder src/up"),
    ({"a/x.txt": b"x\n", "out": b"x\n"}, ["a", "out"], "out: not a folder"),
]


@pytest.mark.parametrize("tree, arguments, message", REFUSALS)
def test_command_refuses_a_plan_that_loses_a_file(tmp_path, tree, arguments, message):
    make_tree(tmp_path, tree)
    before = snapshot(tmp_path)
    done = command(*arguments, cwd=tmp_path)
    assert done.returncode == 2, done.stderr
    assert message in done.stderr and done.stderr.count("\n") == 1, done.stderr
    assert snapshot(tmp_path) == before  # nothing written, nothing made


def test_sources_that_are_not_files(tmp_path):
    os.mkfifo(tmp_path / "fifo")
    (tmp_path / "dangling").symlink_to("nowhere")
    done = command(str(tmp_path / "fifo"), "/dev/null", str(tmp_path / "missing"),
                   str(tmp_path / "dangling"), str(tmp_path / "out"))
    assert done.returncode == 1
    assert done.stderr.splitlines() == [
        f"namari.dask: {tmp_path}/fifo: a FIFO, not a file or folder",
        "namari.dask: /dev/null: a character device, not a file or folder",
        f"namari.dask: {tmp_path}/missing: no such file or folder",
        f"namari.dask: {tmp_path}/dangling: a symlink to nothing (nowhere)",
        "namari.dask: 0 files converted, 4 failed",
    ]


@pytest.mark.parametrize("size", ["", "0", "-1MiB", "many"])
def test_blocksize_must_be_a_positive_size(tmp_path, size):
    done = command(f"--blocksize={size}", str(tmp_path), str(tmp_path / "out"))
    assert done.returncode == 2
    assert "--blocksize: must be a positive size" in done.stderr


def test_symlinks_in_a_source_folder(client, tmp_path, run_program):
    # A link to a file and a link to a folder are followed; a link back to
    # a folder above, and a dangling link, are told, the rest converted.
    text = "私は学生です。\n".encode()
    make_tree(tmp_path, {"elsewhere/a.txt": text, "elsewhere/deep/b.txt": text,
                         "src/plain.txt": text, "src/file-link.txt": "-> ../elsewhere/a.txt",
                         "src/folder-link": "-> ../elsewhere", "src/sub/loop": "-> ..",
                         "src/dangling.txt": "-> nowhere.txt"})
    done = command("--scheduler", client.scheduler.address, str(tmp_path / "src"),
                   str(tmp_path / "out"))
    assert done.returncode == 1
    src = tmp_path / "src"
    assert done.stderr.splitlines() == [
        f"namari.dask: {src}/dangling.txt: a symlink to nothing (nowhere.txt)",
        f"namari.dask: {src}/sub/loop: a symlink back to {src}, a loop: not followed",
        "namari.dask: 4 files converted, 2 failed",
    ]
    converted = run_program("utf-8", text)
    assert differing(tmp_path / "out", {name: converted for name in [
        "plain.txt", "file-link.txt", "folder-link/a.txt", "folder-link/deep/b.txt"]}) == []


def test_a_name_of_255_bytes(client, tmp_path, run_program):
    # The longest name the file system takes, for a small file and for a
    # file split into blocks.
    name = "学" * 84 + "abc"
    assert len(name.encode()) == 255
    data = texts.big_text("utf-8", random.Random(2), 3 << 20)
    make_tree(tmp_path, {f"in/{name}": data, f"in/small/{name}": b"x\n"})
    convert_files([tmp_path / "in"], tmp_path / "out", client=client, blocksize=1 << 20)
    assert differing(tmp_path / "out", {name: run_program("utf-8", data),
                                        f"small/{name}": b"x\n"}) == []


def test_the_function_names_every_failure(client, tmp_path):
    make_tree(tmp_path, {"in/a.txt": b"a\n", "in/b.txt": b"b\n", "in/gone.txt": "-> nowhere"})
    os.mkfifo(tmp_path / "in" / "fifo")
    with pytest.raises(ConversionError) as raised:
        convert_files([tmp_path / "in"], tmp_path / "out", client=client)
    assert raised.value.failures == [
        (str(tmp_path / "in" / "fifo"), "a FIFO, not a file or folder"),
        (str(tmp_path / "in" / "gone.txt"), "a symlink to nothing (nowhere)")]
    assert sorted(raised.value.converted) == [str(tmp_path / "out" / n) for n in ["a.txt", "b.txt"]]
    assert differing(tmp_path / "out", {"a.txt": b"a\n", "b.txt": b"b\n"}) == []


def as_nobody() -> list[str]:
    """A prefix that runs a command as a user without root's right to read
    any file, or nothing when the tests run as such a user."""
    if os.geteuid() != 0:
        return []
    if shutil.which("setpriv") is None:
        pytest.skip("root, and no setpriv to run the command as nobody")
    return ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]


def test_an_unreadable_file_fails_alone(run_program):
    # A hundred small files go in one batch; the unreadable one fails, the
    # 99 others are converted.
    base = Path(tempfile.mkdtemp(prefix="namari-test-"))
    try:
        base.chmod(0o777)  # for nobody, with a copy of the package, wherever the build lies
        shutil.copytree(Path(namari.__file__).parent, base / "package" / "namari")
        text = "あなたは学生です。\n".encode()
        make_tree(base, {f"in/{i:03}.txt": text for i in range(100)})
        (base / "in" / "050.txt").chmod(0)
        environment = {**os.environ, "DASK_TEMPORARY_DIRECTORY": str(base / "dask"),
                       "PYTHONPATH": str(base / "package")}
        done = subprocess.run([*as_nobody(), *COMMAND, "--workers", "2", str(base / "in"),
                               str(base / "out")], capture_output=True, text=True, timeout=120,
                              env=environment, cwd=base)
        assert done.returncode == 1
        assert done.stderr.splitlines() == [
            f"namari.dask: {base}/in/050.txt: Permission denied",
            "namari.dask: 99 files converted, 1 failed"]
        converted = run_program("utf-8", text)
        assert differing(base / "out", {f"{i:03}.txt": converted for i in range(100)
                                        if i != 50}) == []
    finally:
        shutil.rmtree(base, ignore_errors=True)


@pytest.fixture(scope="module")
def split_corpus(tmp_path_factory, run_program):
    """300 small files and 3 files of 8 MB: split in blocks of 64 KiB, some
    400 tasks, a run that lasts a second or two."""
    rng = random.Random(7)
    folder = tmp_path_factory.mktemp("split")
    files = {f"small/{i:03}.txt": texts.text("utf-8", rng, lines=rng.randrange(200))
             for i in range(300)}
    for i in range(3):
        files[f"large{i}.txt"] = texts.big_text("utf-8", rng, 8 << 20)
    make_tree(folder, files)
    return folder, {name: run_program("utf-8", data) for name, data in files.items()}


def signal_mid_run(arguments: list[str], dest: Path, signum: int, delay: float,
                   group: bool = False) -> tuple[int, str, float]:
    """Runs the command, sends it a signal `delay` seconds after its first
    task began to write (to its whole process group, as a terminal sends
    Ctrl-C, or to the command alone, as timeout(1) does); returns its
    status, its standard error and how long it took to end."""
    process = subprocess.Popen([*COMMAND, *arguments], stderr=subprocess.PIPE, text=True,
                               start_new_session=True)
    try:
        deadline = time.monotonic() + 60
        while not any(dest.glob(".namari-dask-*/*")):
            assert process.poll() is None and time.monotonic() < deadline
            time.sleep(0.01)
        time.sleep(delay)
        sent = time.monotonic()
        if group:
            os.killpg(process.pid, signum)
        else:
            process.send_signal(signum)
        _, stderr = process.communicate(timeout=30)
        return process.returncode, stderr, time.monotonic() - sent
    finally:
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()


def left_complete(dest: Path, expected: dict[str, bytes]) -> list[str]:
    """What in dest is not a complete, correct output."""
    partial = {name: data for name, data in expected.items() if (dest / name).exists()}
    return differing(dest, partial)


@pytest.mark.parametrize("signum, group, delay", [
    (signal.SIGTERM, False, 0.0), (signal.SIGTERM, False, 0.4), (signal.SIGINT, True, 0.1),
    (signal.SIGINT, True, 0.6),
])
def test_an_interrupted_run_leaves_only_complete_outputs(split_corpus, tmp_path, signum, group,
                                                         delay):
    folder, expected = split_corpus
    dest = tmp_path / "out"
    status, stderr, took = signal_mid_run(
        ["--workers", "2", "--blocksize", "64KiB", str(folder), str(dest)], dest, signum, delay,
        group)
    if status == 0:  # it ended first
        assert differing(dest, expected) == []
        return
    assert status == -signum
    assert took < 10
    assert left_complete(dest, expected) == []
    lines = stderr.splitlines()
    assert len(lines) == 1, stderr  # and no tracebacks, from the workers either
    completed = sum((dest / name).exists() for name in expected)
    assert lines[0] == (f"namari.dask: interrupted by {signal.Signals(signum).name}: "
                        f"{completed} of {len(expected)} files converted")


@pytest.mark.parametrize("signum", [signal.SIGTERM, signal.SIGHUP])
def test_an_interrupted_run_on_an_external_cluster(client, split_corpus, tmp_path, signum):
    # The tasks already running see the cancel flag and remove their own
    # temporary files; the command removes the rest.
    folder, expected = split_corpus
    dest = tmp_path / "out"
    status, stderr, took = signal_mid_run(
        ["--scheduler", client.scheduler.address, "--blocksize", "64KiB", str(folder), str(dest)],
        dest, signum, 0.1)
    assert status == -signum, stderr
    assert stderr.startswith(f"namari.dask: interrupted by {signal.Signals(signum).name}: ")
    assert took < 10
    deadline = time.monotonic() + 10
    while any(client.processing().values()) and time.monotonic() < deadline:
        time.sleep(0.1)
    assert not any(client.processing().values())
    assert left_complete(dest, expected) == []


def test_the_next_run_removes_what_a_killed_client_left(client, split_corpus, tmp_path):
    folder, expected = split_corpus
    dest = tmp_path / "out"
    arguments = ["--scheduler", client.scheduler.address, "--blocksize", "64KiB", str(folder),
                 str(dest)]
    status, _, _ = signal_mid_run(arguments, dest, signal.SIGKILL, 0.1)
    assert status == -signal.SIGKILL
    # Another run's folder, held by its lock, stays; so does a file of the
    # user's that looks like one.
    live = dest / (".namari-dask-" + "0" * 32)
    make_tree(dest, {f"{live.name}/part": b"", ".namari-dask-notes": b""})
    fd = os.open(live, os.O_RDONLY)
    try:
        fcntl.flock(fd, fcntl.LOCK_EX)
        done = command(*arguments)
        assert (done.returncode, done.stderr) == (0, "")
    finally:
        os.close(fd)
    assert sorted(p.name for p in dest.glob(".*")) == [live.name, ".namari-dask-notes"]
    assert os.listdir(live) == ["part"]
    (live / "part").unlink()
    live.rmdir()
    (dest / ".namari-dask-notes").unlink()
    assert differing(dest, expected) == []


def worker_processes(client: distributed.Client) -> list[int]:
    return sorted(client.run(os.getpid).values())


def test_a_worker_killed_mid_run(client, split_corpus, tmp_path):
    # Its tasks run again on the other worker, or on the one its nanny
    # starts: the outputs are the same.
    folder, expected = split_corpus
    victim = worker_processes(client)[0]

    def kill_once_started():
        deadline = time.monotonic() + 30
        while not any(tmp_path.glob("out/.namari-dask-*/*")) and time.monotonic() < deadline:
            time.sleep(0.01)
        os.kill(victim, signal.SIGKILL)

    killer = threading.Thread(target=kill_once_started)
    killer.start()
    convert_files([folder], tmp_path / "out", client=client, blocksize=1 << 20)
    killer.join()
    assert victim not in worker_processes(client)
    assert differing(tmp_path / "out", expected) == []


def test_workers_that_never_start(tmp_path):
    # Every worker process killed as soon as it shows: the command gives up
    # with a message, never waits for ever.
    (tmp_path / "in").mkdir()
    (tmp_path / "in" / "a.txt").write_bytes(b"a\n")
    process = subprocess.Popen([*COMMAND, "--workers", "2", str(tmp_path / "in"),
                                str(tmp_path / "out")], stderr=subprocess.PIPE, text=True)
    started = time.monotonic()
    stop = threading.Event()

    def kill_workers():
        while not stop.is_set():
            for child in children(process.pid):
                try:
                    if b"spawn_main" in Path(f"/proc/{child}/cmdline").read_bytes():
                        os.kill(child, signal.SIGKILL)
                except OSError:
                    pass  # gone already
            time.sleep(0.05)

    killer = threading.Thread(target=kill_workers)
    killer.start()
    try:
        _, stderr = process.communicate(timeout=70)
    finally:
        stop.set()
        killer.join()
        if process.poll() is None:
            process.kill()
    assert time.monotonic() - started < 60
    assert process.returncode == 1
    assert stderr.startswith("namari.dask: the local cluster "), stderr
    assert not (tmp_path / "out").exists() or not any((tmp_path / "out").iterdir())


def children(pid: int) -> list[int]:
    found = []
    for task in Path(f"/proc/{pid}/task").glob("*"):
        try:
            found += map(int, (task / "children").read_text().split())
        except OSError:
            pass
    return found


def test_plans_compare_real_paths(tmp_path):
    # The same file given twice is converted once; a file and a link to it
    # from two names are two outputs.
    make_tree(tmp_path, {"a/x.txt": b"x\n", "b/y.txt": "-> ../a/x.txt"})
    plan = plan_files([tmp_path / "a" / "x.txt", tmp_path / "a" / "x.txt", tmp_path / "b"],
                      tmp_path / "out")
    assert [(Path(p.output).name, p.size) for p in plan.files] == [("x.txt", 2), ("y.txt", 2)]
    assert plan.failures == []
