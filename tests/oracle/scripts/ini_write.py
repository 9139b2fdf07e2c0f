"""Builds a document with configparser from a JSON list of sections and writes it, or prints
"ERROR" when configparser refuses a value (a lone percent sign)."""
import configparser
import json
import sys

with open(sys.argv[1], encoding="utf-8") as f:
    docs = json.load(f)
for i, sections in enumerate(docs):
    cp = configparser.ConfigParser()
    path = "%s/%d.ini" % (sys.argv[2], i)
    try:
        for name, items in sections:
            cp.add_section(name)
            for k, v in items:
                cp.set(name, k, v)
    except ValueError:
        with open(path, "w", encoding="utf-8") as f:
            f.write("ERROR")
        continue
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        cp.write(f)
