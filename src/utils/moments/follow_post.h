#pragma once
// The follow-posting step of the slow task: each friend of follow_friend_edit in turn has
// the newest page of their album collected; the first friend with a new post has it
// published again, and the step ends the slow task, so the friends after them wait for a
// later pass. Log lines go to the message log.

#include "utils/flow/flow_context.h"
#include "utils/moments/moments_text.h"
#include "utils/flow/step_outcome.h"

namespace korvane::moments {

flow::StepOutcome follow_posting_step(flow::FlowContext& ctx, const RandomInt& random);

}  // namespace korvane::moments
