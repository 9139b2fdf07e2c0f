#include "utils/operations/operations_runner.h"

#include <exception>
#include <stdexcept>

#include "utils/automation/weixin_surface.h"
#include "utils/automation/window_routines.h"
#include "utils/settings/setting_keys.h"
#include "utils/settings/settings_table.h"

namespace korvane::operations {

namespace {

bool is_main_window(const platform::UiElement& w) {
    return w.ClassName() == weixin::kMainWindowClass && w.Name() == weixin::kMainWindowName;
}

// No instance ticked: the first main window on the desktop.
bool choose_first_window(flow::FlowContext& context) {
    context.log("⚠️ 未选择微信进程，启用默认的微信客户端");
    try {
        for (const platform::UiElement& w : platform::UiElement::desktop_root(context.desktop).child_elements()) {
            if (context.stopped_with_line()) return false;
            if (is_main_window(w)) {
                context.served_window = w;
                automation::bring_window_to_front(w);
                context.log("✅ 已使用桌面上的微信窗口，PID: " + std::to_string(w.ProcessId()));
                return true;
            }
        }
        context.log("❌ 未能在桌面上找到可用的微信窗口");
    } catch (const std::exception& e) {
        context.log(std::string("❌ 启动默认微信窗口失败: ") + e.what());
    }
    return false;
}

}  // namespace

platform::UiElement set_current_weixin_win(const flow::FlowContext& context, long pid) {
    for (const platform::UiElement& w : platform::UiElement::desktop_root(context.desktop).child_elements()) {
        if (context.stopped_with_line()) return {};
        if (is_main_window(w) && w.ProcessId() == pid) {
            context.console("✅ 已找到 PID 为 " + std::to_string(pid) + " 的微信窗口");
            return w;
        }
    }
    context.console("⚠️ 未找到有效的微信窗口");
    return {};
}

bool choose_window(flow::FlowContext& context) {
    const std::optional<std::int64_t> pid = settings::keys::selected_wechat_pid.read_optional(context.settings);
    if (!pid) return choose_first_window(context);
    context.log("✅ 已选择微信 PID: " + std::to_string(*pid));
    try {
        context.served_window = set_current_weixin_win(context, static_cast<long>(*pid));
        if (context.stop_requested() && context.served_window.is_empty()) return false;
        if (!context.served_window.is_empty()) automation::bring_window_to_front(context.served_window);
    } catch (const std::exception& e) {
        context.log(std::string("❌ 无法设置选中的微信窗口: ") + e.what());
        return false;
    }
    return true;
}

bool run_operations_worker(flow::FlowContext& context, const OperationsBody& body) {
    {
        // Choosing the window brings it to the front: one unit of the desktop lease.
        const auto unit = context.lease_unit();
        if (!unit) {
            context.log(flow::kStoppedLine);
            return false;
        }
        if (!choose_window(context)) return false;
    }
    try {
        if (!body) throw std::runtime_error("运营任务未接入");
        context.failed_steps.clear();
        if (!body(context)) return false;
        if (context.failed_steps.empty()) {
            context.log("微信运营任务操作完成...");
        } else {
            std::string failed;
            for (const std::string& step : context.failed_steps) failed += (failed.empty() ? "" : "、") + step;
            context.log("⚠️ 微信运营任务已结束，以下步骤失败：" + failed);
        }
        return true;
    } catch (const flow::Stopped&) {
        // A stop that came during a wait of a step.
        context.log(flow::kStoppedLine);
        return false;
    } catch (const std::exception& e) {
        context.log(std::string("错误发生在: ") + e.what());
        context.console(std::string("operations run failed: ") + e.what());
        return false;
    }
}

}  // namespace korvane::operations
