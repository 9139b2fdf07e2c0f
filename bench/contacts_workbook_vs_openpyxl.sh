#!/usr/bin/env bash
# Reads and writes a 20,000 × 8 Contacts workbook with Korvane's xlsx code and with openpyxl,
# on the same file in the same run, and prints both timings and the ratios; then whole
# processes reading that file: unzip -p (inflate only), korvane-check and openpyxl read-only.
# Usage: bench/contacts_workbook_vs_openpyxl.sh   (builds its own optimised tree in build-bench/)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh bench
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANE_BUILD_BENCH=ON \
  -DKORVANE_BUILD_GUI=OFF -DKORVANE_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench -j "$(nproc)" --target bench_contacts_workbook korvane-check >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
book="$work/contacts.xlsx"

KORVANE_BENCH_WORKBOOK="$book" build-bench/bench/bench_contacts_workbook \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_format=json >"$work/ours.json"
/usr/bin/python3 bench/openpyxl_contacts.py "$book" 5 >"$work/openpyxl.json"

/usr/bin/python3 - "$work/ours.json" "$work/openpyxl.json" <<'PY'
import json, sys
ours = {b["run_name"]: b["real_time"] for b in json.load(open(sys.argv[1]))["benchmarks"]
        if b.get("aggregate_name") == "median"}
theirs = json.load(open(sys.argv[2]))
read, write = ours["BM_ReadContactsWorkbook"], ours["BM_WriteContactsWorkbook"]
print(f"rows: {theirs['rows']} (header included), 8 columns; medians of 5 runs")
print(f"read : korvane {read:8.1f} ms   openpyxl {theirs['read_ms']:8.1f} ms   ratio {theirs['read_ms'] / read:5.1f}x")
print(f"write: korvane {write:8.1f} ms   openpyxl {theirs['write_ms']:8.1f} ms   ratio {theirs['write_ms'] / write:5.1f}x")
PY
/usr/bin/python3 bench/read_processes.py "$book" build-bench/src/tools/korvane_check/korvane-check
