#include "utils/formats/text_rules.h"

#include <limits>

#include "utils/core/utf8.h"

namespace korvane::formats {

bool is_blank(char32_t c) { return utf8::is_blank(c); }

std::u32string strip_space(std::u32string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && is_blank(s[b])) ++b;
    while (e > b && is_blank(s[e - 1])) --e;
    return std::u32string(s.substr(b, e - b));
}

std::u32string rstrip_space(std::u32string_view s) {
    std::size_t e = s.size();
    while (e > 0 && is_blank(s[e - 1])) --e;
    return std::u32string(s.substr(0, e));
}

std::size_t leading_space_count(std::u32string_view s) {
    std::size_t n = 0;
    while (n < s.size() && is_blank(s[n])) ++n;
    return n;
}

char32_t fold_case(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 0x20;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c >= 0xFF21 && c <= 0xFF3A) return c + 0x20;
    return c;
}

std::u32string fold_case(std::u32string_view s) {
    std::u32string out(s);
    for (auto& c : out) c = fold_case(c);
    return out;
}

std::optional<std::int64_t> parse_whole_number(std::string_view value) {
    const std::u32string text = strip_space(utf8::decode(value));
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == U'+' || text[i] == U'-')) negative = text[i++] == U'-';
    if (i >= text.size()) return std::nullopt;
    // Accumulate as a negative number so that the minimum fits; saturate beyond the range.
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    std::int64_t acc = 0;
    bool overflow = false;
    for (; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c == U'_') {
            const bool between = i > 0 && text[i - 1] >= U'0' && text[i - 1] <= U'9' && i + 1 < text.size() &&
                                 text[i + 1] >= U'0' && text[i + 1] <= U'9';
            if (!between) return std::nullopt;
            continue;
        }
        if (c < U'0' || c > U'9') return std::nullopt;
        const int d = static_cast<int>(c - U'0');
        if (!overflow) {
            if (acc < (kMin + d) / 10) overflow = true; else acc = acc * 10 - d;
        }
    }
    if (overflow) return negative ? kMin : std::numeric_limits<std::int64_t>::max();
    if (!negative) return acc == kMin ? std::numeric_limits<std::int64_t>::max() : -acc;
    return acc;
}

int first_invalid_utf8_line(std::string_view bytes) {
    // CR and LF never occur inside a multi-byte sequence, so each line can be checked alone.
    int line = 1;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        const bool end = i == bytes.size() || bytes[i] == '\n' || bytes[i] == '\r';
        if (!end) continue;
        if (!utf8::is_valid(bytes.substr(start, i - start))) return line;
        if (i < bytes.size() && bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        ++line;
        start = i + 1;
    }
    return 0;
}

}  // namespace korvane::formats
