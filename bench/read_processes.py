"""Whole processes reading the same workbook, side by side: `unzip -p` (only inflating every
part), korvane-check and openpyxl in read-only mode (every row's values). Runs them in turn,
round after round, and prints each one's median wall time and median peak memory (RSS), and
the ratios to the inflate-only time.
Usage: read_processes.py WORKBOOK KORVANE_CHECK [ROUNDS]"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

book, check = sys.argv[1], sys.argv[2]
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 9
openpyxl_read = ("import openpyxl, sys\n"
                 "wb = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
                 "rows = [list(r) for r in wb.active.iter_rows(values_only=True)]\n"
                 "assert len(rows) > 1\n")
commands = {
    "unzip -p (inflate only)": ["unzip", "-p", book],
    "korvane-check xlsx": [check, "xlsx", book],
    "openpyxl read_only": ["/usr/bin/python3", "-c", openpyxl_read, book],
}


def run(argv):
    # Peak memory through /usr/bin/time: a child forked from Python would count the pages
    # it shares with this interpreter before it starts the program.
    with tempfile.NamedTemporaryFile("r") as peak, open(os.devnull, "wb") as null:
        start = time.perf_counter()
        status = subprocess.call(["/usr/bin/time", "-f", "%M", "-o", peak.name] + argv, stdout=null, stderr=null)
        elapsed = (time.perf_counter() - start) * 1000
        if status != 0:
            sys.exit(f"{argv[0]} failed with status {status}")
        return elapsed, int(peak.read().split()[-1]) / 1024  # ms, MB


times = {name: [] for name in commands}
peaks = {name: [] for name in commands}
for _ in range(rounds):
    for name, argv in commands.items():
        ms, mb = run(argv)
        times[name].append(ms)
        peaks[name].append(mb)

base = statistics.median(times["unzip -p (inflate only)"])
print(f"whole processes on the same workbook; medians of {rounds} rounds, run in turn")
for name in commands:
    t, m = statistics.median(times[name]), statistics.median(peaks[name])
    print(f"{name:26s} {t:8.1f} ms  {t / base:5.2f}x inflate-only   peak {m:6.1f} MB")
