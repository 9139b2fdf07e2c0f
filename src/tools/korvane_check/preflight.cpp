#include "tools/korvane_check/preflight.h"

#include <algorithm>
#include <filesystem>

#include "tools/korvane_check/check_modes.h"
#include "utils/core/utf8.h"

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

std::vector<RunFile> files_of_run(const LiveSettings& s, RunKind run) {
    using Kind = RunFile::Kind;
    std::vector<RunFile> files;
    const std::string database = utf8::trim(s.get_text("circle_database"));
    const std::string images = utf8::trim(s.get_text("image_save"));
    if (run == RunKind::Monitoring) {
        if (s.get_bool("auto_reply"))
            add(files, {"自动回复", "回复模板", utf8::trim(s.get_text("reply_message_file")), Kind::Replies});
        if (s.get_bool("auto_friend"))
            add(files, {"自动通过好友", "验证规则文件", utf8::trim(s.get_text("auto_pass_friend")), Kind::Rules});
        // Posting reads the next post from the database and its pictures from the image folder.
        for (const auto& [key, label] : {std::pair<const char*, const char*>{"timed_post", "定时发圈"},
                                         std::pair<const char*, const char*>{"follow_friend", "跟圈"}}) {
            if (!s.get_bool(key)) continue;
            add(files, {label, "朋友圈数据文件", database, Kind::Moments});
            add(files, {label, "朋友圈图片保存", images, Kind::ImageFolder});
        }
    } else {
        // Collection creates the image folder itself; it and publishing read the database.
        if (s.get_bool("collect_data")) add(files, {"采集朋友圈", "朋友圈数据文件", database, Kind::Moments});
        if (s.get_bool("wordpress")) add(files, {"发布到 WordPress", "朋友圈数据文件", database, Kind::Moments});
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
