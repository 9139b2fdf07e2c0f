#pragma once
// CSV as the operator's template files and the tag export use it: comma-separated, fields in
// double quotes may hold commas, line breaks and doubled quotes. The reader follows the
// lenient reading of common spreadsheet CSV (a quote inside an unquoted field is a character;
// text after a closing quote joins the field); an empty line is a record without fields.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::formats {

class CsvError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using CsvRecord = std::vector<std::string>;

enum class InvalidUtf8 {
    Fail,     // throw CsvError naming the line
    Replace,  // read each ill-formed sequence as U+FFFD
};

// Whether bytes that are not UTF-8 read as GBK, the code page a spreadsheet program saves
// "CSV" in on Chinese Windows: every byte above ASCII is part of a double-byte character.
bool looks_like_gbk(std::string_view bytes);

// Records in file order; record n of the file is element n - 1 (records, not lines: a quoted
// field spanning two lines makes one record). A leading byte-order mark is skipped.
std::vector<CsvRecord> parse_csv(std::string_view bytes, InvalidUtf8 invalid = InvalidUtf8::Fail);

// RFC 4180 text: fields holding a comma, a double quote, CR or LF are quoted with inner quotes
// doubled; a record of one empty field is written as "" so that it does not read as an empty
// line. Each record ends with the line end (CR LF by default).
std::string render_csv(const std::vector<CsvRecord>& records, std::string_view line_end = "\r\n");

// The UTF-8 byte-order mark spreadsheet programs need to read UTF-8 CSV correctly.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

}  // namespace korvane::formats
