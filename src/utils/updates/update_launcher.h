#pragma once
// The update launcher run at start-up: ends old copies of update.exe and starts the one in
// the working directory, without waiting for it and without exchanging anything with it.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/ui_element.h"
#include "utils/core/console.h"

namespace korvane::updates {

// Starts a program as an independent process; gives its process ID, or nothing with the
// reason in `error`.
using DetachedStarter = std::function<std::optional<long>(const std::string& path, std::string& error)>;

void check_for_updates(platform::Desktop& desktop, const std::filesystem::path& working_directory,
                       const DetachedStarter& start_detached, const LineSink& log);

}  // namespace korvane::updates
