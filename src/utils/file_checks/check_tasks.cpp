// tasks: the mass-message task file, loaded and normalised as at start-up.

#include "utils/file_checks/check_modes.h"
#include "utils/massmsg/task_file.h"

namespace korvane::check {

Report check_tasks(const std::string& path) {
    Report report;
    std::vector<std::string> log;
    const massmsg::TaskQueue queue =
        massmsg::load_mass_message_tasks(path, [&](const std::string& l) { log.push_back(l); }, false);
    for (const auto& line : log) report.problem(line);
    if (!report.problems.empty()) return report;
    report.reading = Json::array();
    for (const auto& task : queue.tasks) {
        report.reading.push_back(task);
        const std::string id = "task " + task["ID"].dump() + ": ";
        const Json contacts = task.value("contacts", Json::array());
        if (!contacts.is_array()) {
            report.problem(id + "\"contacts\" is not a list of contacts");
        } else {
            for (const auto& c : contacts) {
                if (!c.is_array() || c.size() != 8 || !std::all_of(c.begin(), c.end(), [](const Json& f) { return f.is_string(); })) {
                    report.problem(id + "a contact is not a list of 8 texts: " + c.dump());
                    break;
                }
            }
        }
        for (const auto& m : task["messages"]) {
            if (!m.is_array() || m.size() != 2 || !m[0].is_string() || !m[1].is_string()) {
                report.problem(id + "a message is not a [type, content] pair: " + m.dump());
                break;
            }
        }
        for (const char* member : {"send_count", "rest_time"}) {
            const Json v = task.value(member, Json());
            if (!v.is_number_integer() || v.get<long long>() < 1) {
                report.problem(id + "\"" + member + "\" is not a whole number of at least 1: " + v.dump());
            }
        }
    }
    return report;
}

}  // namespace korvane::check
