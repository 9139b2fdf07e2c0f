// Writing .xlsx with libxlsxwriter, and the value model's small helpers.

#include <xlsxwriter.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "utils/formats/file_io.h"
#include "utils/formats/xlsx.h"

namespace korvane::formats {

namespace {
const std::string kEmpty;

[[noreturn]] void write_failed(const std::string& path, const std::string& why, bool denied = false) {
    throw XlsxError(XlsxError::Kind::Io, "cannot write " + path + ": " + why, denied);
}

bool finite_number(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(value);
}

// An empty cell that ends its row is written as a blank cell (a blank needs a format to be
// stored), so that every row keeps its length and rows of empty texts keep their place; other
// empty cells are left out.
void write_sheet(lxw_worksheet* ws, const Sheet& sheet, lxw_format* blank, const std::string& path) {
    for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
        const Row& row = sheet.rows[r];
        if (row.empty() && r + 1 == sheet.rows.size()) worksheet_write_blank(ws, static_cast<lxw_row_t>(r), 0, blank);
        for (std::size_t c = 0; c < row.size(); ++c) {
            const Cell& cell = row[c];
            const auto rr = static_cast<lxw_row_t>(r);
            const auto cc = static_cast<lxw_col_t>(c);
            if (cell.text.empty()) {
                if (c + 1 == row.size()) worksheet_write_blank(ws, rr, cc, blank);
                continue;
            }
            lxw_error err = LXW_NO_ERROR;
            double number = 0;
            switch (cell.kind) {
                case CellKind::Number:
                    err = finite_number(cell.text, number) ? worksheet_write_number(ws, rr, cc, number, nullptr)
                                                           : worksheet_write_string(ws, rr, cc, cell.text.c_str(), nullptr);
                    break;
                case CellKind::Boolean:
                    err = worksheet_write_boolean(ws, rr, cc, cell.text == "True", nullptr);
                    break;
                case CellKind::Text:
                case CellKind::Formula:  // a formula without a cached value: kept as the text it reads as
                case CellKind::Error:
                case CellKind::Date:
                    err = worksheet_write_string(ws, rr, cc, cell.text.c_str(), nullptr);
                    break;
            }
            if (err != LXW_NO_ERROR) {
                write_failed(path, "sheet " + sheet.name + ", row " + std::to_string(r + 1) + ": " + lxw_strerror(err));
            }
        }
    }
}
}  // namespace

// --- Sheet ------------------------------------------------------------------------------

std::size_t Sheet::max_column() const {
    std::size_t m = 0;
    for (const auto& r : rows) m = std::max(m, r.size());
    return m;
}

const std::string& Sheet::text(std::size_t row, std::size_t column) const {
    if (row >= rows.size() || column >= rows[row].size()) return kEmpty;
    return rows[row][column].text;
}

void Sheet::set_text(std::size_t row, std::size_t column, std::string text) {
    if (rows.size() <= row) rows.resize(row + 1);
    if (rows[row].size() <= column) rows[row].resize(column + 1);
    rows[row][column] = Cell{std::move(text), CellKind::Text};
}

std::vector<std::string> Sheet::row_texts(std::size_t row, std::size_t width) const {
    std::vector<std::string> out(width);
    for (std::size_t c = 0; c < width; ++c) out[c] = text(row, c);
    return out;
}

void Sheet::append_row(const std::vector<std::string>& texts) {
    Row row;
    row.reserve(texts.size());
    for (const auto& t : texts) row.push_back(Cell{t, CellKind::Text});
    rows.push_back(std::move(row));
}

Sheet& Workbook::active_sheet() { return sheets.at(active); }
const Sheet& Workbook::active_sheet() const { return sheets.at(active); }

Workbook single_sheet_workbook(const std::string& sheet_name, const std::vector<std::vector<std::string>>& rows) {
    Workbook wb;
    wb.sheets.push_back(Sheet{sheet_name, {}});
    for (const auto& r : rows) wb.sheets[0].append_row(r);
    return wb;
}

// --- writing ----------------------------------------------------------------------------

void write_xlsx(const std::string& path, const Workbook& workbook) {
    if (workbook.sheets.empty()) write_failed(path, "a workbook needs a sheet");
    try {
        replace_file_atomically(path, [&](const std::string& temp) {
            lxw_workbook_options options{};
            options.constant_memory = LXW_TRUE;  // rows go straight to disk: fast and small
            lxw_workbook* wb = workbook_new_opt(temp.c_str(), &options);
            if (wb == nullptr) write_failed(path, "cannot start the workbook");
            try {
                std::vector<lxw_worksheet*> sheets;
                for (const auto& sheet : workbook.sheets) {
                    lxw_worksheet* ws = workbook_add_worksheet(wb, sheet.name.empty() ? nullptr : sheet.name.c_str());
                    if (ws == nullptr) write_failed(path, "the sheet name \"" + sheet.name + "\" is not allowed");
                    sheets.push_back(ws);
                }
                // Constant-memory mode writes each sheet's rows as they come, sheet after sheet.
                lxw_format* blank = workbook_add_format(wb);
                for (std::size_t i = 0; i < sheets.size(); ++i) write_sheet(sheets[i], workbook.sheets[i], blank, path);
                if (workbook.active < sheets.size()) worksheet_activate(sheets[workbook.active]);
            } catch (...) {
                workbook_close(wb);
                throw;
            }
            errno = 0;
            const lxw_error err = workbook_close(wb);
            if (err != LXW_NO_ERROR) write_failed(path, lxw_strerror(err), errno == EACCES || errno == EPERM);
        });
    } catch (const FileError& e) {
        throw XlsxError(XlsxError::Kind::Io, e.what(), e.permission_denied());
    }
}

}  // namespace korvane::formats
