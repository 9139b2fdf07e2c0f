#pragma once
// What a monitoring step tells the pass that runs it.

namespace korvane::monitoring {

enum class StepOutcome {
    Continue,     // go on with the next step
    EndSlowTask,  // end the slow task for this window
};

}  // namespace korvane::monitoring
