#pragma once
// The task bodies the monitoring worker runs: the fast task (unread chats) and the slow
// steps (friend requests, auto-like, timed post, follow-posting). Each flow registers its
// body here; a body not registered yet leaves its step doing only the common first steps.

#include "utils/monitoring/monitor_loop.h"

namespace korvane::monitoring {

MonitorTasks standard_tasks();

}  // namespace korvane::monitoring
