#pragma once
// What the Moments flows share about the client's Moments window: how it is reached from a
// main window's navigation element, and how it is closed.

#include "utils/flow/flow_context.h"
#include "utils/flow/retry.h"

namespace korvane::moments {

// The navigation element of a main window holds the "朋友圈" button. Publishing finds it by
// its name, the slow steps by its automation ID; neither asks for a control type.
inline constexpr const char* kNavigationBarName = "导航";
inline constexpr const char* kNavigationBarId = "main_tabbar";
inline constexpr const char* kRefreshButton = "刷新";

// Clicks "关闭" of the window's tool bar (found within the depth). A missing tool bar throws
// ElementNotFound.
void close_moments_window(const platform::UiElement& moments, int tool_bar_depth = 3);

// Closes a Moments window of the served client that was left open, when one shows within
// 1 s: a Window "朋友圈" under the served window, or a top-level one of its process.
void close_left_open_moments(flow::FlowContext& ctx, const platform::UiElement& served_window);

// Waits for what the client shows next: polls `shows` until it answers true (true) or
// `timeout` seconds have passed (false). A stop ends the wait and the flow there
// (flow::Stopped), as the fixed waits these replace did.
template <class Fn>
bool wait_for_client(flow::FlowContext& ctx, double timeout, Fn&& shows) {
    const bool shown = flow::retry_until(ctx.clock(), timeout, flow::kSettlePoll, &ctx.stop_flag,
                                         [&]() -> bool { return shows(); });
    if (!shown && ctx.stop_requested()) throw flow::Stopped{};
    return shown;
}
// The element shows / has gone, within the time-out.
bool wait_shown(flow::FlowContext& ctx, const platform::UiElement& element, double timeout);
bool wait_gone(flow::FlowContext& ctx, const platform::UiElement& element, double timeout);

}  // namespace korvane::moments
