#pragma once
// The operations run without its thread: choose the client to work on (the ticked instance,
// or the first main window on the desktop), run the ticked operations, and tell the caller
// whether the run completed, so that it can ask for stop_tasks.

#include <atomic>
#include <functional>

#include "platform/ui_element.h"
#include "utils/core/console.h"
#include "utils/core/live_settings.h"

namespace korvane::operations {

// What an operations body gets: the chosen window (empty when the ticked PID matched none),
// the stop flag and the line sink.
struct OperationsContext {
    platform::Desktop& desktop;
    const std::atomic<bool>& stop_flag;
    LineSink log;
    platform::UiElement current_window;
};
// Gives false when the run ended early (a stop answered), so no normal end follows.
using OperationsBody = std::function<bool(OperationsContext&)>;

// The main window of that process, or an empty handle (console lines say which). A stop
// seen during the walk is answered with the stop line.
platform::UiElement set_current_weixin_win(platform::Desktop& desktop, long pid, const std::atomic<bool>& stop,
                                           const LineSink& log);

// The run's first step. Gives false when the run ends there; otherwise `chosen` holds the
// window to work on, empty when the ticked process has no main window any more.
bool choose_window(platform::Desktop& desktop, const LiveSettings& settings, const std::atomic<bool>& stop,
                   const LineSink& log, platform::UiElement& chosen);

// The whole run: the window, the body (none: nothing ticked to run), the end line. Failures
// end the run with "错误发生在: {error}". True when the run completed.
bool run_operations(platform::Desktop& desktop, const LiveSettings& settings, const std::atomic<bool>& stop,
                    const LineSink& log, const OperationsBody& body);

}  // namespace korvane::operations
