#pragma once
// The checks of korvane-check on the files a run is about to read, made when 开始 is pressed:
// each problem becomes a line at the top of the run. The run starts either way.

#include <string>
#include <vector>

#include "utils/core/live_settings.h"

namespace korvane::check {

enum class RunKind { Monitoring, Operations };

// One file (or folder) a ticked feature of the run reads.
struct RunFile {
    std::string feature;  // the feature's label on its tab
    std::string what;     // "回复模板", "朋友圈数据文件", ...
    std::string path;     // as the setting holds it, trimmed
    enum class Kind { Replies, Rules, Moments, ImageFolder } kind;
};

// The files the ticked features of this run read, each once.
std::vector<RunFile> files_of_run(const LiveSettings& settings, RunKind run);

// One line per problem of those files, in the log's words; empty when there is none.
std::vector<std::string> preflight_lines(const std::vector<RunFile>& files);

}  // namespace korvane::check
