#include "utils/monitoring/monitor_loop.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "platform/clock.h"
#include "utils/automation/client_windows.h"
#include "utils/automation/weixin_surface.h"
#include "utils/automation/screen_scale.h"
#include "utils/automation/window_routines.h"
#include "utils/settings/setting_keys.h"

namespace korvane::monitoring {

using platform::UiElement;

namespace {

// How long a listing of the top-level windows stands for the desktop as it is: a window the
// client opens after it is met by the next pass.
constexpr double kListingStillStands = 0.05;

std::string process_id_text(const UiElement& window) {
    try {
        return std::to_string(window.ProcessId());
    } catch (const std::exception&) {
        // A window that closed after the enumeration is still served; its tasks will fail.
        return "?";
    }
}

}  // namespace

MonitorLoop::MonitorLoop(flow::FlowContext context, MonitorSteps steps)
    : context_(std::move(context)), steps_(std::move(steps)) {}

bool MonitorLoop::guarded(const std::function<void()>& body) {
    try {
        body();
        return true;
    } catch (const flow::Stopped&) {
        // A stop that came during a wait of a step.
        context_.log(flow::kStoppedLine);
    } catch (const std::exception& e) {
        context_.log(std::string("Error: ") + e.what());
    } catch (...) {
        context_.log("Error: unknown failure");
    }
    return false;
}

void MonitorLoop::run() {
    guarded([this] {
        if (context_.stop_requested()) return;
        {
            const auto unit = context_.lease_unit();
            if (!unit) return;
            const UiElement weixin_win = weixin::make_weixin_win_handle(context_.desktop);
            automation::check_and_launch_weixin(context_.desktop, weixin_win);
        }
        if (!context_.stop_requested()) monitor_weixin();
    });
}

bool MonitorLoop::run_pass(Pass pass, long interval) {
    bool served = false;
    const bool finished = guarded([&] {
        t_ = 0;
        std::vector<UiElement> windows;
        if (!enumerate_windows(windows)) return;
        served = serve_windows(windows, pass == Pass::Fast, interval);
    });
    return finished && served;
}

void MonitorLoop::monitor_weixin() {
    context_.log("开始监控微信...");
    const std::optional<long> fast_interval = settings::keys::timer_task_fast.entered(context_.settings);
    const std::optional<long> slow_interval = settings::keys::timer_task_slow.entered(context_.settings);
    if (!fast_interval || !slow_interval) {
        context_.log("❌ 时间间隔输入有误，请输入整数！");
        return;
    }
    long fast_counter = 0;
    long slow_counter = 0;
    platform::Clock& clock = context_.desktop.clock();
    while (true) {
        if (context_.stop_requested()) {
            context_.log(flow::kStoppedLine);
            return;
        }
        ++fast_counter;
        ++slow_counter;
        std::vector<UiElement> windows;
        if (!enumerate_windows(windows)) return;
        t_ = 0;
        if (fast_counter >= *fast_interval) {
            if (!serve_windows(windows, true, *fast_interval)) return;
            fast_counter = 0;
        }
        if (context_.stop_requested()) {
            context_.log(flow::kStoppedLine);
            return;
        }
        if (slow_counter >= *slow_interval) {
            if (!serve_windows(windows, false, *slow_interval)) return;
            slow_counter = 0;
        }
        // A stop that a pass finished its work through is answered now, not after the tick.
        if (context_.stop_requested()) {
            context_.log(flow::kStoppedLine);
            return;
        }
        const long ticks_to_next = std::min(*fast_interval - fast_counter, *slow_interval - slow_counter);
        flow::RunStatus waiting{flow::Activity::Monitoring, flow::RunStatus::State::Running, "等待下一轮"};
        waiting.next_in_seconds = static_cast<double>(std::max(1L, ticks_to_next)) * kTickSleepSeconds;
        context_.status(waiting);
        clock.sleep(kTickSleepSeconds);
    }
}

bool MonitorLoop::enumerate_windows(std::vector<UiElement>& windows) {
    const auto unit = context_.lease_unit();
    if (!unit) {
        context_.log(flow::kStoppedLine);
        return false;
    }
    // One listing of the top-level windows serves both questions.
    top_windows_ = UiElement::desktop_root(context_.desktop).child_elements();
    listed_at_ = context_.desktop.clock().steady_seconds();
    windows = weixin::main_windows(top_windows_);
    note_signed_out_clients(top_windows_);
    return true;
}

void MonitorLoop::note_signed_out_clients(const std::vector<UiElement>& top_windows) {
    const std::vector<long> now = automation::signed_out_clients(top_windows);
    for (long pid : now) {
        if (signed_out_.count(pid)) continue;
        context_.log("❌ 微信已退出登录（进程 " + std::to_string(pid) + "），该窗口的监控任务已停止，请重新登录微信");
        context_.status({flow::Activity::Monitoring, flow::RunStatus::State::Running,
                         "进程 " + std::to_string(pid) + " 的微信已退出登录"});
    }
    // A client signed in again is served again; signing out later is said again.
    signed_out_ = std::set<long>(now.begin(), now.end());
}

bool MonitorLoop::serve_windows(const std::vector<UiElement>& windows, bool fast, long interval) {
    const platform::Rect& place = weixin::kServedPlacement;
    long served = 0;
    for (const UiElement& window : windows) {
        // A stop that came during the last window's steps ends the pass before the next window
        // is raised and placed, which alone takes the client about a second.
        if (context_.stopped_with_line()) return false;
        // A window's task is one unit of the desktop lease.
        const auto unit = context_.lease_unit();
        if (!unit) {
            context_.log(flow::kStoppedLine);
            return false;
        }
        flow::RunStatus now{flow::Activity::Monitoring, flow::RunStatus::State::Running,
                            "窗口 " + std::to_string(served + 1) + "/" + std::to_string(windows.size()) +
                                (fast ? " · 快速任务" : " · 慢速任务")};
        now.done = served++;
        now.total = static_cast<long>(windows.size());
        context_.status(now);
        if (fast) ++t_;
        if (!input_reaches(window)) continue;
        // A window that closed since the enumeration (its client ended) fails here with its
        // line; the other windows are served.
        if (!guarded([&] {
                automation::bring_window_to_front(window);
                // The client's fixed layout is measured at 100 % scaling; its window grows with it.
                const automation::ScreenScale scale = automation::ScreenScale::of(window);
                automation::set_control_position(&window, place.left, place.top, scale(place.width()),
                                                 scale(place.height()));
            }))
            continue;
        context_.log("***开始执行微信窗口: " + process_id_text(window) + (fast ? "快速任务***" : "慢速任务***"));
        if (context_.stop_requested()) {
            context_.log(flow::kStoppedLine);
            return false;
        }
        if (!ready_to_serve(window)) continue;
        if (fast) {
            check_for_target_feature_fast(window);
            context_.log("已执行快速监控任务，" + std::to_string(interval) + "秒后再次执行。");
        } else {
            check_for_target_feature_slow(window);
            context_.log("已执行慢速监控任务，" + std::to_string(interval) + "秒后再次执行。");
        }
    }
    return true;
}

bool MonitorLoop::input_reaches(const UiElement& window) {
    long pid = 0;
    try {
        pid = window.ProcessId();
    } catch (const platform::ElementUnavailable&) {
        return true;  // closing meanwhile: its tasks say so
    }
    const auto refusal = platform::input_refusal(context_.desktop, pid, "这个微信窗口不自动处理");
    if (!refusal) return true;
    // Every input of its task would be dropped without a word while the log said it worked.
    if (refused_.insert(pid).second) context_.log("❌ " + *refusal);
    return false;
}

void MonitorLoop::check_for_target_feature_fast(const UiElement& window) { run_steps(Cadence::Fast, window); }

void MonitorLoop::check_for_target_feature_slow(const UiElement& window) { run_steps(Cadence::Slow, window); }

bool MonitorLoop::ready_to_serve(const UiElement& window) {
    long pid = 0;
    try {
        pid = window.ProcessId();
        // What the client opened by itself since the last pass would swallow the first clicks.
        // The enumeration's listing still stands while no time has passed since it was made
        // (the pass's first window, raised and placed by desktop calls alone).
        const bool fresh = context_.desktop.clock().steady_seconds() - listed_at_ <= kListingStillStands;
        automation::close_unasked_windows(
            context_, pid, fresh ? top_windows_ : UiElement::desktop_root(context_.desktop).child_elements());
        if (automation::client_in_front(window)) return true;
    } catch (const std::exception& e) {
        context_.log(std::string("Error: ") + e.what());
        return false;
    }
    // Keys would reach the operator's program: the window waits for the next pass.
    context_.log("⚠️ 微信窗口不在前台（操作员正在使用其他窗口），本轮跳过窗口: " + std::to_string(pid));
    return false;
}

void MonitorLoop::run_steps(Cadence cadence, const UiElement& window) {
    context_.served_window = window;
    for (const MonitorStep& step : steps_.steps) {
        if (step.cadence != cadence) continue;
        // The stop tests between the steps write no line.
        if (context_.stop_requested()) return;
        if (!step.setting->read(context_.settings)) {
            if (!step.off_line.empty()) context_.log(step.off_line);
            continue;
        }
        if (!step.body) continue;
        StepOutcome outcome = StepOutcome::Continue;
        // A failing step stops itself with its line; the window's other steps and the other
        // windows go on.
        if (!guarded([&] { outcome = step.body(context_, window, t_); })) {
            // A stop during one of the step's waits ends the window's task there (its line is
            // written), as the step's own stop tests do.
            if (context_.stop_requested()) return;
            if (!window_still_served(window)) return;
            continue;
        }
        if (outcome == StepOutcome::EndSlowTask) return;
    }
}

bool MonitorLoop::window_still_served(const UiElement& window) {
    try {
        window.refresh();
        automation::close_unasked_windows(context_, window.ProcessId());
        return true;
    } catch (const std::exception&) {
        // The window closed (the client ended or signed out): its remaining steps are skipped.
        return false;
    }
}

}  // namespace korvane::monitoring
