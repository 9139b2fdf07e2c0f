#pragma once
// The operations worker's run without its thread: choose the client to work on (the ticked
// instance, or the first main window on the desktop), run the body (operations_run.h), and
// tell the caller whether the run completed, so that it can ask for stop_tasks.

#include <functional>

#include "platform/ui_element.h"
#include "utils/flow/flow_context.h"

namespace korvane::operations {

// An operations body works in the chosen window (the context's served window; empty when the
// ticked PID matched none). It gives false when the run ended early (a stop answered), so no
// normal end follows.
using OperationsBody = std::function<bool(flow::FlowContext&)>;

// The main window of that process, or an empty handle (console lines say which). A stop
// seen during the walk is answered with the stop line.
platform::UiElement set_current_weixin_win(const flow::FlowContext& context, long pid);

// The run's first step: the served window becomes the ticked client's main window (empty
// when that process has none any more) or, with nothing ticked, the first main window.
// Gives false when the run ends there.
bool choose_window(flow::FlowContext& context);

// The whole run: the window, the body, the end line. Failures, and a missing body, end the
// run with "错误发生在: {error}". True when the run completed.
bool run_operations_worker(flow::FlowContext& context, const OperationsBody& body);

}  // namespace korvane::operations
