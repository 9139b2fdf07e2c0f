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
        const std::string id = "任务 " + task["ID"].dump() + "：";
        const Json contacts = task.value("contacts", Json::array());
        if (!contacts.is_array()) {
            report.problem(id + "\"contacts\" 不是联系人列表");
        } else {
            for (const auto& c : contacts) {
                if (!c.is_array() || c.size() != 8 || !std::all_of(c.begin(), c.end(), [](const Json& f) { return f.is_string(); })) {
                    report.problem(id + "有联系人不是 8 个文字组成的列表：" + c.dump());
                    break;
                }
            }
        }
        for (const auto& m : task["messages"]) {
            if (!m.is_array() || m.size() != 2 || !m[0].is_string() || !m[1].is_string()) {
                report.problem(id + "有消息不是 [类型, 内容] 两项：" + m.dump());
                break;
            }
        }
        for (const char* member : {"send_count", "rest_time"}) {
            const Json v = task.value(member, Json());
            if (!v.is_number_integer() || v.get<long long>() < 1) {
                report.problem(id + "\"" + member + "\" 不是不小于 1 的整数：" + v.dump());
            }
        }
    }
    return report;
}

}  // namespace korvane::check
