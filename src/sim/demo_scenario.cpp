#include "sim/demo_scenario.h"

#include <algorithm>
#include <cctype>

#include "sim/demo_chats.h"

namespace korvane::sim {

namespace {

ClientAccount demo_account(int n) {
    static const ClientAccount named[] = {{"小柯助手", "wxid_korvane_demo1"}, {"运营小号", "wxid_korvane_demo2"}};
    if (n < 2) return named[n];
    return {"演示账号" + std::to_string(n + 1), "wxid_korvane_demo" + std::to_string(n + 1)};
}

}  // namespace

DemoScenario::DemoScenario(platform::Clock& clock) : memory_(clock), desktop_(memory_) {
    launch_client();
    launch_client();
    desktop_.on_open_path([this](const std::string& path) {
        if (!is_client_program(path)) return false;
        launch_client();
        return true;
    });
}

DemoScenario::~DemoScenario() { desktop_.on_open_path({}); }

bool DemoScenario::is_client_program(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name == "weixin.exe";
}

WeixinClient& DemoScenario::launch_client() {
    std::lock_guard<std::mutex> lock(mutex_);
    const int n = launched_++;
    // Each new window a little down and to the right of the last, as a desktop cascades them.
    const long offset = 40L * (n % 8);
    clients_.push_back(std::make_unique<WeixinClient>(memory_, demo_account(n), 100 + offset, 60 + offset));
    chats_.push_back(std::make_unique<ChatClient>(memory_, clients_.back()->main_window()));
    add_demo_chats(*chats_.back(), n);
    return *clients_.back();
}

std::vector<WeixinClient*> DemoScenario::clients() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<WeixinClient*> out;
    for (const auto& c : clients_) out.push_back(c.get());
    return out;
}

ChatClient& DemoScenario::chats_of(std::size_t n) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return *chats_.at(n);
}

std::vector<WeixinClient*> DemoScenario::running_clients() const {
    std::vector<WeixinClient*> out;
    for (WeixinClient* c : clients())
        if (c->running()) out.push_back(c);
    return out;
}

}  // namespace korvane::sim
