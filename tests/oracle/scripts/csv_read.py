"""Reads each CSV file with the csv module (UTF-8, byte-order mark skipped) and prints the
records as JSON; argv[1] is "strict" or "replace" for invalid UTF-8."""
import csv
import json
import sys

errors = sys.argv[1]
out = []
for path in sys.argv[2:]:
    try:
        with open(path, encoding="utf-8-sig", errors=errors, newline="") as f:
            out.append(list(csv.reader(f)))
    except UnicodeDecodeError:
        out.append(None)
json.dump(out, sys.stdout)
