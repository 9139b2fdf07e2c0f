#!/usr/bin/env bash
# Remakes the producer workbooks: exceljs.xlsx and sheetjs.xlsx from npm's exceljs and xlsx
# packages, libreoffice.xlsx by LibreOffice headless (Debian's libreoffice-calc-nogui) opening
# exceljs.xlsx and saving it again. Not part of the build: the files are kept in the repository.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
npm init -y >/dev/null
npm install --silent exceljs xlsx
node "$here/make_exceljs.js" "$here"
node "$here/make_sheetjs.js" "$here"
soffice --headless --convert-to xlsx --outdir "$work/lo" "$here/exceljs.xlsx" >/dev/null
cp "$work/lo/exceljs.xlsx" "$here/libreoffice.xlsx"
