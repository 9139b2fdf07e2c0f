#include "sim/simulated_desktop.h"

namespace korvane::sim {

void SimulatedDesktop::on_open_path(OpenPathHook hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    open_hook_ = std::move(hook);
}

bool SimulatedDesktop::open_path(const std::string& path) {
    const bool recorded = memory_.open_path(path);
    OpenPathHook hook;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        hook = open_hook_;
    }
    return hook ? hook(path) || recorded : recorded;
}

}  // namespace korvane::sim
