#include "utils/settings/settings_reads.h"

#include <stdexcept>

#include "utils/settings/settings_table.h"

namespace korvane::settings {

namespace {

// The live value, or the form default when the key was never written or holds another kind.
template <typename T>
std::optional<T> read(const LiveSettings& live, std::string_view key, Kind kind) {
    const Setting& s = setting(key);
    if (s.kind != kind) throw std::logic_error("the setting " + s.key + " is read as another kind");
    const SettingValue value = live.get(s.key);
    if (const T* v = std::get_if<T>(&value)) return *v;
    if (const T* d = std::get_if<T>(&s.form_default)) return *d;
    return std::nullopt;
}

}  // namespace

bool read_flag(const LiveSettings& live, std::string_view key) {
    return read<bool>(live, key, Kind::Flag).value_or(false);
}

std::int64_t read_number(const LiveSettings& live, std::string_view key) {
    const std::optional<std::int64_t> n = read<std::int64_t>(live, key, Kind::Number);
    if (!n) throw std::logic_error("the setting " + std::string(key) + " has no value");
    return *n;
}

std::optional<std::int64_t> read_optional_number(const LiveSettings& live, std::string_view key) {
    return read<std::int64_t>(live, key, Kind::Number);
}

std::string read_text(const LiveSettings& live, std::string_view key) {
    return read<std::string>(live, key, Kind::Text).value_or(std::string{});
}

}  // namespace korvane::settings
