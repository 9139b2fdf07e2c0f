"""Prints the sections of an INI file as configparser reads them: {section: {key: value}},
the DEFAULT keys included in every section, DEFAULT itself not listed."""
import configparser
import json
import sys

cp = configparser.ConfigParser()
with open(sys.argv[1], encoding="utf-8") as f:
    cp.read_file(f)
json.dump({s: dict(cp[s]) for s in cp.sections()}, sys.stdout, ensure_ascii=False)
