#!/usr/bin/env python3
"""Writes the demo Moments database (demo/朋友圈数据库文件.xlsx) and its pictures
(demo/朋友圈图片/*.png). Picture paths in the workbook are relative to the repository root,
the working directory of scripts/run.sh. Standard library only."""
import hashlib
import os
import struct
import zipfile
import zlib
from xml.sax.saxutils import escape

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
PICTURES = "demo/朋友圈图片"

POSTS = [
    # (date, author, text, pictures, 发文状态, 跟圈状态)
    ("2024年03月01日 09:00", "小柯助手", "春季新品上市，欢迎咨询！", ["spring1.png", "spring2.png"], "未发布", "2024-03-01 09:30"),
    ("2024年03月02日 10:00", "小柯助手", "周末到店有礼，转发即送小样。", ["gift.png"], "未发布", "未跟圈"),
    ("2024年03月03日 11:00", "运营小号", "客户好评截图分享，感谢支持！", ["review1.png", "review2.png", "review3.png"], "未发布", "未跟圈"),
    ("", "运营小号", "只有文字的草稿（没有图片，不会被定时发出）", [], "未发布", "未跟圈"),
]
COLOURS = {"spring1.png": (120, 200, 120), "spring2.png": (90, 170, 220), "gift.png": (230, 120, 90),
           "review1.png": (240, 200, 80), "review2.png": (180, 120, 220), "review3.png": (120, 120, 120)}


def png(rgb, size=32):
    raw = b"".join(b"\x00" + bytes(rgb) * size for _ in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def cell(ref, text):
    return f'<c r="{ref}" t="inlineStr"><is><t xml:space="preserve">{escape(text)}</t></is></c>'


def sheet(rows):
    out = []
    for r, row in enumerate(rows, start=1):
        cells = "".join(cell(f"{chr(65 + c)}{r}", v) for c, v in enumerate(row) if v != "")
        out.append(f'<row r="{r}">{cells}</row>')
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
            f'<sheetData>{"".join(out)}</sheetData></worksheet>')


def main():
    os.makedirs(os.path.join(ROOT, PICTURES), exist_ok=True)
    for name, rgb in COLOURS.items():
        with open(os.path.join(ROOT, PICTURES, name), "wb") as f:
            f.write(png(rgb))
    rows = [["日期时间", "微信号", "内容", "图片路径", "发文状态", "跟圈状态", "unique_key"]]
    for date, author, text, pictures, published, posted in POSTS:
        paths = ",".join(f"{PICTURES}/{p}" for p in pictures)
        rows.append([date, author, text, paths, published, posted, hashlib.md5(text.encode()).hexdigest()])
    files = {
        "[Content_Types].xml": '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
        '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
        '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
        '</Types>',
        "_rels/.rels": '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
        '</Relationships>',
        "xl/workbook.xml": '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
        '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
        'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
        '<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>',
        "xl/_rels/workbook.xml.rels": '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>'
        '</Relationships>',
        "xl/worksheets/sheet1.xml": sheet(rows),
    }
    with zipfile.ZipFile(os.path.join(ROOT, "demo", "朋友圈数据库文件.xlsx"), "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in files.items():
            z.writestr(name, text)


if __name__ == "__main__":
    main()
