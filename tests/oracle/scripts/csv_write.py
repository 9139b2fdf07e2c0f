"""Writes the records of a JSON file (a list of lists of lists) with csv.writer, one output
file per list, lines ended by CR LF."""
import csv
import json
import sys

with open(sys.argv[1], encoding="utf-8") as f:
    docs = json.load(f)
for i, records in enumerate(docs):
    with open("%s/%d.csv" % (sys.argv[2], i), "w", encoding="utf-8", newline="") as f:
        csv.writer(f, lineterminator="\r\n").writerows(records)
