#include "utils/settings/settings_table.h"

#include <algorithm>
#include <stdexcept>

namespace korvane::settings {

namespace {

Setting text(const char* section, const char* key, const char* field, std::string fallback = {}) {
    return {key, section, Kind::Text, Storage::File, 0, 0, std::string{}, SettingValue{std::move(fallback)}, field};
}
Setting flag(const char* section, const char* key, const char* field) {
    return {key, section, Kind::Flag, Storage::File, 0, 0, false, SettingValue{false}, field};
}
Setting number(const char* section, const char* key, const char* field, std::int64_t min, std::int64_t max,
               std::int64_t form_default, std::optional<std::int64_t> fallback) {
    std::optional<SettingValue> fb;
    if (fallback) fb = SettingValue{*fallback};
    return {key, section, Kind::Number, Storage::File, min, max, form_default, fb, field};
}

std::vector<Setting> make_table() {
    Setting password = text("Operations", kPasswordKey, "password_edit");
    password.storage = Storage::Credentials;
    Setting selected_pid{kSelectedPidKey, "", Kind::Number, Storage::None, 0, 0, std::monostate{}, std::nullopt, ""};
    Setting selected_account{kSelectedAccountKey, "", Kind::Text, Storage::None, 0, 0, std::string("unknown"),
                             std::nullopt, ""};
    return {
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
        password,
        number("Operations", "post_mounts", "post_mounts_edit", 0, 99, 0, 1),

        text("GroupMessage", "contacts_file_path", "contacts_file_path_edit"),
        text("GroupMessage", "group_message_content", "group_message_content_edit", "config/群发消息.csv"),
        text("GroupMessage", "name_filter", "name_filter"),
        number("GroupMessage", "page_size", "page_size_input", 5, 100, 50, 50),

        selected_pid,
        selected_account,
    };
}

}  // namespace

const std::vector<std::string>& sections() {
    static const std::vector<std::string> names{"General", "Automation", "Operations", "GroupMessage"};
    return names;
}

const std::vector<Setting>& table() {
    static const std::vector<Setting> settings = make_table();
    return settings;
}

const Setting* find(std::string_view key) {
    for (const Setting& s : table())
        if (s.key == key) return &s;
    return nullptr;
}

const Setting& setting(std::string_view key) {
    if (const Setting* s = find(key)) return *s;
    throw std::logic_error("no setting has the key " + std::string(key));
}

std::vector<const Setting*> load_order(const std::string& section) {
    std::vector<const Setting*> order;
    if (section == "Operations") {
        for (const char* key : {"collect_data", "collect_object", "collect_mount", "collect_selected_circle",
                                "collect_selected_and_forward", "wordpress", "wordpress_api", "wordpress_username",
                                kPasswordKey, "post_mounts", "collect_contacts", "export_contact_tags",
                                "export_contact_list", "collect_contacts_period"})
            order.push_back(&setting(key));
        return order;
    }
    for (const Setting& s : table())
        if (s.section == section) order.push_back(&s);
    return order;
}

std::int64_t clamp(const Setting& setting, std::int64_t value) { return std::clamp(value, setting.min, setting.max); }

}  // namespace korvane::settings
