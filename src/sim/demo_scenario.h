#pragma once
// The simulated desktop the app drives where there is no UI Automation: two running chat
// clients, and a shell that starts another client whenever Weixin.exe is opened (多开).

#include <memory>
#include <mutex>
#include <vector>

#include "platform/clock.h"
#include "platform/memory/memory_desktop.h"
#include "sim/chat_client.h"
#include "sim/simulated_desktop.h"
#include "sim/weixin_client.h"

namespace korvane::sim {

class DemoScenario {
public:
    explicit DemoScenario(platform::Clock& clock);
    ~DemoScenario();

    platform::Desktop& desktop() { return desktop_; }
    platform::memory::MemoryDesktop& memory() { return memory_; }

    // Every client started so far, the ended ones included.
    std::vector<WeixinClient*> clients() const;
    std::vector<WeixinClient*> running_clients() const;
    // The chat surfaces of the n-th client started.
    ChatClient& chats_of(std::size_t n) const;

    // Starts one more client with the next demo account.
    WeixinClient& launch_client();

    // Whether a path names the client's program file (its file name is Weixin.exe).
    static bool is_client_program(const std::string& path);

private:
    platform::memory::MemoryDesktop memory_;
    SimulatedDesktop desktop_;
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<WeixinClient>> clients_;
    std::vector<std::unique_ptr<ChatClient>> chats_;  // the chat surfaces of each client
    int launched_ = 0;
};

}  // namespace korvane::sim
