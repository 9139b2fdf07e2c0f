#include "utils/updates/update_launcher.h"

#include <exception>
#include <system_error>

namespace korvane::updates {

namespace {
constexpr const char* kUpdater = "update.exe";
}

void check_for_updates(platform::Desktop& desktop, const std::filesystem::path& working_directory,
                       const DetachedStarter& start_detached, const LineSink& log) {
    try {
        bool running = false;
        for (const platform::ProcessInfo& p : desktop.list_processes(kUpdater))
            running = running || p.image_name.find(kUpdater) != std::string::npos;
        if (!running) {
            log("没有找到 update.exe 进程，无需终止。");
        } else if (desktop.kill_processes(kUpdater) < 0) {
            log("无法终止 update.exe 进程: 结束进程失败");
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
