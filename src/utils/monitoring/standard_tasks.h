#pragma once
// The task bodies the monitoring worker runs: the fast task (unread chats) and the slow
// steps (friend requests, auto-like, timed post, follow-posting). Each flow registers its
// body here; a body not registered yet leaves its step doing only the common first steps.

#include "utils/monitoring/fast_task.h"
#include "utils/monitoring/monitor_loop.h"

namespace korvane::monitoring {

// random draws the group-sync pauses; empty: a generator seeded from the system.
MonitorTasks standard_tasks(UniformInt random = {});

}  // namespace korvane::monitoring
