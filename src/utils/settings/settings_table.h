#pragma once
// The settings, declared once: every key the program keeps, where it is stored, its section
// in config/config.ini, its kind and range, what the form shows on a first run, what a load
// applies when a present section lacks the key, and the object name of the form field that
// holds it. The configuration load and save, the form, korvane-check and the flows all read
// this table.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "utils/core/live_settings.h"

namespace korvane::settings {

// Check box, whole-number field, one-line text field.
enum class Kind { Flag, Number, Text };

// Where a value lives between runs.
enum class Storage {
    File,         // config/config.ini
    Credentials,  // the operating system's credential store, never the file
    None,         // LiveSettings only (the instance table's selection)
};

struct Setting {
    std::string key;
    std::string section;  // empty for Storage::None
    Kind kind = Kind::Text;
    Storage storage = Storage::File;
    std::int64_t min = 0;  // Number only
    std::int64_t max = 0;  // Number only
    SettingValue form_default;
    // nullopt: a present section without the key makes the load fail.
    std::optional<SettingValue> fallback;
    std::string field;  // the form field's object name; empty for a key without a field
};

inline constexpr const char* kPasswordKey = "wordpress_password";
inline constexpr const char* kSelectedPidKey = "selected_wechat_pid";
inline constexpr const char* kSelectedAccountKey = "selected_wechat_account";

// Sections in file order.
const std::vector<std::string>& sections();
// Every setting: the stored ones by section in file order, keys in file order within each,
// then the unstored ones.
const std::vector<Setting>& table();
// The setting of a key, or null.
const Setting* find(std::string_view key);
// The setting of a key; a key the table lacks is a programming error (std::logic_error).
const Setting& setting(std::string_view key);
// The settings of a section in the order a load applies them: file order, except in
// Operations, where each governing box comes before the boxes its rule switches.
std::vector<const Setting*> load_order(const std::string& section);
// A number brought into the setting's range.
std::int64_t clamp(const Setting& setting, std::int64_t value);

}  // namespace korvane::settings
