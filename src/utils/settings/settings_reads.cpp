#include "utils/settings/settings_reads.h"

#include <stdexcept>

#include "utils/core/utf8.h"
#include "utils/settings/setting_keys.h"
#include "utils/settings/settings_table.h"

namespace korvane::settings {

namespace {

// The live value, or the form default when the key was never written or holds another kind.
template <typename T>
std::optional<T> read_as(const LiveSettings& live, const Setting& s) {
    const SettingValue value = live.get(s.key);
    if (const T* v = std::get_if<T>(&value)) return *v;
    if (const T* d = std::get_if<T>(&s.form_default)) return *d;
    return std::nullopt;
}

const Setting& checked(std::string_view key, Kind kind) {
    const Setting& s = setting(key);
    if (s.kind != kind) throw std::logic_error("the setting " + s.key + " is read as another kind");
    return s;
}

std::int64_t number_of(const Setting& s, const LiveSettings& live) {
    const std::optional<std::int64_t> n = read_as<std::int64_t>(live, s);
    if (!n) throw std::logic_error("the setting " + s.key + " has no value");
    return *n;
}

}  // namespace

bool Flag::read(const LiveSettings& live) const { return read_as<bool>(live, setting()).value_or(false); }

std::int64_t Number::read(const LiveSettings& live) const { return number_of(setting(), live); }

std::optional<std::int64_t> Number::read_optional(const LiveSettings& live) const {
    return read_as<std::int64_t>(live, setting());
}

std::optional<std::int64_t> Number::entered(const LiveSettings& live) const {
    return live.get_optional_int(setting().key);
}

std::string Text::read(const LiveSettings& live) const {
    return read_as<std::string>(live, setting()).value_or(std::string{});
}

std::string Text::read_trimmed(const LiveSettings& live) const { return utf8::trim(read(live)); }

bool read_flag(const LiveSettings& live, std::string_view key) {
    return read_as<bool>(live, checked(key, Kind::Flag)).value_or(false);
}

std::int64_t read_number(const LiveSettings& live, std::string_view key) {
    return number_of(checked(key, Kind::Number), live);
}

std::optional<std::int64_t> read_optional_number(const LiveSettings& live, std::string_view key) {
    return read_as<std::int64_t>(live, checked(key, Kind::Number));
}

std::string read_text(const LiveSettings& live, std::string_view key) {
    return read_as<std::string>(live, checked(key, Kind::Text)).value_or(std::string{});
}

}  // namespace korvane::settings
