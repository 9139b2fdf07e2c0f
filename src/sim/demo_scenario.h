#pragma once
// The simulated desktop the app drives where there is no UI Automation: two running demo
// clients, and opening Weixin.exe through the shell starts another one (多开).

#include <memory>
#include <string>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/clock.h"
#include "platform/memory/memory_desktop.h"
#include "sim/client.h"
#include "sim/faults.h"

namespace korvane::sim {

struct DemoOptions {
    // The demo account the first client is signed in with (0: the first demo account).
    int first_account = 0;
    // Where each client keeps what it sent, one file per account, so that a client started
    // again shows its chats as they were; empty: in memory only.
    std::string history_folder;
    // The process ends at once, as on a power cut, right after this many messages left its
    // clients (and reached their history); 0: never.
    int power_cut_after_sends = 0;
    // The clients misbehave on this schedule (update prompts, restarts, log-outs, …); none: never.
    std::optional<FaultPlan> faults;
};

class DemoScenario final : public ClientRoster {
public:
    explicit DemoScenario(platform::Clock& clock, DemoOptions options = {});
    ~DemoScenario() override;

    platform::Desktop& desktop() { return memory_; }
    platform::memory::MemoryDesktop& memory() { return memory_; }

    // Every client started so far, the ended ones included.
    std::vector<SimClient*> clients() const;
    std::vector<SimClient*> running_clients() const override;
    // Starts a client signed in with this account again, keeping its history as the first did.
    SimClient& relaunch(Account account) override;
    // The fault schedule, when the options set one.
    FaultSchedule* faults() { return faults_.get(); }
    // The n-th client started.
    SimClient& client_at(std::size_t n) const;

    // Starts one more client with the next demo account.
    SimClient& launch_client();

    // Whether a path names the client's program file (its file name is Weixin.exe).
    static bool is_client_program(const std::string& path);

private:
    // Loads the account's history and keeps what the client sends from now on.
    void keep_history(SimClient& client);
    SimClient& start(Account account, int n, bool fold_pins);

    DemoOptions options_;
    int sends_ = 0;  // under mutex_
    // Faults strike as the program's time passes: the desktop's clock runs the schedule.
    std::unique_ptr<FaultClock> fault_clock_;
    platform::memory::MemoryDesktop memory_;
    std::unique_ptr<FaultSchedule> faults_;
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<SimClient>> clients_;
};

}  // namespace korvane::sim
