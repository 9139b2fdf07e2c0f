#include "sim/demo_scenario.h"

#include <algorithm>
#include <cctype>

#include "sim/demo_clients.h"

namespace korvane::sim {

DemoScenario::DemoScenario(platform::Clock& clock) : memory_(clock) {
    launch_client();
    launch_client();
    memory_.on_open_path([this](const std::string& path) {
        if (!is_client_program(path)) return false;
        launch_client();
        return true;
    });
}

DemoScenario::~DemoScenario() { memory_.on_open_path({}); }

bool DemoScenario::is_client_program(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name == "weixin.exe";
}

SimClient& DemoScenario::launch_client() {
    std::lock_guard<std::mutex> lock(mutex_);
    const int n = static_cast<int>(clients_.size());
    // Each new window a little down and to the right of the last, as a desktop cascades them.
    const long offset = 40L * (n % 8);
    clients_.push_back(std::make_unique<SimClient>(memory_, demo_account(n), 100 + offset, 60 + offset));
    if (demo_pins_folded(n)) clients_.back()->set_pinned_folded(true);
    return *clients_.back();
}

std::vector<SimClient*> DemoScenario::clients() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<SimClient*> out;
    for (const auto& c : clients_) out.push_back(c.get());
    return out;
}

SimClient& DemoScenario::client_at(std::size_t n) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return *clients_.at(n);
}

std::vector<SimClient*> DemoScenario::running_clients() const {
    std::vector<SimClient*> out;
    for (SimClient* c : clients())
        if (c->running()) out.push_back(c);
    return out;
}

}  // namespace korvane::sim
