#pragma once
// LiveSettings: the thread-safe mirror of the settings form. The GUI thread writes a key
// whenever its field changes; workers read a key at the moment they need it.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

namespace korvane {

using SettingValue = std::variant<std::monostate, bool, std::int64_t, std::string>;

class LiveSettings {
public:
    void set(const std::string& key, SettingValue value);
    void set_bool(const std::string& key, bool value) { set(key, value); }
    void set_int(const std::string& key, std::int64_t value) { set(key, value); }
    void set_text(const std::string& key, const std::string& value) { set(key, value); }
    void clear(const std::string& key) { set(key, std::monostate{}); }

    // The value written last, or an empty value for a key never written.
    SettingValue get(const std::string& key) const;
    bool has(const std::string& key) const;

    // Typed reads; a key that is missing or of another kind gives the fallback.
    bool get_bool(const std::string& key, bool fallback = false) const;
    std::int64_t get_int(const std::string& key, std::int64_t fallback = 0) const;
    std::optional<std::int64_t> get_optional_int(const std::string& key) const;
    std::string get_text(const std::string& key, const std::string& fallback = {}) const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, SettingValue> values_;
};

}  // namespace korvane
