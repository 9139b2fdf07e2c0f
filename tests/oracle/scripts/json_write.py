"""Writes each element of a JSON array to <dir>/<n>.json as the task file is written:
indent 4, raw non-ASCII, no newline at the end."""
import json
import sys

with open(sys.argv[1], encoding="utf-8") as f:
    files = json.load(f)
for i, tasks in enumerate(files):
    with open("%s/%d.json" % (sys.argv[2], i), "w", encoding="utf-8") as f:
        json.dump(tasks, f, ensure_ascii=False, indent=4)
