"""Reads each INI file with configparser and prints, as JSON, what it makes of it."""
import configparser
import json
import sys

out = []
for path in sys.argv[1:]:
    cp = configparser.ConfigParser()
    try:
        with open(path, encoding="utf-8") as f:
            cp.read_file(f)
    except Exception as e:  # every reading failure counts the same
        out.append({"error": type(e).__name__})
        continue
    sections = []
    for s in cp.sections():
        items = []
        for k in cp.options(s):
            entry = {"key": k}
            try:
                entry["value"] = cp.get(s, k)
            except Exception as e:
                entry["error"] = type(e).__name__
                items.append(entry)
                continue
            try:
                entry["bool"] = cp.getboolean(s, k)
            except ValueError:
                pass
            try:
                entry["int"] = str(cp.getint(s, k))
            except ValueError:
                pass
            items.append(entry)
        sections.append({"name": s, "items": items})
    out.append({"sections": sections})
json.dump(out, sys.stdout)
