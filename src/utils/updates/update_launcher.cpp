#include "utils/updates/update_launcher.h"

#include <exception>
#include <system_error>
#include <vector>

namespace korvane::updates {

namespace {
constexpr const char* kUpdater = "update.exe";

// A path compared as Windows does: either slash, any case, "." and ".." resolved.
std::string comparable(std::string path) {
    for (char& c : path) {
        if (c == '\\') c = '/';
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return std::filesystem::u8path(path).lexically_normal().generic_u8string();
}
}  // namespace

void check_for_updates(platform::Desktop& desktop, const std::filesystem::path& working_directory,
                       const DetachedStarter& start_detached, const LineSink& log) {
    // Only the updater of this folder: another program's update.exe is none of ours to end.
    const std::string own = comparable((working_directory / kUpdater).u8string());
    try {
        std::vector<long> ours;
        for (const platform::ProcessInfo& p : desktop.list_processes(kUpdater)) {
            if (!p.path.empty() && comparable(p.path) == own)
                ours.push_back(p.pid);
            else
                console_line("跳过不属于本程序的 update.exe 进程: PID " + std::to_string(p.pid) +
                             (p.path.empty() ? "" : "，" + p.path));
        }
        std::vector<long> refused;
        for (const long pid : ours)
            if (!desktop.kill_process(pid)) refused.push_back(pid);
        if (ours.empty()) {
            log("没有找到 update.exe 进程，无需终止。");
        } else if (!refused.empty()) {
            std::string pids;
            for (const long pid : refused) pids += (pids.empty() ? "" : ", ") + std::to_string(pid);
            log("无法终止 update.exe 进程: 结束进程失败（PID " + pids + "）");
        } else {
            log("已终止 update.exe 进程。");
        }
    } catch (const std::exception& e) {
        log(std::string("无法终止 update.exe 进程: ") + e.what());
    }

    const std::filesystem::path updater = working_directory / kUpdater;
    std::error_code ec;
    if (!std::filesystem::exists(updater, ec)) {
        log("错误: update.exe 不存在，无法检查更新！");
        return;
    }
    log("正在调用 update.exe 执行更新检查...");
    std::string error;
    const std::optional<long> pid = start_detached(updater.string(), error);
    if (pid)
        log("update.exe 启动成功，PID: " + std::to_string(*pid));
    else
        log("调用 update.exe 失败: " + error);
}

}  // namespace korvane::updates
