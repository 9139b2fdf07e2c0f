// moments, contacts, xlsx: workbooks, with --fix-keys and --dedup.

#include <map>
#include <memory>

#include "platform/clock.h"
#include "utils/file_checks/check_modes.h"
#include "utils/contacts/contacts_workbook.h"
#include "utils/core/live_settings.h"
#include "utils/formats/xlsx.h"
#include "utils/moments/moments_database.h"

namespace korvane::check {

namespace {

std::string workbook_problem(const formats::XlsxError& e) {
    switch (e.kind()) {
        case formats::XlsxError::Kind::NotZip: return "错误：文件不是有效的 ZIP 文件，可能已损坏或格式不正确！";
        case formats::XlsxError::Kind::NotWorkbook: return std::string("错误：文件格式不正确，无法解析该文件！ (") + e.what() + ")";
        case formats::XlsxError::Kind::Io: break;
    }
    return e.what();
}

std::shared_ptr<const formats::Workbook> open(const std::string& path, Report& report) {
    try {
        return std::make_shared<const formats::Workbook>(formats::read_xlsx(path));
    } catch (const formats::XlsxError& e) {
        report.problem(workbook_problem(e));
        return nullptr;
    }
}

Json rows_json(const formats::Sheet& sheet) {
    Json rows = Json::array();
    const std::size_t width = sheet.max_column();
    for (std::size_t r = 0; r < sheet.rows.size(); ++r) rows.push_back(sheet.row_texts(r, width));
    return rows;
}

std::string row(std::size_t index) { return "第 " + std::to_string(index + 1) + " 行："; }

}  // namespace

Report check_moments(const std::string& path) {
    Report report;
    const auto wb = open(path, report);
    if (!wb) return report;
    const formats::Sheet& sheet = wb->active_sheet();
    report.reading_later = [wb] { return rows_json(wb->active_sheet()); };
    for (const char* header : {moments::kPublishHeader, moments::kPostHeader}) {
        bool found = false;
        for (std::size_t c = 0; !sheet.rows.empty() && c < sheet.rows[0].size(); ++c) found |= sheet.text(0, c) == header;
        if (!found) report.problem(std::string("❌ 未找到列名: ") + header + "（第 1 行没有这一列；无法标记任何动态）");
    }
    std::map<std::string, std::size_t> first_row_of_key;
    for (std::size_t r = 1; r < sheet.rows.size(); ++r) {
        const std::string& text = sheet.text(r, 2);
        const std::string& key = sheet.text(r, 6);
        if (text.empty()) continue;
        const std::string right = moments::post_key(text);
        if (key.empty()) {
            report.problem(row(r) + "G 列没有键：它的状态永远无法标记，所以每个定时都会再次发布"
                                    "（korvane-check moments 文件 --fix-keys 会写入键）");
        } else if (key != right) {
            report.problem(row(r) + "G 列的键与内容不符（korvane-check moments 文件 --fix-keys 会写入正确的键）");
        }
        if (!key.empty()) {
            const auto [it, fresh] = first_row_of_key.emplace(key, r);
            if (!fresh) report.warning(row(r) + "键与第 " + std::to_string(it->second + 1) + " 行相同，更新只改上面那一行");
        }
        if (sheet.text(r, 3).empty()) report.warning(row(r) + "D 列没有图片路径：这一行永远不会被选中");
    }
    return report;
}

Report check_contacts(const std::string& path) {
    Report report;
    const contacts::ContactsLoad loaded = contacts::load_contacts_book(path);
    if (!loaded.ok) {
        report.problem(loaded.message);
        return report;
    }
    const auto wb = open(path, report);
    if (!wb) return report;
    report.reading_later = [wb] { return rows_json(wb->active_sheet()); };
    std::map<std::string, std::size_t> first_row_of_id;
    for (std::size_t i = 0; i < loaded.book.records.size(); ++i) {
        const auto& record = loaded.book.records[i];
        if (record[0].find_first_not_of(" \t") == std::string::npos) {
            report.warning(row(i + 1) + "没有显示名称：群发无法找到这个联系人");
        }
        const auto [it, fresh] = first_row_of_id.emplace(record[2], i + 1);
        if (!fresh) {
            report.warning(row(i + 1) + "微信号与第 " + std::to_string(it->second + 1) + " 行相同，群发时两行一起选中");
        }
    }
    return report;
}

Report check_xlsx(const std::string& path) {
    Report report;
    if (const auto wb = open(path, report)) report.reading_later = [wb] { return rows_json(wb->sheets.front()); };
    return report;
}

Report fix_moments_keys(const std::string& path) {
    Report report;
    platform::RealClock clock;
    try {
        const int changed = moments::MomentsDatabase(path, clock).fix_keys(path);
        report.did("已把键写入 " + std::to_string(changed) + " 行的 G 列");
    } catch (const formats::XlsxError& e) {
        report.problem(workbook_problem(e));
    }
    return report;
}

Report deduplicate_contacts(const std::string& path) {
    Report report;
    const std::string written = contacts::deduplicate_excel_contacts(path);
    if (written.empty()) {
        report.problem("⚠️ 去重保存失败（见上一行）");
    } else {
        report.did("已写入 " + written);
    }
    return report;
}

}  // namespace korvane::check
