"""openpyxl on the same Contacts workbook: the median of several reads (load_workbook and
walking every row) and of several writes (a new workbook with the same rows, saved).
Prints JSON: {"read_ms": ..., "write_ms": ...}."""
import json
import os
import statistics
import sys
import tempfile
import time

import openpyxl

path = sys.argv[1]
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5


def read():
    wb = openpyxl.load_workbook(path)
    return [list(r) for r in wb.active.iter_rows(values_only=True)]


rows = read()
reads = []
for _ in range(runs):
    t = time.perf_counter()
    read()
    reads.append((time.perf_counter() - t) * 1000)

out = os.path.join(tempfile.gettempdir(), "korvane_bench_openpyxl_out.xlsx")
writes = []
for _ in range(runs):
    t = time.perf_counter()
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "联系人"
    for r in rows:
        ws.append(r)
    wb.save(out)
    writes.append((time.perf_counter() - t) * 1000)
os.remove(out)
json.dump({"read_ms": statistics.median(reads), "write_ms": statistics.median(writes), "rows": len(rows)}, sys.stdout)
