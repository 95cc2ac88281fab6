"""Times namari, one Python process and namari.dask on one large UTF-8
text, wall clock and CPU, with where the time goes.

    PYTHONPATH=build/python /usr/bin/python3 python/bench/scale.py build TEXT [MB]

TEXT is repeated (whole lines) into a corpus of MB megabytes (200 unless
told) in a folder of its own beside it, as one file, as files of 1 MB and
as files of 10 kB; bench/make-text makes a TEXT from Japanese manual pages. Each
figure is the best of three runs, with a warm page cache.
"""

from __future__ import annotations

import logging
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import distributed

import namari
from namari.dask import DEFAULT_BLOCKSIZE, blocks, convert_files

ROUNDS = 3


def cpu_seconds() -> float:
    own = resource.getrusage(resource.RUSAGE_SELF)
    children = resource.getrusage(resource.RUSAGE_CHILDREN)
    return own.ru_utime + own.ru_stime + children.ru_utime + children.ru_stime


def best(run) -> tuple[float, float]:
    """The shortest wall time of the rounds, and the CPU time of that round."""
    times = []
    for _ in range(ROUNDS):
        wall, cpu = time.perf_counter(), cpu_seconds()
        run()
        times.append((time.perf_counter() - wall, cpu_seconds() - cpu))
    return min(times)


def report(label: str, size: int, wall: float, cpu: float | None = None) -> None:
    rate = f"{size / wall / 1e6:7.0f} MB/s"
    cpu_text = f", CPU {cpu:6.2f} s" if cpu is not None else ""
    print(f"{label:<52} {wall:6.2f} s  {rate}{cpu_text}", flush=True)


def make_corpus(text: Path, size: int, folder: Path) -> tuple[Path, Path, Path]:
    """One file of about `size` bytes of whole lines, and the same lines in
    files of 1 MB and in files of 10 kB."""
    data = text.read_bytes()
    whole = (data * (size // len(data) + 1))[:size]
    whole = whole[:whole.rfind(b"\n") + 1]
    one = folder / "one" / "corpus.txt"
    one.parent.mkdir(parents=True)
    one.write_bytes(whole)
    return one, split(whole, folder / "1MB", 1_000_000), split(whole, folder / "10kB", 10_000)


def split(data: bytes, folder: Path, size: int) -> Path:
    folder.mkdir()
    start, i = 0, 0
    while start < len(data):
        end = data.find(b"\n", start + size) + 1 or len(data)
        (folder / f"{i:06}.txt").write_bytes(data[start:end])
        start, i = end, i + 1
    return folder


def time_program(program: Path, source: Path, out: Path, size: int) -> None:
    def run():
        with open(source, "rb") as i, open(out, "wb") as o:
            subprocess.run([program], stdin=i, stdout=o, check=True)
    report("namari < file > file", size, *best(run))


def time_one_process(source: Path, out: Path, size: int) -> None:
    phases: dict[str, float] = {}

    def timed(name, f):
        start = time.perf_counter()
        result = f()
        phases[name] = min(phases.get(name, 1e9), time.perf_counter() - start)
        return result

    def as_bytes():
        data = timed("read bytes", source.read_bytes)
        converted = timed("filter_utf8_bytes", lambda: namari.filter_utf8_bytes(data))
        timed("write bytes", lambda: out.write_bytes(converted))

    def as_str():
        text = timed("read str", lambda: source.read_text(encoding="utf-8", errors="strict"))
        converted = timed("filter_utf8", lambda: namari.filter_utf8(text))
        timed("write str", lambda: out.write_text(converted, encoding="utf-8", newline=""))

    report("one process: read, filter_utf8_bytes, write", size, *best(as_bytes))
    report("one process: read str, filter_utf8, write str", size, *best(as_str))
    for name, seconds in phases.items():
        report(f"  of which {name}", size, seconds)


def process_cpu() -> float:
    usage = resource.getrusage(resource.RUSAGE_SELF)
    return usage.ru_utime + usage.ru_stime


def time_cluster(one: Path, many: Path, tiny: Path, out: Path, size: int) -> None:
    start = time.perf_counter()
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None, silence_logs=logging.ERROR) as cluster, \
            distributed.Client(cluster) as client:
        print(f"{'starting a local cluster of 2 workers':<52} {time.perf_counter() - start:6.2f} s")
        for label, source, blocksize in [
            (f"convert_files, 1 file, {DEFAULT_BLOCKSIZE >> 20} MiB blocks", one, DEFAULT_BLOCKSIZE),
            ("convert_files, 1 file, 8 MiB blocks", one, 8 << 20),
            (f"convert_files, {len(os.listdir(many))} files of 1 MB", many, DEFAULT_BLOCKSIZE),
            (f"convert_files, {len(os.listdir(tiny))} files of 10 kB", tiny, DEFAULT_BLOCKSIZE),
        ]:
            runs = []

            def run():
                shutil.rmtree(out, ignore_errors=True)
                cpu = sum(client.run(process_cpu).values()), client.run_on_scheduler(process_cpu)
                with distributed.get_task_stream(client) as stream:
                    convert_files([source], out, client=client, blocksize=blocksize)
                runs.append((stream.data, sum(client.run(process_cpu).values()) - cpu[0],
                             client.run_on_scheduler(process_cpu) - cpu[1]))

            wall, client_cpu = best(run)
            tasks, workers_cpu, scheduler_cpu = runs[-1]
            report(label, size, wall, workers_cpu + scheduler_cpu + client_cpu)
            busy: dict[str, float] = {}
            for task in tasks:
                name = task["key"].split("-", 1)[0]  # the function's name
                for span in task["startstops"]:
                    if span["action"] == "compute":
                        busy[name] = busy.get(name, 0) + span["stop"] - span["start"]
            print(f"  CPU: workers {workers_cpu:.2f} s, scheduler {scheduler_cpu:.2f} s, "
                  f"client {client_cpu:.2f} s; {len(tasks)} tasks, busy: " +
                  ", ".join(f"{name} {seconds:.2f} s" for name, seconds in busy.items()))


def time_chunks(source: Path, out: Path, size: int) -> None:
    def run():
        blocks.convert_block("bench", str(out), str(source), 0, size, size, "utf-8")
    report("one process: what a task does, on the whole file", size, *best(run))


def time_command(many: Path, out: Path, size: int) -> None:
    def run():
        shutil.rmtree(out, ignore_errors=True)
        subprocess.run([sys.executable, "-m", "namari.dask", "--workers", "2", str(many), str(out)],
                       check=True)
    report("python3 -m namari.dask --workers 2, start to end", size, *best(run))
    one_line = many.parent / "one-line"
    one_line.mkdir(exist_ok=True)
    (one_line / "a.txt").write_bytes(b"x\n")

    def run_tiny():
        subprocess.run([sys.executable, "-m", "namari.dask", "--workers", "2", str(one_line),
                        str(out)],
                       check=True)
    print(f"{'the same on one line: the fixed cost':<52} {best(run_tiny)[0]:6.2f} s")


def main() -> None:
    build, text = Path(sys.argv[1]), Path(sys.argv[2])
    megabytes = int(sys.argv[3]) if len(sys.argv) > 3 else 200
    with tempfile.TemporaryDirectory(dir=text.parent) as work:
        folder = Path(work)
        one, many, tiny = make_corpus(text, megabytes * 1_000_000, folder)
        size = one.stat().st_size
        print(f"{size / 1e6:.0f} MB of UTF-8 text; {os.cpu_count()} cores; "
              f"load average {os.getloadavg()[0]:.1f}")
        time_program(build / "namari", one, folder / "out.txt", size)
        time_one_process(one, folder / "out.txt", size)
        time_chunks(one, folder / "out.txt", size)
        time_cluster(one, many, tiny, folder / "out", size)
        time_command(many, folder / "out", size)


if __name__ == "__main__":
    main()
