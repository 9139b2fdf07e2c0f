// config: reads the settings file as the load does and reports every key the load would fail on.

#include <algorithm>
#include <cstdint>

#include "tools/korvane_check/check_modes.h"
#include "utils/formats/ini.h"
#include "utils/formats/text_rules.h"

namespace korvane::check {

namespace {

// The settings file's keys: section, key, kind (B check box, N number, T text), range, and
// whether a present section without the key makes the load fail.
struct KeySpec {
    const char* section;
    const char* key;
    char kind;
    std::int64_t low, high;
    bool required;
};

const KeySpec kKeys[] = {
    {"General", "weixin_directory", 'T', 0, 0, false},
    {"General", "timer_task_fast", 'N', 1, 600, true},
    {"General", "timer_task_slow", 'N', 1, 36000, true},
    {"General", "circle_database", 'T', 0, 0, false},
    {"General", "image_save", 'T', 0, 0, false},
    {"Automation", "auto_friend", 'B', 0, 0, false},
    {"Automation", "auto_pass_friend", 'T', 0, 0, false},
    {"Automation", "auto_reply", 'B', 0, 0, false},
    {"Automation", "reply_message_file", 'T', 0, 0, false},
    {"Automation", "strict_matching", 'B', 0, 0, false},
    {"Automation", "auto_like", 'B', 0, 0, false},
    {"Automation", "auto_like_pages", 'N', 1, 100, false},
    {"Automation", "auto_like_person", 'T', 0, 0, false},
    {"Automation", "timed_post", 'B', 0, 0, false},
    {"Automation", "post_time", 'T', 0, 0, false},
    {"Automation", "follow_friend", 'B', 0, 0, false},
    {"Automation", "follow_friend_edit", 'T', 0, 0, false},
    {"Automation", "allow_to_see", 'B', 0, 0, false},
    {"Automation", "not_allow_to_see", 'B', 0, 0, false},
    {"Automation", "tag_privilege", 'T', 0, 0, false},
    {"Automation", "text_replace", 'B', 0, 0, false},
    {"Automation", "text_replace_edit", 'T', 0, 0, false},
    {"Automation", "sync_group", 'B', 0, 0, false},
    {"Automation", "sync_group_edit", 'T', 0, 0, false},
    {"Automation", "sync_group_keyword", 'T', 0, 0, false},
    {"Automation", "sync_group_list", 'T', 0, 0, false},
    {"Automation", "sync_pause_count", 'N', 1, 9, false},
    {"Automation", "sync_pause_min", 'N', 1, 3, false},
    {"Automation", "sync_pause_max", 'N', 10, 30, false},
    {"Operations", "collect_data", 'B', 0, 0, false},
    {"Operations", "collect_object", 'T', 0, 0, false},
    {"Operations", "collect_mount", 'N', 1, 100, false},
    {"Operations", "collect_selected_circle", 'B', 0, 0, false},
    {"Operations", "collect_selected_and_forward", 'B', 0, 0, false},
    {"Operations", "collect_contacts", 'B', 0, 0, false},
    {"Operations", "export_contact_tags", 'B', 0, 0, false},
    {"Operations", "export_contact_list", 'B', 0, 0, false},
    {"Operations", "collect_contacts_period", 'N', 2, 60, false},
    {"Operations", "wordpress", 'B', 0, 0, false},
    {"Operations", "wordpress_api", 'T', 0, 0, false},
    {"Operations", "wordpress_username", 'T', 0, 0, false},
    {"Operations", "wordpress_password", 'T', 0, 0, false},
    {"Operations", "post_mounts", 'N', 0, 99, false},
    {"GroupMessage", "contacts_file_path", 'T', 0, 0, false},
    {"GroupMessage", "group_message_content", 'T', 0, 0, false},
    {"GroupMessage", "name_filter", 'T', 0, 0, false},
    {"GroupMessage", "page_size", 'N', 5, 100, false},
};

const char* const kSections[] = {"General", "Automation", "Operations", "GroupMessage"};

std::string severe(const std::string& error) { return "加载配置时发生严重错误: " + error; }

bool known(const std::string& section, const std::string& key) {
    return std::any_of(std::begin(kKeys), std::end(kKeys),
                       [&](const KeySpec& k) { return section == k.section && key == k.key; });
}

}  // namespace

Report check_config(const std::string& path) {
    Report report;
    formats::IniDocument doc;
    try {
        doc = formats::load_ini(path);
    } catch (const formats::IniError& e) {
        report.problem(severe(e.what()));
        return report;
    }

    // What the program reads: every section with its keys (lower case) after percent processing.
    report.reading = Json::object();
    for (const auto& s : doc.sections()) {
        Json keys = Json::object();
        for (const auto& key : doc.keys(s.name())) {
            try {
                keys[key] = *doc.get(s.name(), key);
            } catch (const formats::IniError& e) {
                if (!known(s.name(), key)) report.warning("the program does not read this key, but: " + std::string(e.what()));
            }
        }
        report.reading[s.name()] = keys;
    }

    for (const char* section : kSections) {
        if (doc.section(section) == nullptr) {
            report.warning(std::string("警告: config.ini 缺少 [") + section + "] 部分。 (the form keeps its values)");
            continue;
        }
        for (const auto& k : kKeys) {
            if (std::string(k.section) != section) continue;
            std::optional<std::string> value;
            try {
                value = doc.get(section, k.key);
            } catch (const formats::IniError& e) {
                report.problem(severe(e.what()));
                continue;
            }
            if (!value) {
                if (k.required) report.problem(severe(std::string("[") + section + "] has no key " + k.key));
                continue;
            }
            try {
                if (k.kind == 'B') {
                    doc.get_bool(section, k.key);
                } else if (k.kind == 'N') {
                    const std::int64_t n = doc.get_int(section, k.key);
                    if (n < k.low || n > k.high) {
                        report.warning(std::string("[") + section + "] " + k.key + " = " + std::to_string(n) +
                                       " is shown as " + std::to_string(std::clamp(n, k.low, k.high)) + " (range " +
                                       std::to_string(k.low) + " to " + std::to_string(k.high) + ")");
                    }
                } else if (std::string(k.key) == "wordpress_password" && !value->empty()) {
                    report.warning("[Operations] wordpress_password stands in the file in clear; the next load moves "
                                   "it to the credential store and rewrites the file");
                }
            } catch (const formats::IniError& e) {
                report.problem(severe(e.what()));
            }
        }
    }
    for (const auto& s : doc.sections()) {
        if (std::find(std::begin(kSections), std::end(kSections), s.name()) == std::end(kSections)) {
            report.warning("section [" + s.name() + "] is not read by the program and is dropped at the next save");
            continue;
        }
        for (const auto& entry : s.entries()) {
            std::string key = entry.key;
            for (auto& c : key) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            if (!known(s.name(), key)) {
                report.warning("[" + s.name() + "] " + key + " is not read by the program and is dropped at the next save");
            }
        }
    }
    return report;
}

}  // namespace korvane::check
