#pragma once
// The chat actions a mass-message run sends with: the monitoring's open_chat, send_message,
// send_attachment and last_messages, on the run's desktop and settings, answering the run's stop flag. Their
// own lines go nowhere, so a run's log shows only the run's lines.

#include <map>
#include <string>

#include "utils/flow/flow_context.h"
#include "utils/massmsg/task_executor.h"

namespace korvane::massmsg {

// The process of each account's client, as the last listing of the running clients found them.
using AccountProcesses = std::map<std::string, long>;

// The bridge lives as long as its copies; `run` must outlive them (its desktop, settings and
// stop flag are used, not its sinks). `accounts` is where serve looks an account's client up.
ChatBridge chat_bridge(const flow::FlowContext& run, AccountProcesses accounts = {});

}  // namespace korvane::massmsg
