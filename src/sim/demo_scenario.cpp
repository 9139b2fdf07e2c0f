#include "sim/demo_scenario.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "sim/chat/chat_page.h"
#include "sim/demo_clients.h"
#include "sim/scenario.h"

namespace korvane::sim {

namespace {

// One line per sent message: chat, kind, text, tab-separated; backslash, tab and newline escaped.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\t') out += "\\t";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\t') {
            out.emplace_back();
        } else if (c == '\\' && i + 1 < line.size()) {
            const char next = line[++i];
            out.back() += next == 't' ? '\t' : next == 'n' ? '\n' : next;
        } else {
            out.back() += c;
        }
    }
    return out;
}

std::string history_file(const std::string& folder, const std::string& wechat_id) {
    return (std::filesystem::path(folder) / (wechat_id + ".history")).string();
}

}  // namespace

DemoScenario::DemoScenario(platform::Clock& clock, DemoOptions options)
    : options_(std::move(options)),
      fault_clock_(options_.faults ? std::make_unique<FaultClock>(clock) : nullptr),
      memory_(fault_clock_ ? static_cast<platform::Clock&>(*fault_clock_) : clock) {
    if (!options_.history_folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options_.history_folder, ec);
    }
    launch_client();
    launch_client();
    memory_.on_open_path([this](const std::string& path) {
        if (!is_client_program(path)) return false;
        launch_client();
        return true;
    });
    if (options_.faults) {
        faults_ = std::make_unique<FaultSchedule>(memory_, *this, *options_.faults);
        fault_clock_->attach(faults_.get());
    }
}

DemoScenario::~DemoScenario() {
    if (fault_clock_) fault_clock_->attach(nullptr);
    memory_.on_open_path({});
}

bool DemoScenario::is_client_program(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name == "weixin.exe";
}

SimClient& DemoScenario::launch_client() {
    int n = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        n = options_.first_account + static_cast<int>(clients_.size());
    }
    Account account = demo_account(n);
    if (!options_.history_folder.empty()) {
        // What this account sent before stands in its chats again, as a real client's history does.
        std::ifstream in(history_file(options_.history_folder, account.wechat_id), std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            const std::vector<std::string> f = fields(line);
            if (f.size() != 3) continue;
            auto chat = std::find_if(account.chats.begin(), account.chats.end(),
                                     [&](const SimChat& c) { return c.name == f[0]; });
            if (chat == account.chats.end()) {
                account.chats.push_back(scenario::person(f[0], {}));
                chat = account.chats.end() - 1;
            }
            SimMessage m = f[1] == "file" ? SimMessage::file(f[2]) : SimMessage::text_from(f[2]);
            m.outgoing = true;
            chat->history.push_back(m);
        }
    }
    return start(std::move(account), n, demo_pins_folded(n));
}

SimClient& DemoScenario::relaunch(Account account) {
    int n = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        n = static_cast<int>(clients_.size());
    }
    // Pinned chats stay folded as the operator left them.
    const bool folded = std::any_of(account.chats.begin(), account.chats.end(), [](const SimChat& c) { return c.pinned; });
    return start(std::move(account), n, folded);
}

SimClient& DemoScenario::start(Account account, int n, bool fold_pins) {
    // Each new window a little down and to the right of the last, as a desktop cascades them.
    const long offset = 40L * (n % 8);
    // Made outside the lock: the client's hooks take it under the desktop's lock.
    auto client = std::make_unique<SimClient>(memory_, std::move(account), 100 + offset, 60 + offset);
    if (fold_pins) client->set_pinned_folded(true);
    if (!options_.history_folder.empty() || options_.power_cut_after_sends > 0) keep_history(*client);
    std::lock_guard<std::mutex> lock(mutex_);
    clients_.push_back(std::move(client));
    return *clients_.back();
}

void DemoScenario::keep_history(SimClient& client) {
    const std::string path =
        options_.history_folder.empty() ? std::string() : history_file(options_.history_folder, client.account().wechat_id);
    client.chat_page().set_deliver_hook([this, path](const SimChat& chat, const SimMessage& m) {
        if (!m.outgoing) return;
        if (!path.empty()) {
            // Appended and flushed at once: a process that ends next keeps it, as the client's
            // own history would.
            std::ofstream out(path, std::ios::binary | std::ios::app);
            out << escaped(chat.name) << '\t' << (m.kind == MessageKind::File ? "file" : "text") << '\t'
                << escaped(m.text) << '\n';
            out.flush();
        }
        int sends = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            sends = ++sends_;
        }
        if (options_.power_cut_after_sends > 0 && sends == options_.power_cut_after_sends) {
#ifdef _WIN32
            std::_Exit(137);
#else
            std::raise(SIGKILL);
#endif
        }
    });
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
