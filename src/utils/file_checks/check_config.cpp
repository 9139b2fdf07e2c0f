// config: reads the settings file as the load does and reports every key the load would fail on.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "utils/file_checks/check_modes.h"
#include "utils/formats/ini.h"
#include "utils/formats/text_rules.h"
#include "utils/settings/settings_table.h"

namespace korvane::check {

namespace {

std::string severe(const std::string& error) { return "加载配置时发生严重错误: " + error; }

bool known(const std::string& section, const std::string& key) {
    const settings::Setting* s = settings::find(key);
    return s && s->section == section;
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
                if (!known(s.name(), key)) report.warning("程序不读取这个键，但：" + std::string(e.what()));
            }
        }
        report.reading[s.name()] = keys;
    }

    for (const std::string& section : settings::sections()) {
        if (doc.section(section) == nullptr) {
            report.warning("警告: config.ini 缺少 [" + section + "] 部分。（表单保留原有的值）");
            continue;
        }
        for (const settings::Setting& k : settings::table()) {
            if (k.section != section) continue;
            std::optional<std::string> value;
            try {
                value = doc.get(section, k.key);
            } catch (const formats::IniError& e) {
                report.problem(severe(e.what()));
                continue;
            }
            if (!value) {
                if (!k.fallback) report.problem(severe("[" + section + "] 缺少键 " + k.key));
                continue;
            }
            try {
                if (k.kind == settings::Kind::Flag) {
                    doc.get_bool(section, k.key);
                } else if (k.kind == settings::Kind::Number) {
                    const std::int64_t n = doc.get_int(section, k.key);
                    if (n < k.min || n > k.max) {
                        report.warning("[" + section + "] " + k.key + " = " + std::to_string(n) + " 显示为 " +
                                       std::to_string(settings::clamp(k, n)) + "（范围 " + std::to_string(k.min) +
                                       " 到 " + std::to_string(k.max) + "）");
                    }
                } else if (k.storage == settings::Storage::Credentials && !value->empty()) {
                    report.warning("[Operations] wordpress_password 以明文写在文件中；下次加载时会移入系统凭据存储并改写文件");
                }
            } catch (const formats::IniError& e) {
                report.problem(severe(e.what()));
            }
        }
    }
    for (const auto& s : doc.sections()) {
        const std::vector<std::string>& read = settings::sections();
        if (std::find(read.begin(), read.end(), s.name()) == read.end()) {
            report.warning("程序不读取 [" + s.name() + "] 部分，下次保存时会删去");
            continue;
        }
        for (const auto& entry : s.entries()) {
            std::string key = entry.key;
            for (auto& c : key) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            if (!known(s.name(), key)) {
                report.warning("程序不读取 [" + s.name() + "] " + key + "，下次保存时会删去");
            }
        }
    }
    return report;
}

}  // namespace korvane::check
