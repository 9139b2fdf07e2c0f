#include "utils/file_checks/check_report.h"

namespace korvane::check {

void print_report(const Report& report, const std::string& mode, const std::string& file, std::ostream& out) {
    for (const auto& p : report.problems) out << "problem: " << p << '\n';
    for (const auto& w : report.warnings) out << "warning: " << w << '\n';
    for (const auto& d : report.done) out << "done: " << d << '\n';
    for (const auto& n : report.notes) out << n << '\n';
    out << mode << ' ' << file << ": " << report.problems.size()
        << (report.problems.size() == 1 ? " problem, " : " problems, ") << report.warnings.size()
        << (report.warnings.size() == 1 ? " warning" : " warnings")
        << (report.problems.empty() ? " — the program reads this file" : " — the program will not read this file as meant")
        << '\n';
}

std::string json_text(const Json& j) { return j.dump(2, ' ', false, Json::error_handler_t::replace); }

}  // namespace korvane::check
