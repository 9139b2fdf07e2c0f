// journal: the journal of actions, read only: its integrity, its schema version, and how many
// actions of each kind it holds per day and outcome.

#include "utils/file_checks/check_modes.h"
#include "utils/formats/file_io.h"
#include "utils/journal/journal.h"

namespace korvane::check {

Report check_journal(const std::string& path) {
    Report report;
    if (!formats::file_exists(path)) {
        report.problem("文件不存在");
        return report;
    }
    const journal::Journal book(path, journal::Journal::Mode::ReadOnly);
    if (!book.is_open()) {
        report.problem("无法打开：" + book.error());
        return report;
    }
    const std::vector<std::string> integrity = book.integrity_check();
    if (integrity != std::vector<std::string>{"ok"})
        for (const std::string& line : integrity) report.problem("完整性：" + line);
    const int version = book.schema_version();
    const int current = journal::current_schema_version();
    if (version > current)
        report.problem("结构版本 " + std::to_string(version) + " 比本程序的 " + std::to_string(current) +
                       " 新：程序不会向其中记录");
    else if (version < current)
        report.warning("结构版本 " + std::to_string(version) + "：程序下次启动时把它升级到 " + std::to_string(current));
    report.note("结构版本 " + std::to_string(version) + "，" + std::to_string(book.count()) + " 行");
    report.reading = Json::array();
    for (const journal::DayKindCount& day : book.summary_by_day_and_kind()) {
        std::string line = day.day + " " + journal::kind_label(day.kind) + ":";
        Json entry = {{"day", day.day}, {"kind", day.kind}};
        for (const auto& [code, n] : day.by_outcome) {
            const auto outcome = journal::outcome_from_code(code);
            line += std::string(" ") + (outcome ? journal::outcome_label(*outcome) : code.c_str()) + " " + std::to_string(n);
            entry[code] = n;
        }
        report.note(line);
        report.reading.push_back(entry);
    }
    return report;
}

}  // namespace korvane::check
