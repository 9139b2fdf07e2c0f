#include "utils/file_checks/check_report.h"

namespace korvane::check {

void print_report(const Report& report, const std::string& mode, const std::string& file, std::ostream& out) {
    for (const auto& p : report.problems) out << "问题：" << p << '\n';
    for (const auto& w : report.warnings) out << "提醒：" << w << '\n';
    for (const auto& d : report.done) out << "完成：" << d << '\n';
    for (const auto& n : report.notes) out << n << '\n';
    out << mode << ' ' << file << "：" << report.problems.size() << " 个问题，" << report.warnings.size() << " 个提醒"
        << (report.problems.empty() ? " — 程序能读取这个文件" : " — 程序不能按预期读取这个文件") << '\n';
}

std::string json_text(const Json& j) { return j.dump(2, ' ', false, Json::error_handler_t::replace); }

}  // namespace korvane::check
