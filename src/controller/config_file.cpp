#include "controller/config_file.h"

#include <exception>
#include <typeinfo>

#include "controller/settings_schema.h"
#include "utils/core/utf8.h"
#include "utils/formats/file_io.h"
#include "utils/formats/ini.h"

namespace korvane::controller {

namespace {

std::string value_text(const SettingField& field, const SettingValue& value) {
    switch (field.kind) {
        case FieldKind::Bool: {
            const bool* b = std::get_if<bool>(&value);
            return b && *b ? "True" : "False";
        }
        case FieldKind::Int: {
            const std::int64_t* i = std::get_if<std::int64_t>(&value);
            return std::to_string(i ? *i : field.min);
        }
        case FieldKind::Text: {
            const std::string* s = std::get_if<std::string>(&value);
            return s ? *s : std::string{};
        }
    }
    return {};
}

}  // namespace

void ConfigFile::apply_section(const formats::IniDocument& doc, const std::string& section, std::string& at_key, bool& moved) {
    for (const std::string& key : load_order(section)) {
        at_key = key;
        const SettingField& field = *find_setting(key);
        const std::optional<std::string> raw = doc.get(section, key);
        if (key == kPasswordKey) {
            if (raw && !raw->empty()) {
                form_.set_field_value(key, *raw);
                passwords_.save(*raw);
                moved = true;
            } else {
                form_.set_field_value(key, passwords_.load());
            }
            continue;
        }
        if (!raw) {
            if (!field.fallback) throw formats::IniError("[" + section + "] 缺少键 " + key);
            form_.set_field_value(key, *field.fallback);
            continue;
        }
        switch (field.kind) {
            case FieldKind::Bool:
                form_.set_field_value(key, formats::ini_boolean(*raw));
                break;
            case FieldKind::Int:
                form_.set_field_value(key, clamp_to_field(field, formats::ini_integer(*raw)));
                break;
            case FieldKind::Text:
                form_.set_field_value(key, *raw);
                break;
        }
    }
    at_key.clear();
}

bool ConfigFile::load() {
    if (!formats::file_exists(path_)) {
        log_("配置文件 " + path_ + " 不存在，无法加载配置。将使用默认值。");
        return false;
    }
    std::string at_section;
    std::string at_key;
    bool moved = false;
    try {
        const std::string text = formats::read_file(path_);
        if (!utf8::is_valid(text)) throw formats::IniError("文件不是有效的 UTF-8 文本");
        const formats::IniDocument doc = formats::parse_ini(text);
        log_("正在加载配置文件: " + path_);
        for (const std::string& section : settings_sections()) {
            at_section = section;
            if (!doc.section(section)) {
                log_("警告: config.ini 缺少 [" + section + "] 部分。");
                continue;
            }
            apply_section(doc, section, at_key, moved);
        }
    } catch (const std::exception& e) {
        log_("加载配置时发生严重错误: " + std::string(e.what()));
        std::string trace = "诊断信息:\n  文件: " + path_;
        if (!at_section.empty()) trace += "\n  部分: [" + at_section + "]";
        if (!at_key.empty()) trace += "\n  键: " + at_key;
        trace += "\n  错误: " + std::string(e.what());
        log_(trace);
        return false;
    }
    log_("配置文件已加载并更新UI。");
    if (moved) {
        // The password stood in the file: write the file again without it.
        try {
            formats::write_file_atomically(path_, render());
        } catch (const std::exception& e) {
            log_("保存配置时出错: " + std::string(e.what()));
        }
    }
    return true;
}

std::string ConfigFile::render() const {
    formats::IniDocument doc;
    for (const std::string& section : settings_sections()) doc.add_section(section);
    for (const SettingField& field : settings_fields()) {
        if (field.key == kPasswordKey) continue;
        doc.section(field.section)->set(field.key, value_text(field, form_.field_value(field.key)));
    }
    return formats::render_ini(doc);
}

bool ConfigFile::save() {
    if (!formats::file_exists(path_)) log_("配置文件 " + path_ + " 不存在，正在创建新文件...");
    try {
        // Rendering first: a value with a lone "%" fails the save before anything is written.
        const std::string text = render();
        const SettingValue password = form_.field_value(kPasswordKey);
        const std::string* secret = std::get_if<std::string>(&password);
        passwords_.save(secret ? *secret : std::string{});
        formats::write_file_atomically(path_, text);
    } catch (const std::exception& e) {
        log_("保存配置时出错: " + std::string(e.what()));
        return false;
    }
    return true;
}

}  // namespace korvane::controller
