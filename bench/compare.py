#!/usr/bin/env python3
"""The performance figures, each against what it is measured by, side by side.

    bench/compare.py [BUILD_DIR] [--runs N] [--only GROUP[,GROUP...]] [--generator PATH]

BUILD_DIR (default build/default) must hold the programs; this script builds
nothing. The groups (all by default):

  pipeline  the page job in process (text_bench): percent decoding with the
            UTF-8 to code page 936 conversion alone, then the whole job
            (every "+86 ...</h3>" piece cut out too), against the same job in
            Python in process (python_pipeline.py), on 1 MB and 10 MB pages
  process   the job as a whole process reading the 10 MB file
            (text_page_tool run), and the path people take with a saved
            page (`sms-fetch check --site interface1 --page FILE --as
            numbers`: read, decode, convert, cut, print every row), each
            against `iconv -f UTF-8 -t GBK` on it
  numbers   `sms-fetch numbers -i 4` against `curl` fetching the same ten
            pages in one process, on the sample sites as they listen and
            listening with a backlog of 5, as many small sites do
  scan      `sms-fetch scan -i 4` against `curl --parallel --parallel-max 6`
            fetching the same ten list pages and 200 numbers' pages in one
            process, on `sample-sites --numbers 200`; the most connections
            each holds open at once (read from its system calls
            by strace, in a run of its own); the peak resident memory of a scan of 2000
            numbers (`sample-sites --numbers 2000`) beside curl's on its
            2010 pages
  window    sms-receiver against bare-window (the same widgets and texts in a
            bare Qt window) on an Xvfb display: time to a mapped window and
            resident memory one second after start (window_probe), also with
            a history of 1 000 000 messages
  history   storing 100 000 messages arriving as pages of 20 (history_tool
            store) against the sqlite3 shell inserting the same rows into
            the same table, one transaction per 20 rows, with the same
            durability settings; `sms-fetch history --from TEXT --json` over
            1 000 000 stored messages (the newest 100, and all of them with
            --limit 0) against `grep -iF TEXT` over the same messages one a
            line in a text file

The pages come from GENERATOR (default: shared/bench/gen_page.py in the
shared folder beside the repository or above it), pages shaped like a real
number list. The contenders of a
group take turns round after round, in an order that changes every round, so
that all of them see the machine in the same state; the figures are medians
of N rounds (default 9), as wall time and, where it can be had, processor
time (user and system), which other work on the machine disturbs less.

Needs python3, iconv, curl, strace, Xvfb and the sqlite3 shell
(scripts/install-deps.sh bench). The history of a million messages takes about a
minute to make.
"""

import argparse
import json
import os
import re
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPOSITORY = os.path.dirname(HERE)


def default_generator():
    """shared/bench/gen_page.py in the nearest folder above the repository
    that has one (the shared folder lies beside the repository)."""
    folder = REPOSITORY
    while True:
        parent = os.path.dirname(folder)
        candidate = os.path.join(parent, "shared", "bench", "gen_page.py")
        if os.path.exists(candidate) or parent == folder:
            return candidate
        folder = parent


SIZES = (1, 10)
GROUPS = ("pipeline", "process", "numbers", "scan", "window", "history")
HISTORY_SIZE = 1_000_000
STORED = 100_000
# What the searches look for: a service in about one message in sixteen
# (through the trigram index), and a name of two characters (too short for
# it: every message is read).
SEARCHES = ("Telegram", "京东")
GIB = 1024 ** 3


def median(values):
    return statistics.median(values)


def output_of(command, **kwargs):
    return subprocess.run(command, check=True, capture_output=True, text=True, **kwargs).stdout


def fields(line):
    return {key: value for key, value in (item.split("=", 1) for item in line.split())}


def rounds(contenders, runs):
    """Runs every contender once per round, the order turning each round;
    returns each one's samples."""
    samples = {name: [] for name in contenders}
    names = list(contenders)
    for round_number in range(runs):
        turn = round_number % len(names)
        for name in names[turn:] + names[:turn]:
            samples[name].append(contenders[name]())
    return samples


def whole_process(command, env=None, output=os.devnull):
    """Wall and processor time in ms of one whole process, its standard
    output written to output."""
    start = time.perf_counter()
    with open(output, "wb") as sink:
        process = subprocess.Popen(command, stdout=sink, stderr=subprocess.DEVNULL, env=env)
        _, status, usage = os.wait4(process.pid, 0)
    wall_ms = (time.perf_counter() - start) * 1000
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"compare: {' '.join(command)} failed")
    return wall_ms, (usage.ru_utime + usage.ru_stime) * 1000


def wall_cpu(samples):
    return median(w for w, _ in samples), median(c for _, c in samples)


def ratio(a, b):
    return a / b if b else float("nan")


def heading(text):
    print(f"\n{text}\n{'-' * len(text)}")


# --- the page pipeline --------------------------------------------------------

def write_pages(generator, folder):
    for size in SIZES:
        output_of([sys.executable, generator, str(size), os.path.join(folder, f"page-{size}mb.html")])


def text_bench_once(build, pages):
    """One run of text_bench: per benchmark and page size, (wall ms, cpu ms)."""
    report = json.loads(output_of([
        os.path.join(build, "bench", "text_bench"), f"--pages={pages}",
        "--benchmark_filter=^(page_job|url_decode_with_conversion)/", "--benchmark_format=json"]))
    times = {}
    for entry in report["benchmarks"]:
        assert entry["time_unit"] == "ms"
        name, size = re.match(r"(\w+)/(\d+)", entry["run_name"]).groups()
        times[(name, int(size))] = (entry["real_time"], entry["cpu_time"])
    return times


def python_job_once(page):
    """The Python job in process, median of three runs: (wall ms, cpu ms)."""
    result = fields(output_of([sys.executable, os.path.join(HERE, "python_pipeline.py"), page, "3"]))
    return float(result["wall_ms"]), float(result["cpu_ms"])


def pipeline(build, pages, runs):
    page = {size: os.path.join(pages, f"page-{size}mb.html") for size in SIZES}
    contenders = {"ours": lambda: text_bench_once(build, pages)}
    for size in SIZES:
        contenders[f"python {size}"] = lambda size=size: python_job_once(page[size])
    samples = rounds(contenders, runs)
    heading(f"Page pipeline in process (medians of {runs} rounds)")
    print(f"{'':44}{'wall':>10}{'cpu':>10}")
    for size in SIZES:
        page_bytes = os.path.getsize(page[size])
        decode = wall_cpu([run[("url_decode_with_conversion", size)] for run in samples["ours"]])
        job = wall_cpu([run[("page_job", size)] for run in samples["ours"]])
        python = wall_cpu(samples[f"python {size}"])
        print(f"{size} MB page ({page_bytes} bytes)")
        print(f"  {'decoding with conversion, ms':42}{decode[0]:>10.2f}{decode[1]:>10.2f}")
        print(f"  {'  as GB/s (2^30 bytes)':42}"
              f"{page_bytes / GIB / (decode[0] / 1000):>10.2f}{page_bytes / GIB / (decode[1] / 1000):>10.2f}")
        print(f"  {'whole job, this project, ms':42}{job[0]:>10.2f}{job[1]:>10.2f}")
        print(f"  {'whole job, Python, ms':42}{python[0]:>10.2f}{python[1]:>10.2f}")
        print(f"  {'  Python takes x as long':42}{ratio(python[0], job[0]):>10.1f}"
              f"{ratio(python[1], job[1]):>10.1f}")


# --- whole processes on the file ----------------------------------------------

def process(build, pages, runs):
    page = os.path.join(pages, "page-10mb.html")
    tool = os.path.join(build, "bench", "text_page_tool")
    fetch = os.path.join(build, "cli", "sms-fetch")
    no_settings = tempfile.mkdtemp(prefix="compare-config-")
    env = dict(os.environ, XDG_CONFIG_HOME=no_settings)
    check = [fetch, "check", "--site", "interface1", "--page", page, "--as", "numbers"]
    ours_once = fields(output_of([tool, "run", page]))
    try:
        samples = rounds({
            "ours": lambda: whole_process([tool, "run", page]),
            "check": lambda: whole_process(check, env),
            "iconv": lambda: whole_process(["iconv", "-f", "UTF-8", "-t", "GBK", page]),
        }, runs)
    finally:
        shutil.rmtree(no_settings)
    ours, iconv = wall_cpu(samples["ours"]), wall_cpu(samples["iconv"])
    checked = wall_cpu(samples["check"])
    heading(f"The job as a whole process on the 10 MB file (medians of {runs} rounds)")
    print(f"{'':44}{'wall':>10}{'cpu':>10}")
    print(f"  {'text_page_tool run (decode, convert, cut)':42}{ours[0]:>8.1f}ms{ours[1]:>8.1f}ms")
    print(f"  {'iconv -f UTF-8 -t GBK (convert only)':42}{iconv[0]:>8.1f}ms{iconv[1]:>8.1f}ms")
    print(f"  {'this project / iconv':42}{ratio(ours[0], iconv[0]):>10.2f}{ratio(ours[1], iconv[1]):>10.2f}")
    print(f"  {'sms-fetch check --page (and prints rows)':42}{checked[0]:>8.1f}ms{checked[1]:>8.1f}ms")
    print(f"  {'sms-fetch check --page / iconv':42}{ratio(checked[0], iconv[0]):>10.2f}"
          f"{ratio(checked[1], iconv[1]):>10.2f}")
    print(f"  pieces cut: {ours_once['pieces']}; peak memory of the job: "
          f"{int(ours_once['peak_kb']) / 1024:.1f} MB")


# --- the number list of interface 4 --------------------------------------------

def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class SampleSites:
    """The sample sites on free ports, for the life of the object."""

    def __init__(self, build, *options):
        self.ports = [free_port() for _ in range(4)]
        self.process = subprocess.Popen(
            [os.path.join(build, "tools", "sample_sites", "sample-sites"),
             "--ports", ",".join(map(str, self.ports)), "--interval-seconds", "0", *options],
            stdout=subprocess.PIPE, text=True)
        for line in self.process.stdout:
            if line.startswith("serving"):
                break

    def base_url(self, interface):
        return f"http://127.0.0.1:{self.ports[interface - 1]}"

    def close(self):
        self.process.terminate()
        self.process.wait()


def numbers(build, runs):
    fetch = os.path.join(build, "cli", "sms-fetch")
    no_settings = tempfile.mkdtemp(prefix="compare-config-")
    env = dict(os.environ, XDG_CONFIG_HOME=no_settings)
    for name in ("http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"):
        env.pop(name, None)
    paths = [f"/index/{page}" for page in range(1, 11)]
    heading(f"Interface 4's number list, whole processes (medians of {runs} rounds)")
    print(f"{'':44}{'wall':>10}{'cpu':>10}")
    try:
        for name, options in (("sample sites", ()),
                              ("sample sites listening with a backlog of 5", ("--backlog", "5"))):
            sites = SampleSites(build, *options)
            try:
                url = sites.base_url(4)
                curl = ["curl", "-s"] + [part for path in paths for part in (url + path, "-o", os.devnull)]
                samples = rounds({
                    "ours": lambda: whole_process([fetch, "numbers", "-i", "4", "--base-url", url], env),
                    "curl": lambda: whole_process(curl, env),
                }, runs)
            finally:
                sites.close()
            ours, other = wall_cpu(samples["ours"]), wall_cpu(samples["curl"])
            print(name)
            print(f"  {'sms-fetch numbers -i 4':42}{ours[0]:>8.1f}ms{ours[1]:>8.1f}ms")
            print(f"  {'curl, the same ten pages in one process':42}{other[0]:>8.1f}ms{other[1]:>8.1f}ms")
            print(f"  {'sms-fetch / curl':42}{ratio(ours[0], other[0]):>10.2f}{ratio(ours[1], other[1]):>10.2f}")
            print(f"  {'slowest run of sms-fetch, of curl, ms':42}"
                  f"{max(w for w, _ in samples['ours']):>10.1f}{max(w for w, _ in samples['curl']):>10.1f}")
    finally:
        shutil.rmtree(no_settings)


# --- a scan of interface 4's numbers ----------------------------------------------

def peak_memory_kib(command, env=None):
    """The peak resident memory of one whole process, KiB."""
    with open(os.devnull, "wb") as sink:
        process = subprocess.Popen(command, stdout=sink, stderr=subprocess.DEVNULL, env=env)
        _, status, usage = os.wait4(process.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"compare: {' '.join(command)} failed")
    return usage.ru_maxrss


def most_connections(command, port, env, folder):
    """The most connections to the port the process holds open at once, and
    how many it opens in all, read from its system calls (strace): a socket
    counts from its connect to its close."""
    trace = os.path.join(folder, "connections.trace")
    subprocess.run(["strace", "-f", "-qq", "-e", "trace=connect,close", "-o", trace, *command],
                   check=True, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    open_sockets, most, total = set(), 0, 0
    with open(trace) as lines:
        for line in lines:
            call = re.search(r"(connect|close)\((\d+)", line)
            if call is None:
                continue
            name, fd = call.group(1), int(call.group(2))
            if name == "connect" and f"htons({port})" in line:
                open_sockets.add(fd)
                total += 1
                most = max(most, len(open_sockets))
            elif name == "close" and "= 0" in line:
                open_sockets.discard(fd)
    return most, total


def curl_config(fetch, url, env, folder):
    """A curl config file of the list's ten pages and every listed number's
    page; how many pages it names."""
    numbers = output_of([fetch, "numbers", "-i", "4", "--base-url", url], env=env).split("\n")
    pages = [f"{url}/index/{page}" for page in range(1, 11)]
    pages += [f"{url}/info/86{line.split(chr(9))[2]}.html" for line in numbers if line]
    config = os.path.join(folder, "pages.curl")
    with open(config, "w") as out:
        for page in pages:
            out.write(f'url = "{page}"\noutput = "/dev/null"\n')
    return config, len(pages)


def scan(build, runs):
    fetch = os.path.join(build, "cli", "sms-fetch")
    folder = tempfile.mkdtemp(prefix="compare-scan-")
    env = dict(os.environ, XDG_CONFIG_HOME=folder)
    for name in ("http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"):
        env.pop(name, None)
    try:
        sites = SampleSites(build, "--numbers", "200")
        try:
            url = sites.base_url(4)
            config, count = curl_config(fetch, url, env, folder)
            ours_command = [fetch, "scan", "-i", "4", "--base-url", url]
            curl_command = ["curl", "-s", "--parallel", "--parallel-max", "6", "-K", config]
            samples = rounds({
                "ours": lambda: whole_process(ours_command, env),
                "curl": lambda: whole_process(curl_command, env),
            }, runs)
            ours_connections = most_connections(ours_command, sites.ports[3], env, folder)
            curl_connections = most_connections(curl_command, sites.ports[3], env, folder)
        finally:
            sites.close()
        sites = SampleSites(build, "--numbers", "2000")
        try:
            url = sites.base_url(4)
            big_config, big_count = curl_config(fetch, url, env, folder)
            ours_peak = max(peak_memory_kib([fetch, "scan", "-i", "4", "--base-url", url], env)
                            for _ in range(3))
            curl_peak = max(peak_memory_kib(
                ["curl", "-s", "--parallel", "--parallel-max", "6", "-K", big_config], env)
                for _ in range(3))
        finally:
            sites.close()
    finally:
        shutil.rmtree(folder)
    ours, other = wall_cpu(samples["ours"]), wall_cpu(samples["curl"])
    heading(f"A scan of interface 4's 200 numbers, whole processes (medians of {runs} rounds)")
    print(f"{'':44}{'wall':>10}{'cpu':>10}")
    print(f"  {'sms-fetch scan -i 4':42}{ours[0]:>8.1f}ms{ours[1]:>8.1f}ms")
    print(f"  {f'curl --parallel-max 6, the same {count} pages':42}{other[0]:>8.1f}ms{other[1]:>8.1f}ms")
    print(f"  {'sms-fetch / curl':42}{ratio(ours[0], other[0]):>10.2f}{ratio(ours[1], other[1]):>10.2f}")
    print(f"  {'slowest run of sms-fetch, of curl, ms':42}"
          f"{max(w for w, _ in samples['ours']):>10.1f}{max(w for w, _ in samples['curl']):>10.1f}")
    print(f"  {'most connections at once, sms-fetch, curl':42}"
          f"{ours_connections[0]:>10}{curl_connections[0]:>10}")
    print(f"  {'connections in all (the site closes each)':42}"
          f"{ours_connections[1]:>10}{curl_connections[1]:>10}")
    print(f"  {f'peak memory, 2000 numbers ({big_count} pages)':42}"
          f"{ours_peak / 1024:>7.1f}MiB{curl_peak / 1024:>7.1f}MiB")


# --- the window -----------------------------------------------------------------

class Xvfb:
    """A virtual display of our own for the life of the object."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
            pass_fds=(write_end,), stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as display:
            self.display = ":" + display.readline().strip()

    def close(self):
        self.process.terminate()
        self.process.wait()


def window(build, runs, history_home):
    if shutil.which("Xvfb") is None:
        print("\nwindow: skipped, Xvfb is missing")
        return
    probe = os.path.join(build, "bench", "window_probe")
    receiver = os.path.join(build, "app", "sms-receiver")
    display = Xvfb()
    runtime = tempfile.mkdtemp(prefix="compare-runtime-")
    env = dict(os.environ, DISPLAY=display.display, XDG_CONFIG_HOME=runtime, XDG_RUNTIME_DIR=runtime,
               XDG_DATA_HOME=runtime, QT_QPA_PLATFORM="xcb")
    contenders = {"sms-receiver": (receiver, env),
                  "bare-window": (os.path.join(build, "bench", "bare-window"), env),
                  "sms-receiver, history": (receiver, dict(env, XDG_DATA_HOME=history_home))}
    try:
        def once(program, program_env):
            result = fields(subprocess.run([probe, program], env=program_env, check=True, text=True,
                                           stdout=subprocess.PIPE,
                                           stderr=subprocess.DEVNULL).stdout)
            return float(result["mapped_ms"]), int(result["rss_kb"])

        samples = rounds({name: (lambda c=c: once(*c)) for name, c in contenders.items()}, runs)
    finally:
        display.close()
        shutil.rmtree(runtime)
    figures = {name: (median(m for m, _ in got), median(r for _, r in got))
               for name, got in samples.items()}
    ours, bare, kept = figures["sms-receiver"], figures["bare-window"], figures["sms-receiver, history"]
    heading(f"The window's start (medians of {runs} rounds, Xvfb)")
    print(f"{'':44}{'mapped':>10}{'memory':>12}")
    print(f"  {'sms-receiver':42}{ours[0]:>8.1f}ms{ours[1] / 1024:>9.1f}MiB")
    print(f"  {f'sms-receiver, {HISTORY_SIZE:,} messages kept':42}{kept[0]:>8.1f}ms{kept[1] / 1024:>9.1f}MiB")
    print(f"  {'bare Qt window, same widgets':42}{bare[0]:>8.1f}ms{bare[1] / 1024:>9.1f}MiB")
    print(f"  {'sms-receiver / bare window':42}{ratio(ours[0], bare[0]):>10.2f}{ratio(ours[1], bare[1]):>12.2f}")
    print(f"  {'with the history / bare window':42}{ratio(kept[0], bare[0]):>10.2f}{ratio(kept[1], bare[1]):>12.2f}")


# --- the history --------------------------------------------------------------

class KeptHistory:
    """A history of HISTORY_SIZE messages in a folder to be XDG_DATA_HOME,
    and the same messages one a line in a text file."""

    def __init__(self, build):
        self.home = tempfile.mkdtemp(prefix="compare-history-")
        folder = os.path.join(self.home, "sms-receiver")
        os.makedirs(folder)
        self.file = os.path.join(folder, "history.sqlite3")
        self.text = os.path.join(self.home, "messages.txt")
        tool = subprocess.Popen([os.path.join(build, "bench", "history_tool"), "fill", self.file,
                                 self.text, str(HISTORY_SIZE)], stdout=subprocess.PIPE)
        subprocess.run(["sqlite3", self.file], stdin=tool.stdout, stdout=subprocess.DEVNULL, check=True)
        if tool.wait() != 0:
            sys.exit("compare: history_tool fill failed")

    def close(self):
        shutil.rmtree(self.home)


def history(build, runs, kept):
    tool = os.path.join(build, "bench", "history_tool")
    work = tempfile.mkdtemp(prefix="compare-store-")
    try:
        script = os.path.join(work, "rows.sql")
        empty = os.path.join(work, "empty.sqlite3")
        with open(script, "w") as sql:
            subprocess.run([tool, "shell-sql", empty, str(STORED)], stdout=sql, check=True)
        target = os.path.join(work, "target.sqlite3")

        def fresh(copy_of=None):
            for suffix in ("", "-wal", "-shm"):
                if os.path.exists(target + suffix):
                    os.remove(target + suffix)
            if copy_of:
                shutil.copyfile(copy_of, target)

        def ours():
            fresh()
            return whole_process([tool, "store", target, str(STORED)])

        def shell():
            fresh(copy_of=empty)
            with open(script) as sql:
                start = time.perf_counter()
                process = subprocess.Popen(["sqlite3", target], stdin=sql, stdout=subprocess.DEVNULL)
                _, status, usage = os.wait4(process.pid, 0)
            if os.waitstatus_to_exitcode(status) != 0:
                sys.exit("compare: sqlite3 failed")
            return (time.perf_counter() - start) * 1000, (usage.ru_utime + usage.ru_stime) * 1000

        storing_runs = max(3, runs // 3)
        samples = rounds({"ours": ours, "shell": shell}, storing_runs)
        heading(f"Storing {STORED:,} messages as pages of 20, one transaction a page "
                f"(medians of {storing_runs} rounds)")
        print(f"{'':44}{'wall':>10}{'cpu':>10}{'rows/s':>12}")
        for name, label in (("ours", "history_tool store (the program's store)"),
                            ("shell", "sqlite3 shell, the same rows and table")):
            wall, cpu = wall_cpu(samples[name])
            print(f"  {label:42}{wall:>8.0f}ms{cpu:>8.0f}ms{STORED / wall * 1000:>12,.0f}")
        ratio_rate = ratio(wall_cpu(samples["shell"])[0], wall_cpu(samples["ours"])[0])
        print(f"  {'our rate / the shell rate':42}{ratio_rate:>10.2f}")
    finally:
        shutil.rmtree(work)

    fetch = os.path.join(build, "cli", "sms-fetch")
    env = dict(os.environ, XDG_DATA_HOME=kept.home, XDG_CONFIG_HOME=kept.home, LC_ALL="C.UTF-8")
    # Into a file: GNU grep writing to /dev/null stops at the first match.
    found = os.path.join(kept.home, "found.txt")
    heading(f"Searching {HISTORY_SIZE:,} messages, whole processes (medians of {runs} rounds)")
    print(f"{'':44}{'wall':>10}{'cpu':>10}")
    for text in SEARCHES:
        matches = output_of(["grep", "-ciF", text, kept.text], env=env).strip()
        contenders = {
            "newest": lambda text=text: whole_process(
                [fetch, "history", "--from", text, "--json"], env, found),
            "all": lambda text=text: whole_process(
                [fetch, "history", "--from", text, "--json", "--limit", "0"], env, found),
            "grep": lambda text=text: whole_process(["grep", "-iF", text, kept.text], env, found),
        }
        samples = rounds(contenders, runs)
        grep = wall_cpu(samples["grep"])
        print(f"  '{text}', {matches} messages hold it")
        for name, label in (("newest", "history --from TEXT --json (newest 100)"),
                            ("all", "the same with --limit 0 (all)"),
                            ("grep", "grep -iF TEXT on the text file")):
            wall, cpu = wall_cpu(samples[name])
            print(f"    {label:40}{wall:>8.1f}ms{cpu:>8.1f}ms{'' if name == 'grep' else f'{ratio(wall, grep[0]):>9.2f}x'}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", nargs="?", default="build/default")
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--only", default=",".join(GROUPS))
    parser.add_argument("--generator", default=default_generator())
    arguments = parser.parse_args()
    groups = [group for group in arguments.only.split(",") if group]
    unknown = set(groups) - set(GROUPS)
    if unknown:
        sys.exit(f"compare: unknown group {', '.join(sorted(unknown))}; the groups: {', '.join(GROUPS)}")
    for group, program in (("process", "iconv"), ("numbers", "curl"), ("scan", "curl"),
                           ("scan", "strace"), ("history", "sqlite3"), ("window", "sqlite3")):
        if group in groups and shutil.which(program) is None:
            sys.exit(f"compare: {program} is missing")

    print(f"{os.cpu_count()} processors, load average {os.getloadavg()[0]:.2f} at the start")
    pages = tempfile.mkdtemp(prefix="compare-pages-")
    try:
        if "pipeline" in groups or "process" in groups:
            if not os.path.exists(arguments.generator):
                sys.exit(f"compare: no page generator at {arguments.generator} (--generator PATH)")
            write_pages(arguments.generator, pages)
        if "pipeline" in groups:
            pipeline(arguments.build, pages, arguments.runs)
        if "process" in groups:
            process(arguments.build, pages, arguments.runs)
    finally:
        shutil.rmtree(pages)
    if "numbers" in groups:
        numbers(arguments.build, arguments.runs)
    if "scan" in groups:
        scan(arguments.build, arguments.runs)
    kept = KeptHistory(arguments.build) if "window" in groups or "history" in groups else None
    try:
        if "window" in groups:
            window(arguments.build, arguments.runs, kept.home)
        if "history" in groups:
            history(arguments.build, arguments.runs, kept)
    finally:
        if kept:
            kept.close()
    print(f"\nload average {os.getloadavg()[0]:.2f} at the end")
    return 0


if __name__ == "__main__":
    sys.exit(main())
