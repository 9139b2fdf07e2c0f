#include "utils/operations/operations_run.h"

#include <exception>

#include "utils/automation/weixin_surface.h"
#include "utils/automation/window_routines.h"
#include "utils/monitoring/monitor_context.h"
#include "utils/settings/settings_reads.h"
#include "utils/settings/settings_table.h"

namespace korvane::operations {

namespace {

bool is_main_window(const platform::UiElement& w) {
    return w.ClassName() == weixin::kMainWindowClass && w.Name() == weixin::kMainWindowName;
}

// No instance ticked: the first main window on the desktop.
bool choose_first_window(platform::Desktop& desktop, const std::atomic<bool>& stop, const LineSink& log,
                         platform::UiElement& chosen) {
    log("⚠️ 未选择微信进程，启用默认的微信客户端");
    try {
        for (const platform::UiElement& w : platform::UiElement::desktop_root(desktop).child_elements()) {
            if (stop.load()) {
                log(monitoring::kStoppedLine);
                return false;
            }
            if (is_main_window(w)) {
                chosen = w;
                automation::bring_window_to_front(w);
                log("✅ 已使用桌面上的微信窗口，PID: " + std::to_string(w.ProcessId()));
                return true;
            }
        }
        log("❌ 未能在桌面上找到可用的微信窗口");
    } catch (const std::exception& e) {
        log(std::string("❌ 启动默认微信窗口失败: ") + e.what());
    }
    return false;
}

}  // namespace

platform::UiElement set_current_weixin_win(platform::Desktop& desktop, long pid, const std::atomic<bool>& stop,
                                           const LineSink& log) {
    for (const platform::UiElement& w : platform::UiElement::desktop_root(desktop).child_elements()) {
        if (stop.load()) {
            log(monitoring::kStoppedLine);
            return {};
        }
        if (is_main_window(w) && w.ProcessId() == pid) {
            console_line("✅ 已找到 PID 为 " + std::to_string(pid) + " 的微信窗口");
            return w;
        }
    }
    console_line("⚠️ 未找到有效的微信窗口");
    return {};
}

bool choose_window(platform::Desktop& desktop, const LiveSettings& settings, const std::atomic<bool>& stop,
                   const LineSink& log, platform::UiElement& chosen) {
    const std::optional<std::int64_t> pid = settings::read_optional_number(settings, settings::kSelectedPidKey);
    if (!pid) return choose_first_window(desktop, stop, log, chosen);
    log("✅ 已选择微信 PID: " + std::to_string(*pid));
    try {
        chosen = set_current_weixin_win(desktop, static_cast<long>(*pid), stop, log);
        if (stop.load() && chosen.is_empty()) return false;
        if (!chosen.is_empty()) automation::bring_window_to_front(chosen);
    } catch (const std::exception& e) {
        log(std::string("❌ 无法设置选中的微信窗口: ") + e.what());
        return false;
    }
    return true;
}

bool run_operations(platform::Desktop& desktop, const LiveSettings& settings, const std::atomic<bool>& stop,
                    const LineSink& log, const OperationsBody& body) {
    platform::UiElement window;
    if (!choose_window(desktop, settings, stop, log, window)) return false;
    try {
        if (body) {
            OperationsContext context{desktop, stop, log, window};
            if (!body(context)) return false;
        }
        log("微信运营任务操作完成...");
        return true;
    } catch (const std::exception& e) {
        log(std::string("错误发生在: ") + e.what());
        console_line(std::string("operations run failed: ") + e.what());
        return false;
    }
}

}  // namespace korvane::operations
