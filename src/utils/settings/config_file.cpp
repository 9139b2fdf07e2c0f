#include "utils/settings/config_file.h"

#include <exception>

#include "utils/core/utf8.h"
#include "utils/formats/file_io.h"
#include "utils/formats/ini.h"
#include "utils/settings/settings_table.h"

namespace korvane::settings {

namespace {

std::string value_text(const Setting& setting, const SettingValue& value) {
    switch (setting.kind) {
        case Kind::Flag: {
            const bool* b = std::get_if<bool>(&value);
            return b && *b ? "True" : "False";
        }
        case Kind::Number: {
            const std::int64_t* i = std::get_if<std::int64_t>(&value);
            return std::to_string(i ? *i : setting.min);
        }
        case Kind::Text: {
            // The reader takes "%%" for one "%": every percent sign is doubled, so any text
            // (a lone "%" too) reads back as it was typed.
            const std::string* s = std::get_if<std::string>(&value);
            std::string out;
            for (const char c : s ? *s : std::string{}) out += c == '%' ? std::string("%%") : std::string(1, c);
            return out;
        }
    }
    return {};
}

}  // namespace

void ConfigFile::apply_section(const formats::IniDocument& doc, const std::string& section, std::string& at_key,
                               bool& moved) {
    for (const Setting* setting : load_order(section)) {
        const std::string& key = setting->key;
        at_key = key;
        const std::optional<std::string> raw = doc.get(section, key);
        if (setting->storage == Storage::Credentials) {
            // A secret found in the file moves to the store; the file is rewritten without it.
            if (raw && !raw->empty()) {
                form_.set_field_value(key, *raw);
                // Out of the file only once the store holds it: otherwise it would exist nowhere.
                if (passwords_.save(*raw))
                    moved = true;
                else
                    log_("⚠️ WordPress 密码仍留在 " + path_ + " 中，系统凭据存储可用后再移出。");
            } else {
                form_.set_field_value(key, passwords_.load());
            }
            continue;
        }
        if (!raw) {
            if (!setting->fallback) throw formats::IniError("[" + section + "] 缺少键 " + key);
            form_.set_field_value(key, *setting->fallback);
            continue;
        }
        switch (setting->kind) {
            case Kind::Flag:
                form_.set_field_value(key, formats::ini_boolean(*raw));
                break;
            case Kind::Number:
                form_.set_field_value(key, clamp(*setting, formats::ini_integer(*raw)));
                break;
            case Kind::Text:
                form_.set_field_value(key, *raw);
                break;
        }
    }
    at_key.clear();
}

bool ConfigFile::load() {
    load_error_.clear();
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
        for (const std::string& section : sections()) {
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
        load_error_ = e.what();
        if (load_error_.empty()) load_error_ = "?";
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
    for (const std::string& section : sections()) doc.add_section(section);
    for (const Setting& setting : table()) {
        if (setting.storage != Storage::File) continue;
        doc.section(setting.section)->set(setting.key, value_text(setting, form_.field_value(setting.key)));
    }
    return formats::render_ini(doc);
}

bool ConfigFile::save() {
    save_error_.clear();
    if (!formats::file_exists(path_)) log_("配置文件 " + path_ + " 不存在，正在创建新文件...");
    if (load_failed() && formats::file_exists(path_)) {
        // The operator's file did not load, so the form holds defaults: keep their text.
        const std::string copy = formats::keep_unreadable_copy(path_);
        if (copy.empty()) {
            save_error_ = "无法加载的配置文件 " + path_ + " 不能另存，未保存，以免覆盖原文件。";
            log_("保存配置时出错: " + save_error_);
            return false;
        }
        log_("⚠️ 已将无法加载的配置文件另存为: " + copy);
        load_error_.clear();
    }
    try {
        const std::string text = render();
        const SettingValue password = form_.field_value(kPasswordKey);
        const std::string* secret = std::get_if<std::string>(&password);
        const std::string to_store = secret ? *secret : std::string{};
        password_not_stored_ = !passwords_.save(to_store) && !to_store.empty();
        formats::write_file_atomically(path_, text);
    } catch (const std::exception& e) {
        save_error_ = e.what();
        log_("保存配置时出错: " + save_error_);
        return false;
    }
    return true;
}

}  // namespace korvane::settings
