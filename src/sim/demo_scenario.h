#pragma once
// The simulated desktop the app drives where there is no UI Automation: two running demo
// clients, and opening Weixin.exe through the shell starts another one (多开).

#include <memory>
#include <mutex>
#include <vector>

#include "platform/clock.h"
#include "platform/memory/memory_desktop.h"
#include "sim/client.h"

namespace korvane::sim {

class DemoScenario {
public:
    explicit DemoScenario(platform::Clock& clock);
    ~DemoScenario();

    platform::Desktop& desktop() { return memory_; }
    platform::memory::MemoryDesktop& memory() { return memory_; }

    // Every client started so far, the ended ones included.
    std::vector<SimClient*> clients() const;
    std::vector<SimClient*> running_clients() const;
    // The n-th client started.
    SimClient& client_at(std::size_t n) const;

    // Starts one more client with the next demo account.
    SimClient& launch_client();

    // Whether a path names the client's program file (its file name is Weixin.exe).
    static bool is_client_program(const std::string& path);

private:
    platform::memory::MemoryDesktop memory_;
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<SimClient>> clients_;
};

}  // namespace korvane::sim
