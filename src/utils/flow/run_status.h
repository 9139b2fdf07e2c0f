#pragma once
// What a runner is doing now, as structured values for the status bar: which activity,
// whether it runs, what it does, its progress and, for the monitoring loop, when it runs next.
// Runners send it beside their log lines; nothing parses it back out of text.

#include <string>

namespace korvane::flow {

enum class Activity { Monitoring, Operations, MassMessaging };

struct RunStatus {
    enum class State { Idle, Running, Stopping };

    Activity activity = Activity::Monitoring;
    State state = State::Running;
    std::string doing;             // in the operator's words
    long done = -1;                // items done; below 0: no count
    long total = -1;               // items in all; below 0: unknown (a count only)
    double next_in_seconds = -1;   // the monitoring loop's next pass; below 0: none
};

}  // namespace korvane::flow
