// Reading .xlsx: a zip container (minizip over the bytes in memory) holding XML parts.

#include <unzip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <pugixml.hpp>

#include "utils/core/utf8.h"
#include "utils/formats/file_io.h"
#include "utils/formats/xlsx.h"
#include "utils/formats/xlsx_dates.h"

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

    // The part's bytes; names compare without case, as package part names do.
    std::string read(const std::string& name) {
        if (unzLocateFile(zip_, name.c_str(), 2) != UNZ_OK) not_workbook("the part " + name + " is missing");
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
            not_workbook("the part " + name + " cannot be read");
        }
        if (unzOpenCurrentFile(zip_) != UNZ_OK) not_workbook("the part " + name + " cannot be opened");
        std::string out;
        // One allocation of the stated size (bounded: the header may lie) instead of many regrowths.
        out.reserve(static_cast<std::size_t>(std::min<ZPOS64_T>(info.uncompressed_size, 64u << 20)) + 1);
        char buffer[65536];
        for (;;) {
            const int n = unzReadCurrentFile(zip_, buffer, sizeof buffer);
            if (n < 0) {
                unzCloseCurrentFile(zip_);
                not_workbook("the part " + name + " is damaged");
            }
            if (n == 0) break;
            out.append(buffer, static_cast<std::size_t>(n));
            if (out.size() > kMaxPartBytes) {
                unzCloseCurrentFile(zip_);
                not_workbook("the part " + name + " is too large");
            }
        }
        if (unzCloseCurrentFile(zip_) != UNZ_OK) not_workbook("the part " + name + " fails its checksum");
        return out;
    }

private:
    MemoryStream stream_;
    unzFile zip_ = nullptr;
};

// --- XML helpers ------------------------------------------------------------------------

const char* local_name(const pugi::xml_node& n) {
    const char* name = n.name();
    const char* colon = std::strrchr(name, ':');
    return colon != nullptr ? colon + 1 : name;
}

bool is(const pugi::xml_node& n, const char* name) { return std::strcmp(local_name(n), name) == 0; }

pugi::xml_node child(const pugi::xml_node& n, const char* name) {
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && is(c, name)) return c;
    }
    return {};
}

const char* attribute(const pugi::xml_node& n, const char* name) {
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        const char* an = a.name();
        const char* colon = std::strrchr(an, ':');
        if (std::strcmp(colon != nullptr ? colon + 1 : an, name) == 0) return a.value();
    }
    return nullptr;
}

void parse_xml(pugi::xml_document& doc, std::string& bytes, const std::string& part) {
    const auto result = doc.load_buffer_inplace(bytes.data(), bytes.size(),
                                                pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_embed_pcdata,
                                                pugi::encoding_utf8);
    if (!result) not_workbook("the part " + part + " is not well-formed XML (" + result.description() + ")");
}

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

// The text of a shared or inline string: its plain text, or its runs joined (phonetic runs left out).
std::string string_item_text(const pugi::xml_node& item) {
    std::string out;
    for (pugi::xml_node c = item.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        if (is(c, "t")) {
            out += c.child_value();
        } else if (is(c, "r")) {
            if (pugi::xml_node t = child(c, "t")) out += t.child_value();
        }
    }
    return unescape_ooxml(std::move(out));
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
    std::string bytes = zip.read(rels);
    pugi::xml_document doc;
    parse_xml(doc, bytes, rels);
    for (pugi::xml_node r = doc.document_element().first_child(); r; r = r.next_sibling()) {
        if (r.type() != pugi::node_element || !is(r, "Relationship")) continue;
        const char* id = attribute(r, "Id");
        const char* type = attribute(r, "Type");
        const char* target = attribute(r, "Target");
        if (id == nullptr || target == nullptr) continue;
        out[id] = {type != nullptr ? type : "", resolve(folder_of(part), target)};
    }
    return out;
}

bool ends_with(const std::string& s, const char* suffix) {
    const std::size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// "BC12" → column 55, row 12 (1-based). False when malformed.
bool parse_reference(const char* ref, std::size_t& row, std::size_t& column) {
    std::size_t col = 0, r = 0, i = 0;
    while (ref[i] >= 'A' && ref[i] <= 'Z') {
        col = col * 26 + static_cast<std::size_t>(ref[i] - 'A' + 1);
        if (col > kMaxColumns) return false;
        ++i;
    }
    if (i == 0) return false;
    const std::size_t digits = i;
    while (ref[i] >= '0' && ref[i] <= '9') {
        r = r * 10 + static_cast<std::size_t>(ref[i] - '0');
        if (r > kMaxRows) return false;
        ++i;
    }
    if (i == digits || ref[i] != '\0' || r == 0) return false;
    row = r;
    column = col;
    return true;
}

std::size_t parse_index(const char* text, std::size_t first, std::size_t limit, const char* what) {
    std::size_t value = 0;
    const char* end = text + std::strlen(text);
    const auto [p, ec] = std::from_chars(text, end, value);
    if (ec != std::errc() || p != end || value < first || value > limit) {
        not_workbook(std::string("bad ") + what + " number " + text);
    }
    return value;
}

// Which cell styles show numbers as dates or durations.
struct DateStyles {
    std::vector<char> kind;  // per style index: 0 none, 'd' date, 't' duration
    bool date1904 = false;

    char of(const char* style) const {
        if (style == nullptr) return 0;
        const std::size_t i = std::strtoul(style, nullptr, 10);
        return i < kind.size() ? kind[i] : 0;
    }
};

DateStyles read_date_styles(ZipArchive& zip, const std::string& part) {
    DateStyles out;
    std::string bytes = zip.read(part);
    pugi::xml_document doc;
    parse_xml(doc, bytes, part);
    std::map<unsigned, std::string> custom;
    for (pugi::xml_node f = child(child(doc.document_element(), "numFmts"), "numFmt"); f; f = f.next_sibling()) {
        const char* id = attribute(f, "numFmtId");
        const char* code = attribute(f, "formatCode");
        if (id != nullptr && code != nullptr) custom[static_cast<unsigned>(std::strtoul(id, nullptr, 10))] = code;
    }
    for (pugi::xml_node xf = child(child(doc.document_element(), "cellXfs"), "xf"); xf; xf = xf.next_sibling()) {
        if (xf.type() != pugi::node_element || !is(xf, "xf")) continue;
        const char* id_text = attribute(xf, "numFmtId");
        const auto id = static_cast<unsigned>(id_text != nullptr ? std::strtoul(id_text, nullptr, 10) : 0);
        const auto it = custom.find(id);
        const std::string code = it != custom.end() ? it->second : std::string(builtin_date_format(id));
        char kind = 0;
        if (is_date_format(code)) kind = is_duration_format(code) ? 't' : 'd';
        out.kind.push_back(kind);
    }
    return out;
}

void read_sheet(pugi::xml_document& doc, const std::vector<std::string>& shared, const DateStyles& dates,
                Sheet& sheet) {
    pugi::xml_node data = child(doc.document_element(), "sheetData");
    std::size_t row_counter = 0;
    for (pugi::xml_node row = data.first_child(); row; row = row.next_sibling()) {
        if (row.type() != pugi::node_element || !is(row, "row")) continue;
        const char* r = attribute(row, "r");
        row_counter = r != nullptr ? parse_index(r, 1, kMaxRows, "row") : row_counter + 1;
        if (row_counter > kMaxRows) not_workbook("too many rows");
        std::size_t column_counter = 0;
        for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element || !is(c, "c")) continue;
            std::size_t row_no = row_counter, col_no = column_counter + 1;
            if (const char* ref = attribute(c, "r")) {
                if (!parse_reference(ref, row_no, col_no)) not_workbook(std::string("bad cell reference ") + ref);
            }
            if (col_no > kMaxColumns) not_workbook("too many columns");
            column_counter = col_no;

            Cell cell;
            const char* t = attribute(c, "t");
            const std::string type = t != nullptr ? t : "n";
            pugi::xml_node v = child(c, "v");
            pugi::xml_node f = child(c, "f");
            const char* value = v ? v.child_value() : "";
            if (f && (f.child_value()[0] != '\0' || !v)) {
                cell.text = std::string("=") + f.child_value();
                cell.kind = CellKind::Formula;
            } else if (type == "inlineStr") {
                if (pugi::xml_node is_node = child(c, "is")) cell.text = string_item_text(is_node);
            } else if (*value == '\0') {
                // an empty cell
            } else if (type == "s") {
                if (shared.empty()) not_workbook("a shared string is missing");
                cell.text = shared[parse_index(value, 0, shared.size() - 1, "shared string")];
            } else if (type == "b") {
                cell.text = std::strcmp(value, "0") == 0 ? "False" : "True";
                cell.kind = CellKind::Boolean;
            } else if (type == "n") {
                cell.text = natural_number_text(value);
                cell.kind = CellKind::Number;
                if (const char style = dates.of(attribute(c, "s"))) {
                    double serial = 0;
                    const char* end = value + std::strlen(value);
                    const auto parsed = std::from_chars(value, end, serial);
                    const auto text = parsed.ec == std::errc() && parsed.ptr == end
                                          ? serial_date_text(serial, dates.date1904, style == 't')
                                          : std::nullopt;
                    cell.text = text ? *text : "#VALUE!";
                    cell.kind = text ? CellKind::Date : CellKind::Error;
                }
            } else if (type == "e") {
                cell.text = value;
                cell.kind = CellKind::Error;
            } else {  // "str" (a formula's text result), "d" (an ISO date) and anything else
                cell.text = unescape_ooxml(value);
            }

            if (sheet.rows.size() < row_no) sheet.rows.resize(row_no);
            Row& target = sheet.rows[row_no - 1];
            if (target.size() < col_no) target.resize(col_no);
            target[col_no - 1] = std::move(cell);
        }
    }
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
    std::string workbook_xml = zip.read(workbook_part);
    pugi::xml_document wb;
    parse_xml(wb, workbook_xml, workbook_part);
    const auto rels = relationships(zip, workbook_part);

    std::vector<std::string> shared;
    std::string shared_part;
    for (const auto& [id, rel] : rels) {
        if (ends_with(rel.first, "/sharedStrings")) shared_part = rel.second;
    }
    if (shared_part.empty() && zip.has(folder_of(workbook_part) + "sharedStrings.xml")) {
        shared_part = folder_of(workbook_part) + "sharedStrings.xml";
    }
    if (!shared_part.empty() && zip.has(shared_part)) {
        std::string bytes_ss = zip.read(shared_part);
        pugi::xml_document ss;
        parse_xml(ss, bytes_ss, shared_part);
        for (pugi::xml_node si = ss.document_element().first_child(); si; si = si.next_sibling()) {
            if (si.type() == pugi::node_element && is(si, "si")) shared.push_back(string_item_text(si));
        }
    }

    DateStyles dates;
    for (const auto& [id, rel] : rels) {
        if (ends_with(rel.first, "/styles") && zip.has(rel.second)) dates = read_date_styles(zip, rel.second);
    }
    Workbook out;
    const pugi::xml_node root = wb.document_element();
    if (pugi::xml_node pr = child(root, "workbookPr")) {
        const char* d = attribute(pr, "date1904");
        dates.date1904 = d != nullptr && (std::strcmp(d, "1") == 0 || std::strcmp(d, "true") == 0);
    }
    if (pugi::xml_node views = child(root, "bookViews")) {
        if (pugi::xml_node view = child(views, "workbookView")) {
            if (const char* tab = attribute(view, "activeTab")) out.active = std::strtoul(tab, nullptr, 10);
        }
    }
    for (pugi::xml_node s = child(root, "sheets").first_child(); s; s = s.next_sibling()) {
        if (s.type() != pugi::node_element || !is(s, "sheet")) continue;
        const char* name = attribute(s, "name");
        const char* rid = attribute(s, "id");
        const auto rel = rid != nullptr ? rels.find(rid) : rels.end();
        if (rel == rels.end()) not_workbook("a sheet has no part");
        if (!ends_with(rel->second.first, "/worksheet")) continue;  // chart sheets and the like hold no cells
        Sheet sheet;
        sheet.name = name != nullptr ? name : "";
        std::string sheet_xml = zip.read(rel->second.second);
        pugi::xml_document sd;
        parse_xml(sd, sheet_xml, rel->second.second);
        read_sheet(sd, shared, dates, sheet);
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
