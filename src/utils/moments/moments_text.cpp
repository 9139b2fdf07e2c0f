#include "utils/moments/moments_text.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>

#include "utils/core/console.h"
#include "utils/core/utf8.h"
#include "utils/formats/text_rules.h"

namespace korvane::moments {

namespace {

using U32 = std::u32string;

U32 strip(const U32& s) { return formats::strip_space(s); }

// The characters from start up to stop; a negative index counts from the end, and both are
// brought into the text's bounds.
U32 slice(const U32& s, long long start, std::optional<long long> stop = std::nullopt) {
    const auto n = static_cast<long long>(s.size());
    auto fix = [n](long long i) {
        if (i < 0) i += n;
        return std::clamp(i, 0LL, n);
    };
    const long long b = fix(start);
    const long long e = stop ? fix(*stop) : n;
    return e > b ? s.substr(static_cast<std::size_t>(b), static_cast<std::size_t>(e - b)) : U32();
}

U32 replace_all(const U32& text, const U32& old_text, const U32& new_text) {
    U32 out;
    if (old_text.empty()) {  // an empty old text: the new text between every character and at both ends
        for (char32_t c : text) {
            out += new_text;
            out += c;
        }
        return out + new_text;
    }
    std::size_t pos = 0;
    for (;;) {
        const std::size_t hit = text.find(old_text, pos);
        if (hit == U32::npos) break;
        out.append(text, pos, hit - pos);
        out += new_text;
        pos = hit + old_text.size();
    }
    out.append(text, pos, U32::npos);
    return out;
}

bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

long long to_count(const U32& digits) {
    long long v = 0;
    for (char32_t c : digits) {
        v = v * 10 + static_cast<long long>(c - U'0');
        if (v > 1'000'000'000'000LL) return 1'000'000'000'000LL;
    }
    return v;
}

// A phrase: digits, then `middle` (a fixed text, or any run of the given characters), then `tail`.
struct Phrase {
    U32 lead;          // fixed text before the digits ("包含"), may be empty
    U32 after;         // fixed text after the digits, when `run_of` is empty
    U32 run_of;        // one or more of these characters after the digits, then `after`
};

// Finds the first match at or after `from`: [begin, end) and the digits.
bool find_phrase(const U32& s, const Phrase& p, std::size_t from, std::size_t& begin, std::size_t& end, U32& digits) {
    for (std::size_t i = from; i < s.size(); ++i) {
        std::size_t j = i;
        if (!p.lead.empty()) {
            if (s.compare(i, p.lead.size(), p.lead) != 0) continue;
            j += p.lead.size();
        } else if (i > from && is_digit(s[i - 1])) {
            continue;  // a run of digits matches from its first digit
        }
        const std::size_t d0 = j;
        while (j < s.size() && is_digit(s[j])) ++j;
        if (j == d0) continue;
        std::size_t k = j;
        if (!p.run_of.empty()) {
            // One or more of the run characters, then the tail; back off as a regular expression would.
            std::size_t run_end = k;
            while (run_end < s.size() && p.run_of.find(s[run_end]) != U32::npos) ++run_end;
            bool found = false;
            for (std::size_t e = run_end; e > k; --e) {
                if (s.compare(e, p.after.size(), p.after) == 0) {
                    k = e + p.after.size();
                    found = true;
                    break;
                }
            }
            if (!found) continue;
        } else {
            if (s.compare(k, p.after.size(), p.after) != 0) continue;
            k += p.after.size();
        }
        begin = i;
        end = k;
        digits = s.substr(d0, j - d0);
        return true;
    }
    return false;
}

std::optional<long long> first_number(const U32& s, const Phrase& p) {
    std::size_t b = 0, e = 0;
    U32 digits;
    if (!find_phrase(s, p, 0, b, e, digits)) return std::nullopt;
    return to_count(digits);
}

U32 remove_all(const U32& s, const Phrase& p) {
    U32 out;
    std::size_t pos = 0, b = 0, e = 0;
    U32 digits;
    while (find_phrase(s, p, pos, b, e, digits)) {
        out.append(s, pos, b - pos);
        pos = e;
    }
    out.append(s, pos, U32::npos);
    return out;
}

const Phrase kImages{U"包含", U"张图片", U""};
const Phrase kMinutes{U"", U"分钟前", U""};
const Phrase kHours{U"", U"小时前", U""};
const Phrase kDays{U"", U"天前", U""};
const Phrase kAnyAgo{U"", U"前", U"分钟小时天"};

std::string format_date(const platform::LocalTime& t, bool with_time) {
    char buf[64];
    if (with_time) {
        std::snprintf(buf, sizeof buf, "%04d年%02d月%02d日 %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
    } else {
        std::snprintf(buf, sizeof buf, "%04d年%02d月%02d日", t.year, t.month, t.day);
    }
    return buf;
}

platform::LocalTime back(const platform::LocalTime& now, long long amount, long long unit_seconds) {
    constexpr long long kLimit = 200LL * 366 * 24 * 3600;  // refuse times centuries away
    if (amount > kLimit / unit_seconds) throw std::runtime_error("the relative time is out of range");
    return platform::from_time_t(platform::to_time_t(now) - static_cast<std::time_t>(amount * unit_seconds),
                                 now.microsecond);
}

}  // namespace

std::string apply_text_replacement(const std::string& text, const std::string& setting) {
    if (setting.empty()) return text;
    U32 out = utf8::decode(text);
    for (const std::string& piece : utf8::split(setting, ",")) {
        const U32 p = utf8::decode(piece);
        if (strip(p).empty()) continue;
        const std::size_t bar = p.find(U'|');
        if (bar == U32::npos) throw TextReplaceError("内容替换规则格式错误: " + piece);
        const std::size_t second = p.find(U'|', bar + 1);
        const U32 old_text = p.substr(0, bar);
        const U32 new_text = p.substr(bar + 1, second == U32::npos ? U32::npos : second - bar - 1);
        out = replace_all(out, old_text, new_text);
    }
    return utf8::encode(out);
}

AlbumPost parse_circle_Name(const std::string& name, const std::string& target_name, const std::string& replace_setting,
                            const platform::LocalTime& today) {
    U32 s;
    for (char32_t c : utf8::decode(name)) {
        if (c != 0x202E && c != 0x202D && c != 0x202C && c != 0x200B) s += c;
    }
    s = strip(s);
    const auto target_len = static_cast<long long>(utf8::decode(target_name).size());
    AlbumPost post;
    U32 content;
    if (s.find(U'年') != U32::npos && s.find(U'月') != U32::npos && s.find(U'日') != U32::npos) {
        const auto p = static_cast<long long>(s.rfind(U'年'));
        content = strip(slice(s, target_len, p - 4));
        content = utf8::decode(apply_text_replacement(utf8::encode(content), replace_setting));
        post.date_time = utf8::encode(strip(slice(s, p - 4)));
    } else {
        content = strip(slice(s, target_len, -5));
        post.date_time = format_date(today, false) + " " + utf8::encode(strip(slice(s, -5)));
    }
    post.image_count = first_number(content, kImages).value_or(0);
    content = remove_all(content, kImages);
    content = remove_all(content, kAnyAgo);
    content = strip(replace_all(content, U"昨天", U""));
    post.content = utf8::encode(content);
    return post;
}

TimelinePost extract_info(const std::string& name, const std::string& author, const platform::LocalTime& now,
                          const std::string& replace_setting) {
    const std::string trimmed = utf8::encode(strip(utf8::decode(name)));
    const std::string replaced_text = apply_text_replacement(trimmed, replace_setting);
    console_line("✅ 替换内容后的朋友圈内容：" + replaced_text);
    const U32 replaced = utf8::decode(replaced_text);

    U32 clean = replaced;
    if (!author.empty()) clean = replace_all(clean, utf8::decode(author), U"");
    clean = remove_all(clean, kImages);
    clean = remove_all(clean, kMinutes);
    clean = remove_all(clean, kHours);
    clean = replace_all(clean, U"昨天", U"");
    clean = remove_all(clean, kDays);

    TimelinePost post;
    post.from = author;
    post.text = utf8::encode(strip(clean));
    post.image_count = first_number(replaced, kImages).value_or(0);
    if (auto h = first_number(replaced, kHours)) {
        post.now_time = format_date(back(now, *h, 3600), true);
    } else if (auto m = first_number(replaced, kMinutes)) {
        post.now_time = format_date(back(now, *m, 60), true);
    } else if (auto d = first_number(replaced, kDays)) {
        post.now_time = format_date(back(now, *d, 86400), true);
    } else if (replaced.find(U"昨天") != U32::npos) {
        post.now_time = format_date(back(now, 1, 86400), true);
    }
    return post;
}

RandomInt default_random() {
    auto engine = std::make_shared<std::mt19937>(std::random_device{}());
    return [engine](int low, int high) { return std::uniform_int_distribution<int>(low, high)(*engine); };
}

std::string insert_zero_width_spaces(const std::string& text, int max_distance, const RandomInt& random) {
    U32 s = utf8::decode(text);
    std::size_t point = 0;
    for (;;) {
        point += static_cast<std::size_t>(random(2, max_distance));
        if (point >= s.size()) break;
        s.insert(s.begin() + static_cast<long>(point), char32_t{0x200B});
        ++point;
    }
    return utf8::encode(s);
}

std::string format_img_path_string(const std::string& image_paths) {
    if (image_paths.empty()) return {};
    const std::vector<std::string> pieces = utf8::split(image_paths, ",");
    std::string out;
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
        std::string path = utf8::encode(strip(utf8::decode(*it)));
        const std::size_t slash = path.find_last_of("\\/");
        if (slash != std::string::npos) path = path.substr(slash + 1);
        if (!out.empty()) out += ' ';
        out += '"' + path + '"';
    }
    return out;
}

}  // namespace korvane::moments
