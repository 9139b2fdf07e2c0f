#pragma once
// What a step of the monitoring loop tells the pass that runs it; the Moments steps answer
// with it too, so it lives below both.

namespace korvane::flow {

enum class StepOutcome {
    Continue,     // go on with the next step
    EndSlowTask,  // end the slow task for this window
};

}  // namespace korvane::flow
