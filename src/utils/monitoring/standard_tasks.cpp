#include "utils/monitoring/standard_tasks.h"

namespace korvane::monitoring {

MonitorTasks standard_tasks() {
    MonitorTasks tasks;
    return tasks;
}

}  // namespace korvane::monitoring
