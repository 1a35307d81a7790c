#!/usr/bin/env python3
"""The page job here and elsewhere, on the same pages, with the ratios.

    bench/compare.py [BUILD_DIR] [--runs N]

BUILD_DIR (default: build/default) must hold bench/text_bench and
bench/text_page_tool; this script builds nothing. It writes the 1 MB and
10 MB benchmark pages into a temporary folder once, then times on them:

  - this project's job in process (text_bench, Google Benchmark): percent
    decoding with the UTF-8 to code page 936 conversion, then every
    "+86 ...</h3>" piece cut out;
  - the same job in Python, in process (python_pipeline.py): unquote_to_bytes,
    decode UTF-8, encode GBK, re.findall;
  - `iconv -f UTF-8 -t GBK` converting the page, as a whole process.

Times are medians of N runs (default 9), as wall time and as processor time
(user and system), which a busy machine disturbs less; this project's job and
iconv take turns run after run, Python's N runs come after them. Peak memory is the
peak resident size of a process doing the job once (text_page_tool run,
python_pipeline.py; iconv through /usr/bin/time when that is installed);
what the job needs beyond a fixed amount is its peak above that for a 16 KB
page, as a multiple of the page. Needs python3 and iconv.
"""

import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass
from typing import Optional

SIZES = (1, 10)
HERE = os.path.dirname(os.path.abspath(__file__))
TIME = "/usr/bin/time"
SMALL_PAGE_BYTES = 16 * 1024


@dataclass
class Result:
    wall_ms: float
    cpu_ms: float
    peak_kb: Optional[int]


def output_of(command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def fields(line):
    return {key: value for key, value in (item.split("=", 1) for item in line.split())}


def project_job(build, pages):
    """One in-process time of the job per page size, from Google Benchmark."""
    report = json.loads(output_of([
        os.path.join(build, "bench", "text_bench"), f"--pages={pages}",
        "--benchmark_filter=^page_job/", "--benchmark_format=json"]))
    times = {}
    for entry in report["benchmarks"]:
        assert entry["time_unit"] == "ms"
        size = int(re.search(r"/(\d+)", entry["run_name"]).group(1))
        times[size] = (entry["real_time"], entry["cpu_time"])
    return times


def whole_process(command):
    """Wall and processor time in ms of one whole process."""
    start = time.perf_counter()
    with open(os.devnull, "wb") as sink:
        process = subprocess.Popen(command, stdout=sink)
        _, status, usage = os.wait4(process.pid, 0)
    wall_ms = (time.perf_counter() - start) * 1000
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"compare: {' '.join(command)} failed")
    return wall_ms, (usage.ru_utime + usage.ru_stime) * 1000


def peak_through_time(command):
    """Peak resident size in KB as /usr/bin/time sees it, or None."""
    if not os.access(TIME, os.X_OK):
        return None
    with open(os.devnull, "wb") as sink:
        report = subprocess.run([TIME, "-f", "%M"] + command, stdout=sink,
                                stderr=subprocess.PIPE, text=True, check=True).stderr
    return int(report.strip().splitlines()[-1])


def iconv_command(path):
    return ["iconv", "-f", "UTF-8", "-t", "GBK", path]


def median_result(runs):
    return Result(statistics.median(w for w, _ in runs), statistics.median(c for _, c in runs), None)


def ratio(other, ours):
    return f"{other.wall_ms / ours.wall_ms:.1f}x wall, {other.cpu_ms / ours.cpu_ms:.1f}x cpu"


def megabytes(kb):
    return "n/a" if kb is None else f"{kb / 1024:.1f} MB"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", nargs="?", default="build/default")
    parser.add_argument("--runs", type=int, default=9)
    arguments = parser.parse_args()
    tool = os.path.join(arguments.build, "bench", "text_page_tool")
    python_job = [sys.executable, os.path.join(HERE, "python_pipeline.py")]
    if shutil.which("iconv") is None:
        sys.exit("compare: iconv is missing")

    pages = tempfile.mkdtemp(prefix="text-pages-")
    try:
        output_of([tool, "write", pages])
        path = {size: os.path.join(pages, f"page-{size}mb.html") for size in SIZES}
        # What does not grow with the page (program, libraries, conversion
        # tables) is measured on a small page cut from the front of the 1 MB one.
        small_page = os.path.join(pages, "small.html")
        with open(path[SIZES[0]], "rb") as page, open(small_page, "wb") as small:
            small.write(page.read(SMALL_PAGE_BYTES))
        page_kb = {size: os.path.getsize(path[size]) / 1024 for size in SIZES}
        fixed_kb = int(fields(output_of([tool, "run", small_page]))["peak_kb"])

        # This project's job and iconv take turns, round after round, so that
        # both see the machine in the same state, busy or not. Python's job
        # comes after them: for some seconds after it has freed its memory the
        # machine runs slower, which would weigh on whatever ran next.
        samples = {name: {size: [] for size in SIZES} for name in ("ours", "iconv")}
        for _ in range(arguments.runs):
            for size, times in project_job(arguments.build, pages).items():
                samples["ours"][size].append(times)
            for size in SIZES:
                samples["iconv"][size].append(whole_process(iconv_command(path[size])))
        ours = {size: median_result(samples["ours"][size]) for size in SIZES}
        iconv = {size: median_result(samples["iconv"][size]) for size in SIZES}
        python, pieces = {}, {}
        for size in SIZES:
            python_runs = fields(output_of(python_job + [path[size], str(arguments.runs)]))
            python[size] = Result(float(python_runs["wall_ms"]), float(python_runs["cpu_ms"]),
                                  int(python_runs["peak_kb"]))
            ours_once = fields(output_of([tool, "run", path[size]]))
            ours[size].peak_kb = int(ours_once["peak_kb"])
            pieces[size] = (int(ours_once["pieces"]), int(python_runs["pieces"]))
            iconv[size].peak_kb = peak_through_time(iconv_command(path[size]))
    finally:
        shutil.rmtree(pages)

    rows = [("this project, job in process", ours), ("Python, job in process", python),
            ("iconv -f UTF-8 -t GBK, whole process", iconv)]
    print(f"Medians of {arguments.runs} runs.\n")
    print(f"{'':38}" + "".join(f"{f'{size} MB page':>32}" for size in SIZES))
    print(f"{'':38}" + f"{'wall':>11}{'cpu':>10}{'peak':>11}" * len(SIZES))
    for name, results in rows:
        print(f"{name:38}" + "".join(
            f"{results[size].wall_ms:>8.1f} ms{results[size].cpu_ms:>7.1f} ms"
            f"{megabytes(results[size].peak_kb):>11}" for size in SIZES))
    print()
    for size in SIZES:
        print(f"{size} MB: Python takes {ratio(python[size], ours[size])} as long as this project; "
              f"iconv {ratio(iconv[size], ours[size])}.")
    small, large = SIZES
    print(f"Linearity: {large} MB takes {ours[large].wall_ms / ours[small].wall_ms:.1f}x (wall), "
          f"{ours[large].cpu_ms / ours[small].cpu_ms:.1f}x (cpu) as long as {small} MB.")
    print(f"Memory: {megabytes(fixed_kb)} with a {SMALL_PAGE_BYTES // 1024} KB page; above that, "
          "the peak is "
          + ", ".join(f"{(ours[size].peak_kb - fixed_kb) / page_kb[size]:.2f}x the page at {size} MB"
                      for size in SIZES) + ".")
    for size, (project_pieces, python_pieces) in pieces.items():
        if project_pieces != python_pieces:
            print(f"WARNING: {size} MB page: {project_pieces} pieces here, {python_pieces} in Python.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
