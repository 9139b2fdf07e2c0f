// Reading .xlsx: a zip container (minizip over the bytes in memory) holding XML parts, each
// inflated and parsed in chunks as it streams, so no part is ever whole in memory.

#include <unzip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <functional>

#include "utils/core/utf8.h"
#include "utils/formats/file_io.h"
#include "utils/formats/xlsx.h"
#include "utils/formats/xlsx_dates.h"
#include "utils/formats/xml_stream.h"

namespace korvane::formats {

namespace {

constexpr std::size_t kMaxPartBytes = std::size_t{1} << 30;  // refuse zip bombs
constexpr std::size_t kMaxRows = 1048576;
constexpr std::size_t kMaxColumns = 16384;

[[noreturn]] void not_workbook(const std::string& why) {
    throw XlsxError(XlsxError::Kind::NotWorkbook, "not a workbook: " + why);
}

// --- zip over memory --------------------------------------------------------------------

struct MemoryStream {
    const char* data;
    std::size_t size;
    std::size_t pos;
};

voidpf ZCALLBACK mem_open(voidpf opaque, const void*, int) { return opaque; }
uLong ZCALLBACK mem_read(voidpf, voidpf stream, void* buf, uLong size) {
    auto* s = static_cast<MemoryStream*>(stream);
    const std::size_t n = std::min<std::size_t>(size, s->size - s->pos);
    std::memcpy(buf, s->data + s->pos, n);
    s->pos += n;
    return static_cast<uLong>(n);
}
uLong ZCALLBACK mem_write(voidpf, voidpf, const void*, uLong) { return 0; }
ZPOS64_T ZCALLBACK mem_tell(voidpf, voidpf stream) { return static_cast<MemoryStream*>(stream)->pos; }
long ZCALLBACK mem_seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* s = static_cast<MemoryStream*>(stream);
    std::size_t base = 0;
    switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
        case ZLIB_FILEFUNC_SEEK_CUR: base = s->pos; break;
        case ZLIB_FILEFUNC_SEEK_END: base = s->size; break;
        default: return -1;
    }
    if (offset > s->size - base) return -1;
    s->pos = base + static_cast<std::size_t>(offset);
    return 0;
}
int ZCALLBACK mem_close(voidpf, voidpf) { return 0; }
int ZCALLBACK mem_error(voidpf, voidpf) { return 0; }

class ZipArchive {
public:
    explicit ZipArchive(std::string_view bytes) : stream_{bytes.data(), bytes.size(), 0} {
        zlib_filefunc64_def f{};
        f.zopen64_file = mem_open;
        f.zread_file = mem_read;
        f.zwrite_file = mem_write;
        f.ztell64_file = mem_tell;
        f.zseek64_file = mem_seek;
        f.zclose_file = mem_close;
        f.zerror_file = mem_error;
        f.opaque = &stream_;
        zip_ = unzOpen2_64("workbook", &f);
        if (zip_ == nullptr) {
            throw XlsxError(XlsxError::Kind::NotZip, "the file is not a valid zip container");
        }
    }
    ~ZipArchive() { unzClose(zip_); }
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool has(const std::string& name) { return unzLocateFile(zip_, name.c_str(), 2) == UNZ_OK; }

    // Streams the part's bytes through an XML reader given to `parse`; names compare without
    // case, as package part names do. The part is read to its end, so its checksum is checked.
    void parse(const std::string& name, const std::function<void(XmlStream&)>& parse_part) {
        if (unzLocateFile(zip_, name.c_str(), 2) != UNZ_OK) not_workbook("the part " + name + " is missing");
        if (unzOpenCurrentFile(zip_) != UNZ_OK) not_workbook("the part " + name + " cannot be opened");
        std::size_t total = 0;
        XmlStream xml([&](char* buffer, std::size_t capacity) -> std::size_t {
            const int n = unzReadCurrentFile(zip_, buffer, static_cast<unsigned>(std::min<std::size_t>(capacity, 1u << 30)));
            if (n < 0) throw XmlError("the compressed data is damaged");
            total += static_cast<std::size_t>(n);
            if (total > kMaxPartBytes) throw XmlError("the part is too large");
            return static_cast<std::size_t>(n);
        });
        try {
            parse_part(xml);
        } catch (const XmlError& e) {
            unzCloseCurrentFile(zip_);
            not_workbook("the part " + name + " is not well-formed XML (" + e.what() + ")");
        } catch (...) {
            unzCloseCurrentFile(zip_);
            throw;
        }
        if (unzCloseCurrentFile(zip_) != UNZ_OK) not_workbook("the part " + name + " fails its checksum");
    }

private:
    MemoryStream stream_;
    unzFile zip_ = nullptr;
};

// --- parts -----------------------------------------------------------------------------

// "_xHHHH_" stands for the character U+HHHH in spreadsheet strings.
std::string unescape_ooxml(std::string text) {
    if (text.find("_x") == std::string::npos) return text;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, "_x") == 0 && i + 7 <= text.size() && text[i + 6] == '_' &&
            std::all_of(text.begin() + static_cast<long>(i) + 2, text.begin() + static_cast<long>(i) + 6,
                        [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; })) {
            const char32_t cp = static_cast<char32_t>(std::stoul(text.substr(i + 2, 4), nullptr, 16));
            out += utf8::encode(cp >= 0xD800 && cp <= 0xDFFF ? char32_t{0xFFFD} : cp);
            i += 7;
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::string resolve(const std::string& base_dir, const std::string& target) {
    std::string path = !target.empty() && target[0] == '/' ? target.substr(1) : base_dir + target;
    // Fold "." and ".." segments.
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        const std::string seg = path.substr(start, slash - start);
        if (seg == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!seg.empty() && seg != ".") {
            parts.push_back(seg);
        }
        start = slash + 1;
    }
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
    return out;
}

std::string folder_of(const std::string& part) {
    const std::size_t slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// Relationship ID → (type, resolved target) of a part's relationships.
std::map<std::string, std::pair<std::string, std::string>> relationships(ZipArchive& zip, const std::string& part) {
    std::map<std::string, std::pair<std::string, std::string>> out;
    const std::string rels = folder_of(part) + "_rels/" + part.substr(folder_of(part).size()) + ".rels";
    if (!zip.has(rels)) return out;
    zip.parse(rels, [&](XmlStream& xml) {
        for (auto e = xml.next(); e != XmlStream::Event::Done; e = xml.next()) {
            if (e != XmlStream::Event::Start || xml.depth() != 2 || xml.name() != "Relationship") continue;
            const auto* id = xml.attribute("Id");
            const auto* type = xml.attribute("Type");
            const auto* target = xml.attribute("Target");
            if (id == nullptr || target == nullptr) continue;
            out[std::string(*id)] = {type != nullptr ? std::string(*type) : "", resolve(folder_of(part), std::string(*target))};
        }
    });
    return out;
}

bool ends_with(const std::string& s, const char* suffix) {
    const std::size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// "BC12" → column 55, row 12 (1-based). False when malformed.
bool parse_reference(std::string_view ref, std::size_t& row, std::size_t& column) {
    std::size_t col = 0, r = 0, i = 0;
    while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z') {
        col = col * 26 + static_cast<std::size_t>(ref[i] - 'A' + 1);
        if (col > kMaxColumns) return false;
        ++i;
    }
    if (i == 0) return false;
    const std::size_t digits = i;
    while (i < ref.size() && ref[i] >= '0' && ref[i] <= '9') {
        r = r * 10 + static_cast<std::size_t>(ref[i] - '0');
        if (r > kMaxRows) return false;
        ++i;
    }
    if (i == digits || i != ref.size() || r == 0) return false;
    row = r;
    column = col;
    return true;
}

std::size_t parse_index(std::string_view text, std::size_t first, std::size_t limit, const char* what) {
    std::size_t value = 0;
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || p != end || value < first || value > limit) {
        not_workbook(std::string("bad ") + what + " number " + std::string(text.substr(0, 32)));
    }
    return value;
}

// Which cell styles show numbers as dates or durations.
struct DateStyles {
    std::vector<char> kind;  // per style index: 0 none, 'd' date, 't' duration
    bool date1904 = false;

    char of(std::string_view style) const {
        std::size_t i = 0;
        const auto [p, ec] = std::from_chars(style.data(), style.data() + style.size(), i);
        return ec == std::errc() && i < kind.size() ? kind[i] : 0;
    }
};

unsigned number_attribute(const std::string_view* text) {
    unsigned value = 0;
    if (text != nullptr) std::from_chars(text->data(), text->data() + text->size(), value);
    return value;
}

DateStyles read_date_styles(ZipArchive& zip, const std::string& part) {
    DateStyles out;
    std::map<unsigned, std::string> custom;
    std::vector<unsigned> formats;  // number format of each cell style
    zip.parse(part, [&](XmlStream& xml) {
        // The first numFmts and cellXfs lists count; "section" is the list being read.
        std::string_view section;
        bool formats_done = false, styles_done = false;
        for (auto e = xml.next(); e != XmlStream::Event::Done; e = xml.next()) {
            if (e == XmlStream::Event::Start && xml.depth() == 2) {
                section = xml.name() == "numFmts" && !formats_done   ? "numFmts"
                          : xml.name() == "cellXfs" && !styles_done ? "cellXfs"
                                                                     : "";
            } else if (e == XmlStream::Event::End && xml.depth() == 1) {
                formats_done |= section == "numFmts";
                styles_done |= section == "cellXfs";
                section = "";
            } else if (e == XmlStream::Event::Start && xml.depth() == 3) {
                if (section == "numFmts") {
                    const auto* id = xml.attribute("numFmtId");
                    const auto* code = xml.attribute("formatCode");
                    if (id != nullptr && code != nullptr) custom[number_attribute(id)] = std::string(*code);
                } else if (section == "cellXfs" && xml.name() == "xf") {
                    formats.push_back(number_attribute(xml.attribute("numFmtId")));
                }
            }
        }
    });
    for (const unsigned id : formats) {
        const auto it = custom.find(id);
        const std::string code = it != custom.end() ? it->second : std::string(builtin_date_format(id));
        char kind = 0;
        if (is_date_format(code)) kind = is_duration_format(code) ? 't' : 'd';
        out.kind.push_back(kind);
    }
    return out;
}

// The shared strings: each item's plain text, or its runs joined (phonetic runs left out).
std::vector<std::string> read_shared_strings(ZipArchive& zip, const std::string& part) {
    std::vector<std::string> shared;
    zip.parse(part, [&](XmlStream& xml) {
        // <sst><si><t>text</t></si> or <si><r><t>run</t></r>...</si>
        std::string item;
        bool in_item = false, in_run = false, in_text = false;
        for (auto e = xml.next(); e != XmlStream::Event::Done; e = xml.next()) {
            const std::size_t d = xml.depth();
            if (e == XmlStream::Event::Start) {
                if (d == 2) {
                    in_item = xml.name() == "si";
                    item.clear();
                } else if (in_item && d == 3) {
                    in_text = xml.name() == "t";
                    in_run = xml.name() == "r";
                } else if (in_run && d == 4) {
                    in_text = xml.name() == "t";
                }
            } else if (e == XmlStream::Event::Text) {
                if (in_text && (d == 3 || (in_run && d == 4))) item += xml.text();
            } else {
                in_text = false;
                if (d == 2) in_run = false;
                if (d == 1 && in_item) {
                    shared.push_back(unescape_ooxml(std::move(item)));
                    item = std::string();
                    in_item = false;
                }
            }
        }
    });
    return shared;
}

// Reads the cells of one worksheet part, one cell at a time as the XML streams by.
class SheetReader {
public:
    SheetReader(const std::vector<std::string>& shared, const DateStyles& dates, Sheet& sheet)
        : shared_(shared), dates_(dates), sheet_(sheet) {}

    void read(XmlStream& xml) {
        // Depths: worksheet 1, sheetData 2, row 3, c 4, v/f/is 5, is>t or is>r 6, is>r>t 7.
        for (auto e = xml.next(); e != XmlStream::Event::Done; e = xml.next()) {
            const std::size_t d = xml.depth();
            if (e == XmlStream::Event::Start) {
                start(xml, d);
            } else if (e == XmlStream::Event::Text) {
                if (target_ != nullptr && d == target_depth_) *target_ += xml.text();
            } else {
                if (target_ != nullptr && d < target_depth_) target_ = nullptr;
                if (d == 1 && in_data_) {
                    in_data_ = false;
                    data_done_ = true;
                } else if (d == 2) {
                    in_row_ = false;
                } else if (d == 3 && in_cell_) {
                    finish_cell();
                }
            }
        }
    }

private:
    enum class Type { Number, Shared, Boolean, Error, InlineString, Date, Other };  // Other: "str" and unknown

    void start(XmlStream& xml, std::size_t d) {
        const std::string_view name = xml.name();
        if (d == 2) {
            in_data_ = !data_done_ && name == "sheetData";
        } else if (!in_data_) {
        } else if (d == 3) {
            in_row_ = name == "row";
            if (!in_row_) return;
            const auto* r = xml.attribute("r");
            row_ = r != nullptr ? parse_index(*r, 1, kMaxRows, "row") : row_ + 1;
            if (row_ > kMaxRows) not_workbook("too many rows");
            column_ = 0;
        } else if (d == 4) {
            in_cell_ = in_row_ && name == "c";
            if (in_cell_) start_cell(xml);
        } else if (!in_cell_) {
        } else if (d == 5) {
            in_inline_ = false;
            if (name == "v" && !has_value_) {
                has_value_ = true;
                collect(&value_, 5);
            } else if (name == "f" && !has_formula_) {
                has_formula_ = true;
                collect(&formula_, 5);
            } else if (name == "is" && !has_inline_) {
                has_inline_ = in_inline_ = true;
            }
        } else if (in_inline_ && d == 6) {
            in_run_ = name == "r";
            if (name == "t") collect(&inline_, 6);
        } else if (in_inline_ && in_run_ && d == 7 && name == "t") {
            collect(&inline_, 7);
        }
    }

    void collect(std::string* target, std::size_t depth) {
        target_ = target;
        target_depth_ = depth;
    }

    void start_cell(XmlStream& xml) {
        row_no_ = row_;
        col_no_ = column_ + 1;
        if (const auto* ref = xml.attribute("r")) {
            if (!parse_reference(*ref, row_no_, col_no_)) {
                not_workbook("bad cell reference " + std::string(ref->substr(0, 32)));
            }
        }
        if (col_no_ > kMaxColumns) not_workbook("too many columns");
        column_ = col_no_;
        const auto* t = xml.attribute("t");
        const std::string_view type = t != nullptr ? *t : "n";
        type_ = type == "n"           ? Type::Number
                : type == "s"         ? Type::Shared
                : type == "b"         ? Type::Boolean
                : type == "e"         ? Type::Error
                : type == "inlineStr" ? Type::InlineString
                : type == "d"         ? Type::Date
                                      : Type::Other;
        const auto* s = xml.attribute("s");
        style_ = s != nullptr ? dates_.of(*s) : 0;
        value_.clear();
        formula_.clear();
        inline_.clear();
        has_value_ = has_formula_ = has_inline_ = in_inline_ = in_run_ = false;
    }

    // A formula cell reads as the value it shows (its cached value); its formula text only
    // when the file caches no value: no value, or an empty one that is not a text result
    // (writers that do not calculate leave an empty value).
    void finish_cell() {
        in_cell_ = false;
        Cell cell;
        if (has_formula_ && (!has_value_ || (value_.empty() && type_ != Type::Other))) {
            cell.text = "=" + formula_;
            cell.kind = CellKind::Formula;
        } else if (type_ == Type::InlineString) {
            cell.text = unescape_ooxml(std::move(inline_));
        } else if (value_.empty()) {
            // an empty cell
        } else if (type_ == Type::Shared) {
            if (shared_.empty()) not_workbook("a shared string is missing");
            cell.text = shared_[parse_index(value_, 0, shared_.size() - 1, "shared string")];
        } else if (type_ == Type::Boolean) {
            cell.text = value_ == "0" ? "False" : "True";
            cell.kind = CellKind::Boolean;
        } else if (type_ == Type::Number) {
            number_cell(cell);
        } else if (type_ == Type::Error) {
            cell.text = value_;
            cell.kind = CellKind::Error;
        } else if (type_ == Type::Date) {
            if (auto text = iso_date_text(value_)) {
                cell.text = std::move(*text);
                cell.kind = CellKind::Date;
            } else {
                cell.text = value_;
            }
        } else {  // "str" (a formula's text result) and anything else
            cell.text = unescape_ooxml(value_);
        }

        auto& rows = sheet_.rows;
        if (rows.size() < row_no_) {
            const std::size_t width = rows.empty() ? 0 : rows.back().size();
            rows.resize(row_no_);
            rows.back().reserve(width);  // rows tend to be as wide as the one before
        }
        Row& target = rows[row_no_ - 1];
        if (target.size() < col_no_) target.resize(col_no_);
        target[col_no_ - 1] = std::move(cell);
    }

    void number_cell(Cell& cell) const {
        cell.text = natural_number_text(value_);
        cell.kind = CellKind::Number;
        if (style_ == 0) return;
        double serial = 0;
        const char* end = value_.data() + value_.size();
        const auto parsed = std::from_chars(value_.data(), end, serial);
        const auto text = parsed.ec == std::errc() && parsed.ptr == end
                              ? serial_date_text(serial, dates_.date1904, style_ == 't')
                              : std::nullopt;
        cell.text = text ? *text : "#VALUE!";
        cell.kind = text ? CellKind::Date : CellKind::Error;
    }

    const std::vector<std::string>& shared_;
    const DateStyles& dates_;
    Sheet& sheet_;

    bool in_data_ = false, data_done_ = false, in_row_ = false, in_cell_ = false;
    std::size_t row_ = 0, column_ = 0;  // the last row and column seen
    std::size_t row_no_ = 0, col_no_ = 0;  // the cell being read
    Type type_ = Type::Number;
    char style_ = 0;
    std::string value_, formula_, inline_;
    bool has_value_ = false, has_formula_ = false, has_inline_ = false, in_inline_ = false, in_run_ = false;
    std::string* target_ = nullptr;  // where text at target_depth_ goes
    std::size_t target_depth_ = 0;
};

struct SheetEntry {
    std::string name;
    std::string relationship;
};

// What workbook.xml says: the 1904 date system, the active tab and the sheets in order.
struct WorkbookPart {
    bool date1904 = false;
    std::size_t active = 0;
    std::vector<SheetEntry> sheets;
};

WorkbookPart read_workbook_part(ZipArchive& zip, const std::string& part) {
    WorkbookPart out;
    zip.parse(part, [&](XmlStream& xml) {
        std::string_view section;
        bool view_seen = false, sheets_done = false;
        for (auto e = xml.next(); e != XmlStream::Event::Done; e = xml.next()) {
            const std::size_t d = xml.depth();
            if (e == XmlStream::Event::End && d == 1) {
                sheets_done |= section == "sheets";
                section = "";
            }
            if (e != XmlStream::Event::Start) continue;
            if (d == 2) {
                section = xml.name() == "sheets" && !sheets_done ? "sheets" : xml.name() == "bookViews" ? "bookViews" : "";
                if (xml.name() == "workbookPr") {
                    const auto* v = xml.attribute("date1904");
                    out.date1904 = v != nullptr && (*v == "1" || *v == "true");
                }
            } else if (d == 3 && section == "bookViews" && xml.name() == "workbookView" && !view_seen) {
                view_seen = true;
                out.active = number_attribute(xml.attribute("activeTab"));
            } else if (d == 3 && section == "sheets" && xml.name() == "sheet") {
                const auto* name = xml.attribute("name");
                const auto* rid = xml.attribute("id");
                if (rid == nullptr) not_workbook("a sheet has no part");
                out.sheets.push_back({name != nullptr ? std::string(*name) : "", std::string(*rid)});
            }
        }
    });
    return out;
}

}  // namespace

std::string natural_number_text(std::string_view stored) {
    const bool is_float = stored.find_first_of(".eE") != std::string_view::npos;
    if (!is_float) {
        std::size_t i = 0;
        bool negative = false;
        if (i < stored.size() && (stored[i] == '+' || stored[i] == '-')) negative = stored[i++] == '-';
        const std::size_t digits = i;
        while (i < stored.size() && stored[i] >= '0' && stored[i] <= '9') ++i;
        if (i != stored.size() || i == digits) return std::string(stored);
        std::size_t first = digits;
        while (first + 1 < stored.size() && stored[first] == '0') ++first;
        std::string out(stored.substr(first));
        if (negative && out != "0") out.insert(out.begin(), '-');
        return out;
    }
    double d = 0;
    const auto [p, ec] = std::from_chars(stored.data(), stored.data() + stored.size(), d);
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves d unset: overflow reads as infinity, underflow as zero, as strtod has it.
        const bool tiny = stored.find("e-") != std::string_view::npos || stored.find("E-") != std::string_view::npos;
        const bool negative = !stored.empty() && stored[0] == '-';
        d = tiny ? (negative ? -0.0 : 0.0) : (negative ? -HUGE_VAL : HUGE_VAL);
    } else if (ec != std::errc() || p != stored.data() + stored.size()) {
        return std::string(stored);
    }
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
    if (d == 0) return std::signbit(d) ? "-0.0" : "0.0";
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    const std::string sci(buf, r.ptr);
    const std::size_t e = sci.find('e');
    std::string mantissa = sci.substr(0, e);
    const int exponent = std::stoi(sci.substr(e + 1));
    const bool negative = mantissa[0] == '-';
    if (negative) mantissa.erase(0, 1);
    std::string digits;
    for (char c : mantissa) {
        if (c != '.') digits += c;
    }
    const int decpt = exponent + 1;
    const int n = static_cast<int>(digits.size());
    std::string out;
    if (decpt > -4 && decpt <= 16) {
        if (decpt <= 0) {
            out = "0." + std::string(static_cast<std::size_t>(-decpt), '0') + digits;
        } else if (decpt >= n) {
            out = digits + std::string(static_cast<std::size_t>(decpt - n), '0') + ".0";
        } else {
            out = digits.substr(0, static_cast<std::size_t>(decpt)) + "." + digits.substr(static_cast<std::size_t>(decpt));
        }
    } else {
        out = digits.substr(0, 1);
        if (n > 1) out += "." + digits.substr(1);
        const int x = decpt - 1;
        const std::string mag = std::to_string(x < 0 ? -x : x);
        out += std::string("e") + (x < 0 ? "-" : "+") + (mag.size() < 2 ? "0" : "") + mag;
    }
    return negative ? "-" + out : out;
}

Workbook parse_xlsx(std::string_view bytes) {
    ZipArchive zip(bytes);

    std::string workbook_part = "xl/workbook.xml";
    for (const auto& [id, rel] : relationships(zip, "")) {
        if (ends_with(rel.first, "/officeDocument")) workbook_part = rel.second;
    }
    if (!zip.has(workbook_part)) not_workbook("it holds no workbook part");
    const WorkbookPart book = read_workbook_part(zip, workbook_part);
    const auto rels = relationships(zip, workbook_part);

    std::string shared_part;
    for (const auto& [id, rel] : rels) {
        if (ends_with(rel.first, "/sharedStrings")) shared_part = rel.second;
    }
    if (shared_part.empty() && zip.has(folder_of(workbook_part) + "sharedStrings.xml")) {
        shared_part = folder_of(workbook_part) + "sharedStrings.xml";
    }
    std::vector<std::string> shared;
    if (!shared_part.empty() && zip.has(shared_part)) shared = read_shared_strings(zip, shared_part);

    DateStyles dates;
    for (const auto& [id, rel] : rels) {
        if (ends_with(rel.first, "/styles") && zip.has(rel.second)) dates = read_date_styles(zip, rel.second);
    }
    dates.date1904 = book.date1904;

    Workbook out;
    out.active = book.active;
    for (const SheetEntry& entry : book.sheets) {
        const auto rel = rels.find(entry.relationship);
        if (rel == rels.end()) not_workbook("a sheet has no part");
        if (!ends_with(rel->second.first, "/worksheet")) continue;  // chart sheets and the like hold no cells
        Sheet sheet;
        sheet.name = entry.name;
        SheetReader reader(shared, dates, sheet);
        zip.parse(rel->second.second, [&](XmlStream& xml) { reader.read(xml); });
        out.sheets.push_back(std::move(sheet));
    }
    if (out.sheets.empty()) not_workbook("it holds no worksheet");
    if (out.active >= out.sheets.size()) out.active = 0;
    return out;
}

Workbook read_xlsx(const std::string& path) {
    std::string bytes;
    try {
        bytes = read_file(path);
    } catch (const FileError& e) {
        throw XlsxError(XlsxError::Kind::Io, e.what(), e.permission_denied());
    }
    return parse_xlsx(bytes);
}

}  // namespace korvane::formats
