"""openpyxl as the reference reader and writer of workbooks.

read FILE...          prints, per file, the sheets openpyxl reads (cell values as str(), None
                      and "" as ""), or {"error": name}.
write BOOKS OUTDIR    writes <OUTDIR>/<n>.xlsx for each workbook of the JSON list BOOKS:
                      {"active": i, "sheets": [{"name": n, "cells": [[row, col, value], ...]}]}; see typed().
"""
import datetime
import json
import sys

import openpyxl


def text(v):
    if v is None:
        return ""
    return str(v)


def read(paths):
    out = []
    for path in paths:
        try:
            wb = openpyxl.load_workbook(path)
        except Exception as e:
            out.append({"error": type(e).__name__})
            continue
        sheets = []
        for ws in wb.worksheets:
            rows = []
            if ws._cells:
                rows = [[text(v) for v in row] for row in ws.iter_rows(values_only=True)]
            sheets.append({"name": ws.title, "rows": rows})
        out.append({"active": wb.active.title, "sheets": sheets})
    json.dump(out, sys.stdout, ensure_ascii=False)


def typed(value):
    """{"dt": iso}, {"d": iso}, {"t": iso} and {"td": days} stand for dates, times and durations."""
    if isinstance(value, dict):
        kind, v = next(iter(value.items()))
        if kind == "dt":
            return datetime.datetime.fromisoformat(v)
        if kind == "d":
            return datetime.date.fromisoformat(v)
        if kind == "t":
            return datetime.time.fromisoformat(v)
        return datetime.timedelta(days=v)
    return value


def write(books_path, outdir):
    with open(books_path, encoding="utf-8") as f:
        books = json.load(f)
    for i, book in enumerate(books):
        wb = openpyxl.Workbook()
        wb.remove(wb.active)
        for sheet in book["sheets"]:
            ws = wb.create_sheet(sheet["name"])
            for row, col, value in sheet["cells"]:
                ws.cell(row=row, column=col, value=typed(value))
        wb.active = book["active"]
        wb.save("%s/%d.xlsx" % (outdir, i))


if sys.argv[1] == "read":
    read(sys.argv[2:])
else:
    write(sys.argv[2], sys.argv[3])
