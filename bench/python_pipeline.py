#!/usr/bin/env python3
"""The page job in Python, for comparison: percent decoding, UTF-8 to GBK,
every "+86 ...</h3>" piece cut out.

    python_pipeline.py FILE [RUNS]

Times the job in the process (the file is read once, before the clock
starts) and prints the number of pieces, the median run in milliseconds of
wall and of processor time, and the process's peak resident size in KB.
"""

import re
import statistics
import sys
import time
import urllib.parse

PIECE = re.compile(rb"\+86 (.*?)</h3>", re.DOTALL)


def job(page: bytes) -> list:
    decoded = urllib.parse.unquote_to_bytes(page)
    text = decoded.decode("utf-8", "replace").encode("gbk", "replace")
    return PIECE.findall(text)


def peak_kb() -> int:
    """The peak resident size of this process alone (getrusage would also
    count the parent that started it)."""
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def main() -> int:
    if len(sys.argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    with open(sys.argv[1], "rb") as file:
        page = file.read()
    runs = int(sys.argv[2]) if len(sys.argv) == 3 else 1
    wall, cpu = [], []
    pieces = []
    for _ in range(max(1, runs)):
        wall_start, cpu_start = time.perf_counter(), time.process_time()
        pieces = job(page)
        wall.append((time.perf_counter() - wall_start) * 1000)
        cpu.append((time.process_time() - cpu_start) * 1000)
    print(f"pieces={len(pieces)} wall_ms={statistics.median(wall):.3f} "
          f"cpu_ms={statistics.median(cpu):.3f} peak_kb={peak_kb()}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
