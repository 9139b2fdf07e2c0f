#pragma once
// What the Moments flows share about the client's Moments window: how it is reached from a
// main window's navigation element, and how it is closed.

#include "utils/flow/flow_context.h"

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

}  // namespace korvane::moments
