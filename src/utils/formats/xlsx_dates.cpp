#include "utils/formats/xlsx_dates.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace korvane::formats {

namespace {

// Days since 1970-01-01 → civil date (proleptic Gregorian).
void civil_from_days(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

constexpr std::int64_t kDays1899_12_30 = -25569;  // relative to 1970-01-01
constexpr std::int64_t kDays1904_01_01 = -24107;
constexpr std::int64_t kMicrosPerDay = 86400LL * 1000000;

std::string clock_text(std::int64_t micros_of_day) {
    const std::int64_t s = micros_of_day / 1000000, us = micros_of_day % 1000000;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
    std::string out = buf;
    if (us != 0) {
        std::snprintf(buf, sizeof buf, ".%06lld", static_cast<long long>(us));
        out += buf;
    }
    return out;
}

// Removes quoted literals and bracketed parts other than [h], [hh], [m], [mm], [s], [ss].
std::string strip_literals(std::string_view code) {
    std::string out;
    for (std::size_t i = 0; i < code.size();) {
        if (code[i] == '"') {
            const std::size_t close = code.find('"', i + 1);
            if (close != std::string_view::npos) {
                i = close + 1;
                continue;
            }
        } else if (code[i] == '[') {
            const std::size_t close = code.find(']', i + 1);
            const std::string_view inner = code.substr(i + 1, close == std::string_view::npos ? 0 : close - i - 1);
            const bool elapsed = inner == "h" || inner == "hh" || inner == "m" || inner == "mm" || inner == "s" || inner == "ss";
            if (close != std::string_view::npos && close > i + 1 && !elapsed) {
                i = close + 1;
                continue;
            }
        }
        out += code[i++];
    }
    return out;
}

}  // namespace

bool is_date_format(std::string_view code) {
    const std::string f = strip_literals(code.substr(0, code.find(';')));
    for (std::size_t i = 1; i < f.size(); ++i) {
        if (f[i - 1] != '\\' && std::string_view("dmhysDMHYS").find(f[i]) != std::string_view::npos) return true;
    }
    return false;
}

bool is_duration_format(std::string_view code) {
    std::string f(code.substr(0, code.find(';')));
    for (auto& c : f) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return f.find("[h]") != std::string::npos || f.find("[hh]") != std::string::npos ||
           f.find("[m]") != std::string::npos || f.find("[mm]") != std::string::npos ||
           f.find("[s]") != std::string::npos || f.find("[ss]") != std::string::npos;
}

std::string_view builtin_date_format(unsigned id) {
    switch (id) {
        case 14: return "mm-dd-yy";
        case 15: return "d-mmm-yy";
        case 16: return "d-mmm";
        case 17: return "mmm-yy";
        case 18: return "h:mm AM/PM";
        case 19: return "h:mm:ss AM/PM";
        case 20: return "h:mm";
        case 21: return "h:mm:ss";
        case 22: return "m/d/yy h:mm";
        case 45: return "mm:ss";
        case 46: return "[h]:mm:ss";
        case 47: return "mmss.0";
        default: return {};
    }
}

std::optional<std::string> serial_date_text(double serial, bool date1904, bool duration) {
    if (!std::isfinite(serial) || std::fabs(serial) > 3.0e6) return std::nullopt;
    if (duration) {
        auto us = static_cast<std::int64_t>(std::nearbyint(serial * static_cast<double>(kMicrosPerDay)));
        if (us % 1000000 != 0) {
            // Durations keep millisecond precision.
            const std::int64_t whole = static_cast<std::int64_t>(std::floor(static_cast<double>(us) / 1e6)) * 1000000;
            us = whole + static_cast<std::int64_t>(std::nearbyint(static_cast<double>(us - whole) / 1000.0)) * 1000;
        }
        const std::int64_t days = static_cast<std::int64_t>(std::floor(static_cast<double>(us) / kMicrosPerDay));
        const std::int64_t rest = us - days * kMicrosPerDay;
        std::string out;
        if (days != 0) out = std::to_string(days) + (days == 1 || days == -1 ? " day, " : " days, ");
        std::string clock = clock_text(rest);
        if (clock[0] == '0') clock.erase(0, 1);  // hours without a leading zero
        return out + clock;
    }
    const double day_part = std::floor(serial);
    const auto millis = static_cast<std::int64_t>(std::nearbyint((serial - day_part) * 86400.0 * 1000.0));
    std::int64_t day = static_cast<std::int64_t>(day_part);
    if (serial >= 0 && serial < 1 && millis < 86400LL * 1000) return clock_text(millis * 1000);
    if (serial > 0 && serial < 60 && !date1904) day += 1;  // the 1900 leap-year bug of spreadsheets
    std::int64_t total_ms = (day + (date1904 ? kDays1904_01_01 : kDays1899_12_30)) * 86400000LL + millis;
    const std::int64_t days = total_ms >= 0 ? total_ms / 86400000LL : -((-total_ms + 86400000LL - 1) / 86400000LL);
    const std::int64_t ms_of_day = total_ms - days * 86400000LL;
    std::int64_t y;
    unsigned m, d;
    civil_from_days(days, y, m, d);
    if (y < 1 || y > 9999) return std::nullopt;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u ", static_cast<long long>(y), m, d);
    return buf + clock_text(ms_of_day * 1000);
}

namespace {

// Reads exactly `count` digits at `at`.
bool digits(std::string_view s, std::size_t& at, std::size_t count, int& value) {
    if (at + count > s.size()) return false;
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = s[at + i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    at += count;
    return true;
}

// "HH:MM[:SS[.fraction]]" from `at`; micros of the day.
bool read_clock(std::string_view s, std::size_t& at, std::int64_t& micros) {
    int h = 0, m = 0, sec = 0;
    if (!digits(s, at, 2, h) || at >= s.size() || s[at++] != ':' || !digits(s, at, 2, m)) return false;
    if (at < s.size() && s[at] == ':') {
        ++at;
        if (!digits(s, at, 2, sec)) return false;
    }
    std::int64_t us = 0;
    if (at < s.size() && (s[at] == '.' || s[at] == ',')) {
        ++at;
        std::size_t n = 0;
        for (; at < s.size() && s[at] >= '0' && s[at] <= '9'; ++at, ++n) {
            if (n < 6) us = us * 10 + (s[at] - '0');
        }
        if (n == 0) return false;
        for (; n < 6; ++n) us *= 10;
    }
    if (h > 23 || m > 59 || sec > 59) return false;
    micros = ((h * 60LL + m) * 60 + sec) * 1000000 + us;
    return true;
}

// "Z", "+HH:MM", "-HHMM", "+HH" or nothing.
bool zone_suffix(std::string_view rest) {
    if (rest.empty() || rest == "Z" || rest == "z") return true;
    if (rest[0] != '+' && rest[0] != '-') return false;
    std::size_t at = 1;
    int h = 0, m = 0;
    if (!digits(rest, at, 2, h)) return false;
    if (at < rest.size() && rest[at] == ':') ++at;
    if (at < rest.size() && !digits(rest, at, 2, m)) return false;
    return at == rest.size() && h <= 23 && m <= 59;
}

}  // namespace

std::optional<std::string> iso_date_text(std::string_view iso) {
    std::size_t at = 0;
    std::int64_t micros = 0;
    if (!iso.empty() && iso[0] == 'T') ++at;
    if (iso.size() > at + 2 && iso[at + 2] == ':') {
        if (!read_clock(iso, at, micros) || !zone_suffix(iso.substr(at))) return std::nullopt;
        return clock_text(micros);
    }
    at = 0;
    int y = 0, m = 0, d = 0;
    if (!digits(iso, at, 4, y) || at >= iso.size() || iso[at++] != '-' || !digits(iso, at, 2, m) ||
        at >= iso.size() || iso[at++] != '-' || !digits(iso, at, 2, d)) {
        return std::nullopt;
    }
    static const int month_days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > month_days[m - 1] || (m == 2 && d == 29 && !leap)) {
        return std::nullopt;
    }
    if (at < iso.size() && (iso[at] == 'T' || iso[at] == ' ')) {
        ++at;
        if (!read_clock(iso, at, micros)) return std::nullopt;
    }
    if (!zone_suffix(iso.substr(at))) return std::nullopt;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d ", y, m, d);
    return buf + clock_text(micros);
}

}  // namespace korvane::formats
