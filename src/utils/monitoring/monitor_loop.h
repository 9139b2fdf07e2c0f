#pragma once
// The monitoring worker's body: every tick it enumerates the chat client's main windows
// afresh and serves each of them with the fast tasks every F-th tick and the slow tasks
// every S-th tick, until the stop flag is set. A step that fails stops with its line and the
// window's other steps and the other windows go on; a signed-out client is said once.
//
// The steps come from the registry of monitor_steps.h: the loop does their common first
// steps (served window, stop tests, the setting that switches each one off) and calls the body.

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "platform/ui_element.h"
#include "utils/flow/flow_context.h"
#include "utils/monitoring/monitor_steps.h"

namespace korvane::monitoring {

enum class Pass { Fast, Slow };

class MonitorLoop {
public:
    static constexpr double kTickSleepSeconds = 1.0;

    MonitorLoop(flow::FlowContext context, MonitorSteps steps);

    // The run, on a thread that has entered the desktop: the start-up screen set-up, the
    // loop, and the catch-all that turns an escaping failure into "Error: {description}".
    void run();
    // The loop; returns when stopped, on unreadable intervals, or by an escaping failure.
    void monitor_weixin();
    void check_for_target_feature_fast(const platform::UiElement& window);
    void check_for_target_feature_slow(const platform::UiElement& window);

    // One fast or slow pass over the main windows open now, as a tick of the loop makes it
    // (placement, lines, window counter), inside the loop's catch-all. `interval` is the
    // cadence its closing lines name. False when a stop was answered or a failure ended it.
    bool run_pass(Pass pass, long interval = 1);

    flow::FlowContext& context() { return context_; }
    MonitorSteps& steps() { return steps_; }

private:
    // The main windows open now, read under the desktop lease; false when a stop came while
    // waiting for it (the stop line is written).
    bool enumerate_windows(std::vector<platform::UiElement>& windows);
    // One pass over the windows; false when a stop was answered.
    bool serve_windows(const std::vector<platform::UiElement>& windows, bool fast, long interval);
    // The served window's steps of one cadence, in the registry's order.
    void run_steps(Cadence cadence, const platform::UiElement& window);
    // Runs body, turning an escaping failure into "Error: {description}"; false on a failure.
    bool guarded(const std::function<void()>& body);
    // Closes what the client opened unasked; false (with a line) when the client is not in
    // front, so its window waits for the next pass.
    bool ready_to_serve(const platform::UiElement& window);
    // After a failed step: whether the window is still there to go on with.
    bool window_still_served(const platform::UiElement& window);
    // Says once per sign-out which clients show their login window.
    void note_signed_out_clients(const std::vector<platform::UiElement>& top_windows);

    // Whether input can reach the window's client; says once per run why not.
    bool input_reaches(const platform::UiElement& window);

    flow::FlowContext context_;
    MonitorSteps steps_;
    int t_ = 0;  // the tick's window counter
    std::set<long> refused_;  // clients told of as running above this program
    std::set<long> signed_out_;  // processes whose sign-out was said
    // The top-level windows the pass's enumeration listed, and when (steady seconds).
    std::vector<platform::UiElement> top_windows_;
    double listed_at_ = 0;
};

}  // namespace korvane::monitoring
