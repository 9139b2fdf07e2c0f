#pragma once
// Excel workbooks as plain values: sheets of text cells. Reading is a zip reader plus a
// streaming XML reader (shared strings, inline strings, numbers in their natural text,
// booleans, dates, sparse and empty cells). Every cell reads as the value the operator sees:
// a formula as its cached value (its formula text only when the file caches none), an ISO
// date cell like any other date. Writing builds the whole workbook anew and replaces the file
// atomically. Styles and formulas are not kept; values, sheet names, sheet order and the
// active sheet are.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::formats {

class XlsxError : public std::runtime_error {
public:
    enum class Kind {
        NotZip,       // the bytes are not a zip container
        NotWorkbook,  // a zip, but not a workbook this reader understands
        Io,           // the file could not be opened, read or written
    };
    XlsxError(Kind kind, const std::string& what, bool permission_denied = false)
        : std::runtime_error(what), kind_(kind), permission_denied_(permission_denied) {}
    Kind kind() const { return kind_; }
    // Another program holds the file (a spreadsheet keeps it open) or access is refused.
    bool permission_denied() const { return permission_denied_; }

private:
    Kind kind_;
    bool permission_denied_;
};

// Date: a number shown as a date or time, read as its text ("2024-03-05 10:00:00") and written
// back as that text (cell styles are not kept).
enum class CellKind : unsigned char { Text, Number, Boolean, Formula, Error, Date };

struct Cell {
    std::string text;  // numbers as natural_number_text gives them (42, 1.5, 1e+16), booleans
                       // True/False, formulas without a cached value as their text with the leading "="
    CellKind kind = CellKind::Text;
};

using Row = std::vector<Cell>;

struct Sheet {
    std::string name;
    // rows[0] is row 1. A row holds its cells up to its last present one; a row may be empty.
    // Every cell element of the file counts, valueless ones too, as spreadsheet readers count them.
    std::vector<Row> rows;

    std::size_t max_column() const;
    // The text of a cell (0-based); empty beyond the data.
    const std::string& text(std::size_t row, std::size_t column) const;
    // Sets a text cell, growing the sheet as needed.
    void set_text(std::size_t row, std::size_t column, std::string text);
    // The texts of a row, padded or cut to `width`.
    std::vector<std::string> row_texts(std::size_t row, std::size_t width) const;
    // Appends a row of text cells after the last row.
    void append_row(const std::vector<std::string>& texts);
};

struct Workbook {
    std::vector<Sheet> sheets;
    std::size_t active = 0;  // index of the active sheet

    Sheet& active_sheet();
    const Sheet& active_sheet() const;
};

// Reads every sheet. Throws XlsxError.
Workbook read_xlsx(const std::string& path);
Workbook parse_xlsx(std::string_view bytes);

// Writes the workbook to a temporary file beside the target, then renames it over the target.
// The folder is not created. Throws XlsxError (kind Io); the old file stays as it was.
void write_xlsx(const std::string& path, const Workbook& workbook);

// A one-sheet workbook.
Workbook single_sheet_workbook(const std::string& sheet_name, const std::vector<std::vector<std::string>>& rows);

// The text of a number stored in a cell: integers without leading zeros or sign "+", other
// numbers as the shortest decimal that reads back as the same double, with ".0" when whole,
// in exponent form (two exponent digits at least) from 1e+16 up and below 1e-04
// (1.5, 2.0, 1e+16, 1e-05).
std::string natural_number_text(std::string_view stored);

}  // namespace korvane::formats
