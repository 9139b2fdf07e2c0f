// surface: which identifiers of the flows the running clients show, without touching them.

#include "tools/korvane_check/check_surface.h"

#include <optional>

#include "platform/clock.h"
#include "platform/memory/memory_desktop.h"
#include "utils/file_checks/check_report.h"
#include "utils/core/operator_text.h"
#include "utils/formats/file_io.h"
#include "utils/surface/element_dump.h"
#include "utils/surface/surface_report.h"

namespace korvane::check {

namespace {

constexpr int kMaxDepth = 60;

struct Options {
    bool json = false;
    bool details = false;  // the lines with their lookups, as the log file has them
    std::optional<std::string> dump;
    std::optional<std::string> from;
    int depth = platform::SnapshotLimits{}.max_depth;
};

std::optional<int> whole_number(const std::string& s) {
    if (s.empty() || s.size() > 3 || s.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return std::stoi(s);
}

}  // namespace

int run_surface(const std::vector<std::string>& options, const DesktopSource& desktop, std::ostream& out,
                std::ostream& err) {
    Options o;
    for (std::size_t i = 0; i < options.size(); ++i) {
        const std::string& a = options[i];
        const bool has_value = i + 1 < options.size();
        if (a == "--json") {
            o.json = true;
        } else if (a == "--details") {
            o.details = true;
        } else if ((a == "--dump" || a == "--from") && has_value) {
            (a == "--dump" ? o.dump : o.from) = options[++i];
        } else if (a == "--depth" && has_value) {
            const auto n = whole_number(options[++i]);
            if (!n || *n < 1 || *n > kMaxDepth) {
                err << "korvane-check：--depth 需要 1 到 " << kMaxDepth << " 的整数\n";
                return 2;
            }
            o.depth = *n;
        } else {
            err << "korvane-check：surface 只接受 --json、--details、--dump 文件、--depth N 和 --from 导出文件，不接受 " << a << '\n';
            return 2;
        }
    }

    std::vector<surface::ClientSnapshot> clients;
    if (o.from) {
        try {
            clients = surface::parse_dump(formats::read_file(*o.from));
        } catch (const std::exception& e) {
            err << "korvane-check：无法读取导出文件 " << *o.from << "：" << e.what() << '\n';
            return 1;
        }
    } else {
        platform::Desktop& d = desktop();
        const auto scope = d.enter_thread();
        platform::SnapshotLimits limits;
        limits.max_depth = o.depth;
        clients = surface::read_clients(d, limits);
    }

    const surface::SurfaceReport report = surface::check_clients(clients);
    if (o.json) {
        out << json_text(surface::report_json(report)) << '\n';
    } else {
        for (const std::string& line : surface::report_lines(report))
            out << (o.details ? line : operator_text::for_operator(line)) << '\n';
    }
    if (o.dump) {
        std::string error;
        if (!surface::write_dump(*o.dump, clients, o.depth, error)) {
            err << "korvane-check：无法写入导出文件 " << *o.dump << "：" << error << '\n';
            return 1;
        }
        (o.json ? err : out) << "导出：" << clients.size() << " 个客户端的元素树已写入 " << *o.dump << '\n';
    }
    return report.passes() ? 0 : 1;
}

}  // namespace korvane::check
