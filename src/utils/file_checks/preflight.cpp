#include "utils/file_checks/preflight.h"

#include <algorithm>
#include <filesystem>

#include "utils/file_checks/check_modes.h"

namespace korvane::check {

namespace {

namespace fs = std::filesystem;

void add(std::vector<RunFile>& files, RunFile f) {
    const bool known = std::any_of(files.begin(), files.end(), [&](const RunFile& g) {
        return g.kind == f.kind && g.path == f.path;
    });
    if (!known) files.push_back(std::move(f));
}

Report check_image_folder(const std::string& path) {
    Report r;
    std::error_code ec;
    const fs::path p = fs::u8path(path);
    if (!fs::exists(p, ec))
        r.problem("⚠️ 图片文件夹不存在：" + path);
    else if (!fs::is_directory(p, ec))
        r.problem("⚠️ 图片文件夹不是文件夹：" + path);
    return r;
}

}  // namespace

std::vector<RunFile> files_of_run(const LiveSettings& s, RunKind run, const monitoring::MonitorSteps& steps) {
    namespace keys = settings::keys;
    using Kind = RunFile::Kind;
    std::vector<RunFile> files;
    if (run == RunKind::Monitoring) {
        for (const monitoring::MonitorStep& step : steps.steps) {
            if (!step.setting->read(s)) continue;
            for (const monitoring::StepFile& f : step.files) add(files, {step.label, f.what, f.path->read_trimmed(s), f.kind});
        }
    } else {
        // Collection creates the image folder itself; it and publishing read the database.
        const std::string database = keys::circle_database.read_trimmed(s);
        if (keys::collect_data.read(s)) add(files, {"采集朋友圈", "朋友圈数据文件", database, Kind::Moments});
        if (keys::wordpress.read(s)) add(files, {"发布到 WordPress", "朋友圈数据文件", database, Kind::Moments});
    }
    return files;
}

std::vector<std::string> preflight_lines(const std::vector<RunFile>& files) {
    std::vector<std::string> lines;
    for (const RunFile& f : files) {
        const std::string head = "⚠️ 启动前检查 [" + f.feature + "] " + f.what + " ";
        if (f.path.empty()) {
            lines.push_back(head + "未设置路径");
            continue;
        }
        Report r;
        switch (f.kind) {
            case RunFile::Kind::Replies: r = check_replies(f.path); break;
            case RunFile::Kind::Rules: r = check_rules(f.path); break;
            case RunFile::Kind::Moments: r = check_moments(f.path); break;
            case RunFile::Kind::ImageFolder: r = check_image_folder(f.path); break;
        }
        for (const std::string& p : r.problems) lines.push_back(head + f.path + ": " + p);
    }
    return lines;
}

}  // namespace korvane::check
