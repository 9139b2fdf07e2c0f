#include "utils/core/live_settings.h"

namespace korvane {

void LiveSettings::set(const std::string& key, SettingValue value) {
    std::lock_guard<std::mutex> lock(mutex_);
    values_[key] = std::move(value);
}

SettingValue LiveSettings::get(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = values_.find(key);
    return it == values_.end() ? SettingValue{} : it->second;
}

bool LiveSettings::has(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = values_.find(key);
    return it != values_.end() && !std::holds_alternative<std::monostate>(it->second);
}

bool LiveSettings::get_bool(const std::string& key, bool fallback) const {
    const SettingValue v = get(key);
    if (const bool* b = std::get_if<bool>(&v)) return *b;
    return fallback;
}

std::int64_t LiveSettings::get_int(const std::string& key, std::int64_t fallback) const {
    return get_optional_int(key).value_or(fallback);
}

std::optional<std::int64_t> LiveSettings::get_optional_int(const std::string& key) const {
    const SettingValue v = get(key);
    if (const std::int64_t* i = std::get_if<std::int64_t>(&v)) return *i;
    return std::nullopt;
}

std::string LiveSettings::get_text(const std::string& key, const std::string& fallback) const {
    const SettingValue v = get(key);
    if (const std::string* s = std::get_if<std::string>(&v)) return *s;
    return fallback;
}

}  // namespace korvane
