#pragma once
// The settings table: every field of the form, its configuration section and key, its kind,
// its range, what the form shows on a first run and what a load applies when the key is
// missing. Qt-free, so the load and save rules can be checked without a window.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "utils/core/live_settings.h"

namespace korvane::controller {

enum class FieldKind { Bool, Int, Text };

struct SettingField {
    std::string section;
    std::string key;
    FieldKind kind = FieldKind::Text;
    std::int64_t min = 0;  // Int only
    std::int64_t max = 0;  // Int only
    SettingValue form_default;
    // nullopt: a present section without the key makes the load fail.
    std::optional<SettingValue> fallback;
};

inline constexpr const char* kPasswordKey = "wordpress_password";
inline constexpr const char* kSelectedPidKey = "selected_wechat_pid";
inline constexpr const char* kSelectedAccountKey = "selected_wechat_account";

// Sections in file order.
const std::vector<std::string>& settings_sections();
// Every field, sections in file order, keys in file order within each.
const std::vector<SettingField>& settings_fields();
const SettingField* find_setting(const std::string& key);
// Keys of a section in the order a load applies them (Operations has its own order).
std::vector<std::string> load_order(const std::string& section);

std::int64_t clamp_to_field(const SettingField& field, std::int64_t value);

}  // namespace korvane::controller
