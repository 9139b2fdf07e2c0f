// replies, rules, content, csv: the operator's CSV files.

#include <filesystem>

#include "utils/file_checks/check_modes.h"
#include "utils/formats/csv.h"
#include "utils/formats/file_io.h"
#include "utils/massmsg/content_template.h"
#include "utils/replies/reply_template.h"

namespace korvane::check {

namespace {

namespace fs = std::filesystem;

// The records as the lookup reads them, or nothing (with the lookup's own failure line).
std::optional<std::vector<formats::CsvRecord>> read_template(const std::string& path, Report& report) {
    std::error_code ec;
    if (!fs::exists(fs::u8path(path), ec)) {
        report.problem("⚠️ 找不到模板文件：" + path);
        return std::nullopt;
    }
    try {
        return formats::parse_csv(formats::read_file(path), formats::InvalidUtf8::Fail);
    } catch (const std::exception& e) {
        report.problem(std::string("⚠️ 读取模板文件出错：") + e.what());
        return std::nullopt;
    }
}

Json records_json(const std::vector<formats::CsvRecord>& records, bool skip_empty) {
    Json out = Json::array();
    for (const auto& r : records) {
        if (skip_empty && r.empty()) continue;
        out.push_back(r);
    }
    return out;
}

std::string row(std::size_t n) { return "row " + std::to_string(n) + ": "; }

}  // namespace

Report check_replies(const std::string& path) {
    Report report;
    const auto records = read_template(path, report);
    if (!records) return report;
    report.reading = records_json(*records, true);
    std::size_t n = 0;
    for (const auto& r : *records) {
        ++n;
        if (r.empty()) continue;
        const std::string key = replies::trim_blanks(r[0]);
        if (r.size() < 2) {
            report.warning(row(n) + "no answer column; the row is passed over");
            continue;
        }
        if (key.empty()) {
            report.warning(row(n) + "empty keyword: with strict_matching off it answers every message, and no row "
                                    "below it is ever reached");
        }
        const std::string answer = replies::trim_blanks(r[1]);
        const bool group = answer.find("加群|") != std::string::npos;
        const bool file = !group && answer.find("附件|") != std::string::npos;
        const bool reply = answer.find("回复|") != std::string::npos;
        if (!group && !file && !reply) {
            report.problem(row(n) + "the answer 「" + answer + "」 has none of 回复|, 加群|, 附件|; it is logged and nothing is sent");
        } else if (file) {
            const std::string target = answer.substr(answer.rfind('|') + 1);
            std::error_code ec;
            if (!fs::exists(fs::u8path(target), ec)) report.warning(row(n) + "the attachment " + target + " does not exist here");
        }
    }
    return report;
}

Report check_rules(const std::string& path) {
    Report report;
    const auto records = read_template(path, report);
    if (!records) return report;
    report.reading = records_json(*records, true);
    std::size_t n = 0, defaults = 0;
    for (const auto& r : *records) {
        ++n;
        if (r.empty()) continue;
        const std::string key = replies::trim_blanks(r[0]);
        if (key == "*") {
            if (++defaults > 1) report.warning(row(n) + "another default row \"*\": it replaces the earlier one");
        } else if (key.empty()) {
            report.warning(row(n) + "empty keyword: with strict_matching off it matches every friend request");
        }
        if (r.size() > 6) report.warning(row(n) + "columns after the sixth are ignored");
    }
    if (defaults == 0) report.warning("no default row \"*\": requests that match no keyword get no rule");
    return report;
}

Report check_content(const std::string& path) {
    Report report;
    std::vector<std::string> log;
    const auto items = massmsg::load_group_message_template(path, [&](const std::string& l) { log.push_back(l); });
    for (const auto& line : log) {
        if (line.rfind("✅", 0) != 0) report.problem(line);
    }
    if (items) {
        report.reading = Json::array();
        for (const auto& [type, content] : *items) report.reading.push_back(Json::array({type, content}));
        if (items->empty()) report.problem("no message loads from this template");
    }
    return report;
}

Report check_csv(const std::string& path) {
    Report report;
    try {
        report.reading = records_json(formats::parse_csv(formats::read_file(path), formats::InvalidUtf8::Fail), false);
    } catch (const std::exception& e) {
        report.problem(e.what());
    }
    return report;
}

}  // namespace korvane::check
