#include "utils/formats/ini.h"


#include "utils/core/utf8.h"
#include "utils/formats/file_io.h"
#include "utils/formats/text_rules.h"

namespace korvane::formats {

namespace {

constexpr int kMaxInterpolationDepth = 10;

std::string where(int line) {
    return line > 0 ? "第 " + std::to_string(line) + " 行：" : std::string();
}

std::string fold_key(std::string_view key) {
    return utf8::encode(fold_case(utf8::decode(key)));
}

// One physical line of the file, decoded, without its line break.
struct Line {
    std::u32string text;
    int number;
};

std::vector<Line> split_lines(const std::u32string& text) {
    std::vector<Line> lines;
    std::size_t start = 0;
    int number = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == U'\n' || text[i] == U'\r') {
            lines.push_back({text.substr(start, i - start), number++});
            if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
            start = i + 1;
        }
    }
    if (start < text.size()) lines.push_back({text.substr(start), number});
    return lines;
}

void require_utf8(std::string_view text) {
    if (const int line = first_invalid_utf8_line(text)) {
        throw IniError(where(line) + "文件不是有效的 UTF-8 文本");
    }
}

// "%(" name ")s" at s[pos]: the name, and the position after the reference.
bool match_reference(std::string_view s, std::size_t pos, std::string& name, std::size_t& end) {
    if (s.compare(pos, 2, "%(") != 0) return false;
    const std::size_t close = s.find(')', pos + 2);
    if (close == std::string_view::npos || close == pos + 2) return false;
    if (close + 1 >= s.size() || s[close + 1] != 's') return false;
    name = std::string(s.substr(pos + 2, close - pos - 2));
    end = close + 2;
    return true;
}

}  // namespace

// --- IniSection -------------------------------------------------------------------------

const IniEntry* IniSection::find(std::string_view key) const {
    const std::string folded = fold_key(key);
    for (const auto& e : entries_) {
        if (fold_key(e.key) == folded) return &e;
    }
    return nullptr;
}

void IniSection::set(const std::string& key, const std::string& value) {
    const std::string folded = fold_key(key);
    for (auto& e : entries_) {
        if (fold_key(e.key) == folded) {
            e.value = value;
            return;
        }
    }
    entries_.push_back({key, value, 0});
}

// --- IniDocument ------------------------------------------------------------------------

const IniSection* IniDocument::section(std::string_view name) const {
    for (const auto& s : sections_) {
        if (s.name() == name) return &s;
    }
    return nullptr;
}

IniSection* IniDocument::section(std::string_view name) {
    for (auto& s : sections_) {
        if (s.name() == name) return &s;
    }
    return nullptr;
}

IniSection& IniDocument::add_section(const std::string& name) {
    if (name == "DEFAULT" || section(name) != nullptr) {
        throw IniError("[" + name + "] 部分已经存在");
    }
    sections_.emplace_back(name);
    return sections_.back();
}

namespace {

struct Interpolator {
    const IniSection* own;       // null when reading DEFAULT itself
    const IniSection& defaults;
    std::string_view section_name;
    std::string_view key;
    int line;

    const IniEntry* lookup(std::string_view name) const {
        if (own != nullptr) {
            if (const IniEntry* e = own->find(name)) return e;
        }
        return defaults.find(name);
    }

    [[noreturn]] void fail(const std::string& what) const {
        throw IniError(where(line) + "[" + std::string(section_name) + "] " + std::string(key) + "：" + what);
    }

    void expand(std::string_view rest, std::string& out, int depth) const {
        if (depth > kMaxInterpolationDepth) fail("引用嵌套超过 10 层");
        while (!rest.empty()) {
            const std::size_t p = rest.find('%');
            if (p == std::string_view::npos) {
                out.append(rest);
                return;
            }
            out.append(rest.substr(0, p));
            rest = rest.substr(p);
            if (rest.size() >= 2 && rest[1] == '%') {
                out.push_back('%');
                rest = rest.substr(2);
            } else if (rest.size() >= 2 && rest[1] == '(') {
                std::string name;
                std::size_t end = 0;
                if (!match_reference(rest, 0, name, end)) {
                    fail("引用写法不对：\"" + std::string(rest) + "\"（引用的写法是 %(名称)s）");
                }
                rest = rest.substr(end);
                const IniEntry* target = lookup(name);
                if (target == nullptr) fail("引用 %(" + name + ")s 指向不存在的键");
                if (target->value.find('%') != std::string::npos) {
                    expand(target->value, out, depth + 1);
                } else {
                    out.append(target->value);
                }
            } else {
                fail("单独的 '%'：\"" + std::string(rest) + "\"（百分号要写成 %%）");
            }
        }
    }
};

}  // namespace

std::optional<std::string> IniDocument::get(std::string_view section_name, std::string_view key) const {
    const IniSection* own = nullptr;
    if (section_name != "DEFAULT") {
        own = section(section_name);
        if (own == nullptr) return std::nullopt;
    }
    const IniEntry* entry = own != nullptr ? own->find(key) : nullptr;
    if (entry == nullptr) entry = defaults_.find(key);
    if (entry == nullptr) return std::nullopt;
    Interpolator in{own, defaults_, section_name, entry->key, entry->line};
    std::string out;
    in.expand(entry->value, out, 1);
    return out;
}

namespace {
int line_of(const IniDocument& doc, std::string_view section_name, std::string_view key) {
    const IniSection* s = doc.section(section_name);
    const IniEntry* e = s != nullptr ? s->find(key) : nullptr;
    if (e == nullptr) e = doc.defaults().find(key);
    return e != nullptr ? e->line : 0;
}
}  // namespace

bool IniDocument::get_bool(std::string_view section_name, std::string_view key) const {
    const auto v = get(section_name, key);
    if (!v) throw IniError("[" + std::string(section_name) + "] 缺少键 " + std::string(key));
    try {
        return ini_boolean(*v);
    } catch (const IniError& e) {
        throw IniError(where(line_of(*this, section_name, key)) + "[" + std::string(section_name) + "] " +
                       std::string(key) + "：" + e.what());
    }
}

std::int64_t IniDocument::get_int(std::string_view section_name, std::string_view key) const {
    const auto v = get(section_name, key);
    if (!v) throw IniError("[" + std::string(section_name) + "] 缺少键 " + std::string(key));
    try {
        return ini_integer(*v);
    } catch (const IniError& e) {
        throw IniError(where(line_of(*this, section_name, key)) + "[" + std::string(section_name) + "] " +
                       std::string(key) + "：" + e.what());
    }
}

std::vector<std::string> IniDocument::keys(std::string_view section_name) const {
    std::vector<std::string> out;
    const IniSection* own = section_name == "DEFAULT" ? nullptr : section(section_name);
    if (own == nullptr && section_name != "DEFAULT") return out;
    if (own != nullptr) {
        for (const auto& e : own->entries()) out.push_back(fold_key(e.key));
    }
    for (const auto& e : defaults_.entries()) {
        if (own == nullptr || own->find(e.key) == nullptr) out.push_back(fold_key(e.key));
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> IniDocument::items(std::string_view section_name) const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& key : keys(section_name)) out.emplace_back(key, *get(section_name, key));
    return out;
}

// --- reading ----------------------------------------------------------------------------

IniDocument parse_ini(std::string_view text) {
    require_utf8(text);
    IniDocument doc;
    const std::vector<Line> lines = split_lines(utf8::decode(text));

    IniSection* current = nullptr;          // null before the first header
    std::string current_name;
    std::vector<std::u32string> parts;      // lines of the value being read
    bool has_key = false;                   // a key line opened `parts`
    std::string pending_key;
    int pending_line = 0;
    std::size_t indent_level = 0;
    std::vector<std::string> keys_seen;     // folded keys of the current section (DEFAULT counted apart)
    std::vector<std::string> default_keys_seen;

    auto finish_value = [&]() {
        if (!has_key) return;
        std::u32string joined;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (i > 0) joined.push_back(U'\n');
            joined += parts[i];
        }
        current->append({pending_key, utf8::encode(rstrip_space(joined)), pending_line});
        parts.clear();
        has_key = false;
    };

    for (const Line& line : lines) {
        const std::u32string stripped = strip_space(line.text);
        const bool comment = !stripped.empty() && (stripped[0] == U'#' || stripped[0] == U';');
        if (stripped.empty() || comment) {
            // An empty line inside a value belongs to it (trailing ones are dropped at the end).
            if (!comment && has_key) parts.emplace_back();
            continue;
        }
        const std::size_t indent = leading_space_count(line.text);
        if (current != nullptr && has_key && indent > indent_level) {
            parts.push_back(stripped);
            continue;
        }
        indent_level = indent;

        // A section header: "[" name "]", the name running to the last "]".
        if (stripped[0] == U'[') {
            const std::size_t close = stripped.rfind(U']');
            if (close != std::u32string::npos && close >= 2) {
                finish_value();
                const std::string name = utf8::encode(stripped.substr(1, close - 1));
                if (name == "DEFAULT") {
                    current = &doc.defaults();
                } else {
                    if (doc.section(name) != nullptr) {
                        throw IniError(where(line.number) + "[" + name + "] 部分出现了两次");
                    }
                    doc.add_section(name);
                    current = doc.section(name);
                    keys_seen.clear();
                }
                current_name = name;
                continue;
            }
        }
        if (current == nullptr) {
            throw IniError(where(line.number) + "第一个部分标题之前的行：\"" + utf8::encode(stripped) + "\"");
        }
        // A key line: the key runs to the first "=" or ":".
        std::size_t delim = std::u32string::npos;
        for (std::size_t i = 0; i < stripped.size(); ++i) {
            if (stripped[i] == U'=' || stripped[i] == U':') {
                delim = i;
                break;
            }
        }
        if (delim == std::u32string::npos) {
            throw IniError(where(line.number) + "既不是部分标题，也不是键行或注释：\"" + utf8::encode(stripped) + "\"");
        }
        const std::u32string key = rstrip_space(stripped.substr(0, delim));
        if (key.empty()) {
            throw IniError(where(line.number) + "键行没有键：\"" + utf8::encode(stripped) + "\"");
        }
        finish_value();
        const std::string key_text = utf8::encode(key);
        const std::string folded = fold_key(key_text);
        auto& seen = current == &doc.defaults() ? default_keys_seen : keys_seen;
        for (const auto& k : seen) {
            if (k == folded) {
                throw IniError(where(line.number) + "键 " + key_text + " 在 [" + current_name + "] 部分出现了两次");
            }
        }
        seen.push_back(folded);
        pending_key = key_text;
        pending_line = line.number;
        parts.push_back(strip_space(stripped.substr(delim + 1)));
        has_key = true;
    }
    finish_value();
    return doc;
}

IniDocument load_ini(const std::string& path) {
    std::string bytes;
    try {
        bytes = read_file(path);
    } catch (const FileError& e) {
        throw IniError(e.what());
    }
    return parse_ini(bytes);
}

bool ini_boolean(std::string_view value) {
    std::string lower(value);
    for (auto& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (lower == "1" || lower == "yes" || lower == "true" || lower == "on") return true;
    if (lower == "0" || lower == "no" || lower == "false" || lower == "off") return false;
    throw IniError("不是布尔值（如 True、False）：\"" + std::string(value) + "\"");
}

std::int64_t ini_integer(std::string_view value) {
    if (auto n = parse_whole_number(value)) return *n;
    throw IniError("不是整数：\"" + std::string(value) + "\"");
}

// --- writing ----------------------------------------------------------------------------

void check_ini_percent(std::string_view value) {
    // "%%" first, then every well-formed reference; whatever "%" remains stands alone.
    std::string rest;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '%' && i + 1 < value.size() && value[i + 1] == '%') {
            ++i;
            continue;
        }
        rest.push_back(value[i]);
    }
    std::string remaining;
    for (std::size_t i = 0; i < rest.size();) {
        std::string name;
        std::size_t end = 0;
        if (match_reference(rest, i, name, end)) {
            i = end;
            continue;
        }
        remaining.push_back(rest[i++]);
    }
    const std::size_t p = remaining.find('%');
    if (p != std::string::npos) {
        throw IniError("\"" + std::string(value) + "\" 中位置 " + std::to_string(p) + " 处的百分号无效（百分号要写成 %%）");
    }
}

std::string_view native_line_end() {
#ifdef _WIN32
    return "\r\n";
#else
    return "\n";
#endif
}

namespace {
void render_section(const IniSection& s, std::string_view eol, std::string& out) {
    out += "[" + s.name() + "]";
    out += eol;
    for (const auto& e : s.entries()) {
        try {
            check_ini_percent(e.value);
        } catch (const IniError& err) {
            throw IniError("[" + s.name() + "] " + e.key + "：" + err.what());
        }
        out += e.key;
        out += " = ";
        for (char c : e.value) {
            if (c == '\n') {
                out += eol;
                out += '\t';
            } else {
                out += c;
            }
        }
        out += eol;
    }
    out += eol;
}
}  // namespace

std::string render_ini(const IniDocument& doc, std::string_view line_end) {
    std::string out;
    if (!doc.defaults().entries().empty()) render_section(doc.defaults(), line_end, out);
    for (const auto& s : doc.sections()) render_section(s, line_end, out);
    return out;
}

void save_ini(const std::string& path, const IniDocument& doc, std::string_view line_end) {
    write_file_atomically(path, render_ini(doc, line_end));
}

}  // namespace korvane::formats
