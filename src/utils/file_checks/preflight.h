#pragma once
// The checks of korvane-check on the files a run is about to read, made when 开始 is pressed:
// each problem becomes a line at the top of the run. The run starts either way. Monitoring's
// files are those its steps declare (utils/monitoring/monitor_steps.h).

#include <string>
#include <vector>

#include "utils/core/live_settings.h"
#include "utils/monitoring/monitor_steps.h"

namespace korvane::check {

enum class RunKind { Monitoring, Operations };

// One file (or folder) a ticked feature of the run reads.
struct RunFile {
    using Kind = monitoring::FileKind;
    std::string feature;  // the feature's label on its tab
    std::string what;     // "回复模板", "朋友圈数据文件", ...
    std::string path;     // as the setting holds it, trimmed
    Kind kind;
};

// The files the ticked features of this run read, each once; monitoring's come from `steps`.
std::vector<RunFile> files_of_run(const LiveSettings& settings, RunKind run,
                                  const monitoring::MonitorSteps& steps = monitoring::standard_steps());

// One line per problem of those files, in the log's words; empty when there is none.
std::vector<std::string> preflight_lines(const std::vector<RunFile>& files);

}  // namespace korvane::check
