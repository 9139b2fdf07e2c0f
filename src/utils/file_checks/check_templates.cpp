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

std::string row(std::size_t n) { return "第 " + std::to_string(n) + " 行："; }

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
            report.warning(row(n) + "没有回复列；这一行被跳过");
            continue;
        }
        if (key.empty()) {
            report.warning(row(n) + "关键词为空：不勾选严格匹配时它回复每一条消息，它下面的行永远用不到");
        }
        const std::string answer = replies::trim_blanks(r[1]);
        const bool group = answer.find("加群|") != std::string::npos;
        const bool file = !group && answer.find("附件|") != std::string::npos;
        const bool reply = answer.find("回复|") != std::string::npos;
        if (!group && !file && !reply) {
            report.problem(row(n) + "回复内容「" + answer + "」不含 回复|、加群|、附件| 中的任何一个；只记日志，什么也不发送");
        } else if (file) {
            const std::string target = answer.substr(answer.rfind('|') + 1);
            std::error_code ec;
            if (!fs::exists(fs::u8path(target), ec)) report.warning(row(n) + "附件 " + target + " 在这里不存在");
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
            if (++defaults > 1) report.warning(row(n) + "又一个默认行 \"*\"：它取代前面的那一个");
        } else if (key.empty()) {
            report.warning(row(n) + "关键词为空：不勾选严格匹配时它匹配每一个好友请求");
        }
        if (r.size() > 6) report.warning(row(n) + "第六列之后的列被忽略");
    }
    if (defaults == 0) report.warning("没有默认行 \"*\"：不匹配任何关键词的请求没有规则可用");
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
        if (items->empty()) report.problem("这个模板加载不出任何消息");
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
