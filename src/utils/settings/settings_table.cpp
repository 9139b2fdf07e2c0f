#include "utils/settings/settings_table.h"

#include <algorithm>
#include <stdexcept>

namespace korvane::settings {

namespace {

SettingValue value_of(const rows::Value& v) {
    switch (v.is) {
        case rows::Value::Is::Flag: return v.flag;
        case rows::Value::Is::Number: return v.number;
        case rows::Value::Is::Text: return std::string(v.text);
        case rows::Value::Is::Nothing: break;
    }
    return std::monostate{};
}

std::vector<Setting> make_table() {
    std::vector<Setting> settings;
    for (const rows::Row& r : rows::kRows) {
        std::optional<SettingValue> fallback;
        if (r.fallback) fallback = value_of(*r.fallback);
        settings.push_back({std::string(r.key), std::string(r.section), r.kind, r.storage, r.min, r.max,
                            value_of(r.form_default), std::move(fallback), std::string(r.field)});
    }
    return settings;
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
