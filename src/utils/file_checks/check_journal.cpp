// journal: the journal of actions, read only: its integrity, its schema version, and how many
// actions of each kind it holds per day and outcome.

#include "utils/file_checks/check_modes.h"
#include "utils/formats/file_io.h"
#include "utils/journal/journal.h"

namespace korvane::check {

Report check_journal(const std::string& path) {
    Report report;
    if (!formats::file_exists(path)) {
        report.problem("no such file");
        return report;
    }
    const journal::Journal book(path, journal::Journal::Mode::ReadOnly);
    if (!book.is_open()) {
        report.problem("cannot be opened: " + book.error());
        return report;
    }
    const std::vector<std::string> integrity = book.integrity_check();
    if (integrity != std::vector<std::string>{"ok"})
        for (const std::string& line : integrity) report.problem("integrity: " + line);
    const int version = book.schema_version();
    const int current = journal::current_schema_version();
    if (version > current)
        report.problem("schema version " + std::to_string(version) + " is newer than this program's " +
                       std::to_string(current) + ": the program records nothing into it");
    else if (version < current)
        report.warning("schema version " + std::to_string(version) + ": the program upgrades it to " +
                       std::to_string(current) + " when it next starts");
    report.note("schema version " + std::to_string(version) + ", " + std::to_string(book.count()) + " rows");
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
