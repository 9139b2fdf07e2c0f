#include "controller/weixin_operation_worker.h"

#include <exception>
#include <stdexcept>

#include "controller/settings_schema.h"
#include "controller/weixin_controller.h"
#include "utils/automation/weixin_surface.h"
#include "utils/automation/window_routines.h"
#include "utils/flow/flow_context.h"

namespace korvane::controller {

namespace {

bool is_main_window(const platform::UiElement& w) {
    return w.ClassName() == weixin::kMainWindowClass && w.Name() == weixin::kMainWindowName;
}

}  // namespace

WeixinOperationWorker::WeixinOperationWorker(WeixinController* controller, QObject* parent)
    : QThread(parent), controller_(controller) {}

WeixinOperationWorker::~WeixinOperationWorker() {
    stop();
    wait();
}

void WeixinOperationWorker::stop() { stop_flag_.store(true); }

platform::UiElement WeixinOperationWorker::set_current_weixin_win(long pid) {
    platform::Desktop& desktop = controller_->desktop();
    for (const platform::UiElement& w : platform::UiElement::desktop_root(desktop).child_elements()) {
        if (stop_requested()) {
            emit_line(flow::kStoppedLine);
            return {};
        }
        if (is_main_window(w) && w.ProcessId() == pid) {
            current_window_ = w;
            console_line("✅ 已找到 PID 为 " + std::to_string(pid) + " 的微信窗口");
            return w;
        }
    }
    console_line("⚠️ 未找到有效的微信窗口");
    return {};
}

bool WeixinOperationWorker::choose_window() {
    platform::Desktop& desktop = controller_->desktop();
    const std::optional<std::int64_t> pid = controller_->settings().get_optional_int(kSelectedPidKey);
    if (!pid) {
        emit_line("⚠️ 未选择微信进程，启用默认的微信客户端");
        try {
            for (const platform::UiElement& w : platform::UiElement::desktop_root(desktop).child_elements()) {
                if (stop_requested()) {
                    emit_line(flow::kStoppedLine);
                    return false;
                }
                if (is_main_window(w)) {
                    current_window_ = w;
                    automation::bring_window_to_front(w);
                    emit_line("✅ 已使用桌面上的微信窗口，PID: " + std::to_string(w.ProcessId()));
                    return true;
                }
            }
            emit_line("❌ 未能在桌面上找到可用的微信窗口");
        } catch (const std::exception& e) {
            emit_line(std::string("❌ 启动默认微信窗口失败: ") + e.what());
        }
        return false;
    }
    emit_line("✅ 已选择微信 PID: " + std::to_string(*pid));
    try {
        const platform::UiElement w = set_current_weixin_win(static_cast<long>(*pid));
        if (stop_requested() && w.is_empty()) return false;
        if (!w.is_empty()) automation::bring_window_to_front(w);
    } catch (const std::exception& e) {
        emit_line(std::string("❌ 无法设置选中的微信窗口: ") + e.what());
        return false;
    }
    return true;
}

void WeixinOperationWorker::run() {
    auto scope = controller_->desktop().enter_thread();
    if (!choose_window()) return;
    try {
        const OperationsBody& body = controller_->operations_body();
        if (!body) throw std::runtime_error("运营任务未接入");
        flow::FlowContext context(
            controller_->desktop(), controller_->settings(), stop_flag_,
            [this](const std::string& line) { emit_line(line); }, [this] { emit stop_tasks_requested(); });
        context.served_window = current_window_;
        if (!body(context)) return;
        emit_line("微信运营任务操作完成...");
        emit stop_tasks_requested();
    } catch (const std::exception& e) {
        emit_line(std::string("错误发生在: ") + e.what());
        console_line(std::string("operations run failed: ") + e.what());
    }
}

}  // namespace korvane::controller
