#include "utils/core/utf8.h"

#include "platform/utf8_codec.h"

namespace korvane::utf8 {

namespace {

char32_t next(std::string_view s, std::size_t& i, bool& ok) { return platform::decode_utf8_at(s, i, &ok); }

}  // namespace

bool is_blank(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

bool is_valid(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        bool ok = true;
        next(s, i, ok);
        if (!ok) return false;
    }
    return true;
}

std::u32string decode(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        bool ok = true;
        out.push_back(next(s, i, ok));
    }
    return out;
}

std::string encode(char32_t c) {
    std::string out;
    platform::append_utf8(out, c);
    return out;
}

std::string encode(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s) platform::append_utf8(out, c);
    return out;
}

std::string sanitize(std::string_view s) { return is_valid(s) ? std::string(s) : encode(decode(s)); }

std::size_t length(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++n) {
        bool ok = true;
        next(s, i, ok);
    }
    return n;
}

std::string substr(std::string_view s, std::size_t start, std::size_t count) {
    const std::u32string cps = decode(s);
    if (start >= cps.size()) return {};
    return encode(std::u32string_view(cps).substr(start, count));
}

std::string trim(std::string_view s) {
    const std::u32string cps = decode(s);
    std::size_t b = 0, e = cps.size();
    while (b < e && is_blank(cps[b])) ++b;
    while (e > b && is_blank(cps[e - 1])) --e;
    if (b == 0 && e == cps.size() && is_valid(s)) return std::string(s);
    return encode(std::u32string_view(cps).substr(b, e - b));
}

std::vector<std::string> split(std::string_view s, std::string_view separator) {
    std::vector<std::string> out;
    if (separator.empty()) {
        out.emplace_back(s);
        return out;
    }
    std::size_t pos = 0;
    for (;;) {
        const auto hit = s.find(separator, pos);
        if (hit == std::string_view::npos) {
            out.emplace_back(s.substr(pos));
            return out;
        }
        out.emplace_back(s.substr(pos, hit - pos));
        pos = hit + separator.size();
    }
}

}  // namespace korvane::utf8
