#include "controller/settings_schema.h"

#include <algorithm>

namespace korvane::controller {

namespace {

SettingField text(const char* section, const char* key, std::string fallback = {}) {
    return {section, key, FieldKind::Text, 0, 0, std::string{}, SettingValue{std::move(fallback)}};
}
SettingField boolean(const char* section, const char* key) {
    return {section, key, FieldKind::Bool, 0, 0, false, SettingValue{false}};
}
SettingField integer(const char* section, const char* key, std::int64_t min, std::int64_t max,
                     std::int64_t form_default, std::optional<std::int64_t> fallback) {
    std::optional<SettingValue> fb;
    if (fallback) fb = SettingValue{*fallback};
    return {section, key, FieldKind::Int, min, max, form_default, fb};
}

std::vector<SettingField> make_fields() {
    return {
        text("General", "weixin_directory"),
        integer("General", "timer_task_fast", 1, 600, 1, std::nullopt),
        integer("General", "timer_task_slow", 1, 36000, 1, std::nullopt),
        text("General", "circle_database", "config/朋友圈数据库文件.xlsx"),
        text("General", "image_save", "dl"),

        boolean("Automation", "auto_friend"),
        text("Automation", "auto_pass_friend", "config/自动验证规则配置.csv"),
        boolean("Automation", "auto_reply"),
        text("Automation", "reply_message_file", "config/自动回复响应设置.csv"),
        boolean("Automation", "strict_matching"),
        boolean("Automation", "auto_like"),
        integer("Automation", "auto_like_pages", 1, 100, 1, 1),
        text("Automation", "auto_like_person"),
        boolean("Automation", "timed_post"),
        text("Automation", "post_time"),
        boolean("Automation", "follow_friend"),
        text("Automation", "follow_friend_edit"),
        boolean("Automation", "allow_to_see"),
        boolean("Automation", "not_allow_to_see"),
        text("Automation", "tag_privilege"),
        boolean("Automation", "text_replace"),
        text("Automation", "text_replace_edit"),
        boolean("Automation", "sync_group"),
        text("Automation", "sync_group_edit"),
        text("Automation", "sync_group_keyword"),
        text("Automation", "sync_group_list"),
        integer("Automation", "sync_pause_count", 1, 9, 9, 9),
        integer("Automation", "sync_pause_min", 1, 3, 3, 3),
        integer("Automation", "sync_pause_max", 10, 30, 10, 10),

        boolean("Operations", "collect_data"),
        text("Operations", "collect_object"),
        integer("Operations", "collect_mount", 1, 100, 1, 1),
        boolean("Operations", "collect_selected_circle"),
        boolean("Operations", "collect_selected_and_forward"),
        boolean("Operations", "collect_contacts"),
        boolean("Operations", "export_contact_tags"),
        boolean("Operations", "export_contact_list"),
        integer("Operations", "collect_contacts_period", 2, 60, 2, 30),
        boolean("Operations", "wordpress"),
        text("Operations", "wordpress_api"),
        text("Operations", "wordpress_username"),
        text("Operations", kPasswordKey),
        integer("Operations", "post_mounts", 0, 99, 0, 1),

        text("GroupMessage", "contacts_file_path"),
        text("GroupMessage", "group_message_content", "config/群发消息.csv"),
        text("GroupMessage", "name_filter"),
        integer("GroupMessage", "page_size", 5, 100, 50, 50),
    };
}

}  // namespace

const std::vector<std::string>& settings_sections() {
    static const std::vector<std::string> sections{"General", "Automation", "Operations", "GroupMessage"};
    return sections;
}

const std::vector<SettingField>& settings_fields() {
    static const std::vector<SettingField> fields = make_fields();
    return fields;
}

const SettingField* find_setting(const std::string& key) {
    for (const SettingField& f : settings_fields())
        if (f.key == key) return &f;
    return nullptr;
}

std::vector<std::string> load_order(const std::string& section) {
    if (section == "Operations") {
        // Each governing box comes before the boxes its rule switches, so the file's value
        // of a dependent box is what it shows after the load.
        return {"collect_data", "collect_object", "collect_mount", "collect_selected_circle",
                "collect_selected_and_forward", "wordpress", "wordpress_api", "wordpress_username",
                kPasswordKey, "post_mounts", "collect_contacts", "export_contact_tags",
                "export_contact_list", "collect_contacts_period"};
    }
    std::vector<std::string> keys;
    for (const SettingField& f : settings_fields())
        if (f.section == section) keys.push_back(f.key);
    return keys;
}

std::int64_t clamp_to_field(const SettingField& field, std::int64_t value) {
    return std::clamp(value, field.min, field.max);
}

}  // namespace korvane::controller
