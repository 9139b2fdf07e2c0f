#pragma once
// The timed-post step of the slow task: at every slow pass the next Moments database row
// still "未跟圈" is picked; when the local time (HH:MM) equals one of the post_time points
// it is published and the Moments window closed. Log lines go to the message log.

#include "utils/flow/flow_context.h"
#include "utils/moments/moments_text.h"
#include "utils/flow/step_outcome.h"

namespace korvane::moments {

flow::StepOutcome timed_post_step(flow::FlowContext& ctx, const RandomInt& random);

// "HH:MM" of a local time, 24-hour clock.
std::string clock_text(const platform::LocalTime& t);

}  // namespace korvane::moments
