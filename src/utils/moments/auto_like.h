#pragma once
// The auto-like step of the slow task: opens the served client's Moments window, and on
// auto_like_pages + 1 pages likes every post cell (all of them, or those whose name holds
// the auto_like_person text) but the last child of each page, scrolling a like point into
// the list's band with the wheel, then turns the page with Page Down. Log lines go to the
// message log.

#include "utils/flow/flow_context.h"
#include "utils/flow/step_outcome.h"

namespace korvane::moments {

// Attempts to bring one like point into view before the post is skipped.
inline constexpr int kLikeAttempts = 10;
// How long a list with fewer than two children is read again before the pages end.
inline constexpr double kShortListWait = 3.0;

flow::StepOutcome auto_like_step(flow::FlowContext& ctx, const platform::UiElement& window);

}  // namespace korvane::moments
