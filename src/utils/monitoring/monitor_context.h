#pragma once
// What the monitoring tasks share with the loop that runs them: the desktop, the settings,
// the worker's stop flag and message-log sink, the served window and the window counter.

#include <atomic>
#include <functional>
#include <string>

#include "platform/ui_element.h"
#include "utils/core/console.h"
#include "utils/core/live_settings.h"

namespace korvane::monitoring {

inline constexpr const char* kStoppedLine = "🔚 微信监控已停止!";

struct MonitorContext {
    MonitorContext(platform::Desktop& desktop, LiveSettings& settings, const std::atomic<bool>& stop_flag,
                   LineSink log, std::function<void()> request_stop_tasks = {})
        : desktop(desktop),
          settings(settings),
          stop_flag(stop_flag),
          log_sink(std::move(log)),
          request_stop_tasks(std::move(request_stop_tasks)) {}

    platform::Desktop& desktop;
    LiveSettings& settings;
    const std::atomic<bool>& stop_flag;
    LineSink log_sink;
    // Asks the GUI thread to run its stop routine; never waits for it.
    std::function<void()> request_stop_tasks;

    // The main window being served; set at the start of each window's fast or slow tasks.
    platform::UiElement weixin_win;
    // Window counter of the current tick: the fast tasks click the chat-list button only
    // while it is below 3, and set it back to 0 when they find an unread chat.
    int t = 0;

    bool stop_requested() const { return stop_flag.load(); }
    void log(const std::string& line) const {
        if (log_sink) log_sink(line);
    }
};

}  // namespace korvane::monitoring
