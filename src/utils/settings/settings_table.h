#pragma once
// The settings, declared once: every key the program keeps, where it is stored, its section
// in config/config.ini, its kind and range, what the form shows on a first run, what a load
// applies when a present section lacks the key, and the object name of the form field that
// holds it. The configuration load and save, the form, korvane-check and the flows all read
// this table.

#include <cstdint>
#include <optional>
#include <stdexcept>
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

// The table's rows as the compiler sees them, so that a handle (setting_keys.h) naming a key
// the table lacks, or reading it as another kind, does not compile. table() is made of them.
namespace rows {

// A value as a row spells it: nothing, a flag, a number or a text.
struct Value {
    enum class Is : char { Nothing, Flag, Number, Text } is = Is::Nothing;
    bool flag = false;
    std::int64_t number = 0;
    std::string_view text;
};

struct Row {
    std::string_view key;
    std::string_view section;
    Kind kind = Kind::Text;
    Storage storage = Storage::File;
    std::int64_t min = 0;
    std::int64_t max = 0;
    Value form_default;
    std::optional<Value> fallback;
    std::string_view field;
};

constexpr Row text(std::string_view section, std::string_view key, std::string_view field, std::string_view fallback = {}) {
    return {key, section, Kind::Text, Storage::File, 0, 0, Value{Value::Is::Text, false, 0, {}},
            Value{Value::Is::Text, false, 0, fallback}, field};
}
constexpr Row flag(std::string_view section, std::string_view key, std::string_view field) {
    return {key, section, Kind::Flag, Storage::File, 0, 0, Value{Value::Is::Flag, false, 0, {}},
            Value{Value::Is::Flag, false, 0, {}}, field};
}
constexpr Row number(std::string_view section, std::string_view key, std::string_view field, std::int64_t min,
                     std::int64_t max, std::int64_t form_default, std::optional<std::int64_t> fallback) {
    const std::optional<Value> fb =
        fallback ? std::optional<Value>(Value{Value::Is::Number, false, *fallback, {}}) : std::optional<Value>();
    return {key, section, Kind::Number, Storage::File, min, max, Value{Value::Is::Number, false, form_default, {}}, fb, field};
}
constexpr Row in_credentials(Row row) {
    row.storage = Storage::Credentials;
    return row;
}

inline constexpr Row kRows[] = {
    text("General", "weixin_directory", "weixin_directory_edit"),
    number("General", "timer_task_fast", "timer_task_fast_edit", 1, 600, 1, std::nullopt),
    number("General", "timer_task_slow", "timer_task_slow_edit", 1, 36000, 1, std::nullopt),
    text("General", "circle_database", "circle_database_edit", "config/朋友圈数据库文件.xlsx"),
    text("General", "image_save", "image_save_edit", "dl"),

    flag("Automation", "auto_friend", "auto_pass_friend_checkbox"),
    text("Automation", "auto_pass_friend", "auto_pass_friend_edit", "config/自动验证规则配置.csv"),
    flag("Automation", "auto_reply", "auto_reply_checkbox"),
    text("Automation", "reply_message_file", "reply_message_edit", "config/自动回复响应设置.csv"),
    flag("Automation", "strict_matching", "strict_matching_checkbox"),
    flag("Automation", "auto_like", "auto_like_checkbox"),
    number("Automation", "auto_like_pages", "auto_like_pages_edit", 1, 100, 1, 1),
    text("Automation", "auto_like_person", "auto_like_person_edit"),
    flag("Automation", "timed_post", "timed_post_checkbox"),
    text("Automation", "post_time", "post_time_edit"),
    flag("Automation", "follow_friend", "follow_friend_checkbox"),
    text("Automation", "follow_friend_edit", "follow_friend_edit"),
    flag("Automation", "allow_to_see", "allow_to_see_checkbox"),
    flag("Automation", "not_allow_to_see", "not_allow_to_see_checkbox"),
    text("Automation", "tag_privilege", "tag_privilege_edit"),
    flag("Automation", "text_replace", "text_replace_checkbox"),
    text("Automation", "text_replace_edit", "text_replace_edit"),
    flag("Automation", "sync_group", "sync_group_checkbox"),
    text("Automation", "sync_group_edit", "sync_group_edit"),
    text("Automation", "sync_group_keyword", "sync_group_keyword_edit"),
    text("Automation", "sync_group_list", "sync_group_list_edit"),
    number("Automation", "sync_pause_count", "sync_pause_count_spinbox", 1, 9, 9, 9),
    number("Automation", "sync_pause_min", "sync_pause_min_spinbox", 1, 3, 3, 3),
    number("Automation", "sync_pause_max", "sync_pause_max_spinbox", 10, 30, 10, 10),

    flag("Operations", "collect_data", "collect_data_checkbox"),
    text("Operations", "collect_object", "collect_object_edit"),
    number("Operations", "collect_mount", "collect_mount_edit", 1, 100, 1, 1),
    flag("Operations", "collect_selected_circle", "collect_selected_circle_checkbox"),
    flag("Operations", "collect_selected_and_forward", "collect_selected_and_forward_checkbox"),
    flag("Operations", "collect_contacts", "collect_contacts_checkbox"),
    flag("Operations", "export_contact_tags", "export_contact_tags_checkbox"),
    flag("Operations", "export_contact_list", "export_contact_list_checkbox"),
    number("Operations", "collect_contacts_period", "collect_contacts_period_spinbox", 2, 60, 2, 30),
    flag("Operations", "wordpress", "wordpress_checkbox"),
    text("Operations", "wordpress_api", "website_api_edit"),
    text("Operations", "wordpress_username", "username_edit"),
    in_credentials(text("Operations", kPasswordKey, "password_edit")),
    number("Operations", "post_mounts", "post_mounts_edit", 0, 99, 0, 1),

    text("GroupMessage", "contacts_file_path", "contacts_file_path_edit"),
    text("GroupMessage", "group_message_content", "group_message_content_edit", "config/群发消息.csv"),
    text("GroupMessage", "name_filter", "name_filter"),
    number("GroupMessage", "page_size", "page_size_input", 5, 100, 50, 50),

    // Unstored: the instance table's selection, rewritten by the GUI thread.
    Row{kSelectedPidKey, "", Kind::Number, Storage::None, 0, 0, Value{}, std::nullopt, ""},
    Row{kSelectedAccountKey, "", Kind::Text, Storage::None, 0, 0, Value{Value::Is::Text, false, 0, "unknown"},
        std::nullopt, ""},
};

inline constexpr std::size_t kRowCount = sizeof(kRows) / sizeof(kRows[0]);

// The place of a key's row; a key the table lacks, or of another kind, throws, which in a
// constant expression is a compile error.
constexpr std::size_t row_of(std::string_view key, Kind kind) {
    for (std::size_t i = 0; i < kRowCount; ++i) {
        if (kRows[i].key != key) continue;
        if (kRows[i].kind != kind) throw std::logic_error("a setting is read as another kind");
        return i;
    }
    throw std::logic_error("no setting has this key");
}

}  // namespace rows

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
