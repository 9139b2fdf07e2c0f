#pragma once
// The window's side of the fleet: the fleet's settings as the form last applied them, and a
// connection to the shared queue used by one thread at a time: the window's requests (加入队列,
// 删除, 清理, the journal's fleet rows) have the GUI thread's, the tab's reads every 2 s another
// on their job's thread, a run its own. Each call connects when needed and brings the schema up
// to date; while the server is away it tries again less and less often (3 s, then up to once a
// minute); a request in between gets the last failure at once. Calls throw fleet::PgError; a lost connection is dropped and made again next time.

#include <chrono>
#include <memory>
#include <string>

#include "controller/fleet_agent.h"
#include "utils/fleet/fleet_runner.h"
#include "utils/fleet/fleet_store.h"

namespace korvane::controller {

class FleetQueue {
public:
    // An empty database turns the fleet off; the connection is made again on the next call.
    void configure(FleetConfig config, std::string password);
    bool enabled() const { return !config_.database.empty(); }
    const FleetConfig& config() const { return config_; }
    const std::string& password() const { return password_; }
    // This PC's name in the fleet.
    std::string pc_name() const { return config_.pc_name.empty() ? default_pc_name() : config_.pc_name; }
    // What a run of this PC works the queue with.
    fleet::FleetSettings runner_settings() const;

    // Runs `use` on the store. Throws fleet::PgError.
    template <typename Use>
    auto with_store(Use use) -> decltype(use(std::declval<fleet::FleetStore&>())) {
        fleet::FleetStore& s = store();
        try {
            return use(s);
        } catch (const fleet::PgError& e) {
            if (e.lost()) drop(e.what());
            throw;
        }
    }

private:
    fleet::FleetStore& store();
    void drop(const std::string& why);

    FleetConfig config_;
    std::string password_;
    std::unique_ptr<fleet::Pg> pg_;
    std::unique_ptr<fleet::FleetStore> store_;
    std::string last_error_;
    std::chrono::steady_clock::time_point retry_after_{};
    std::chrono::seconds retry_wait_{0};  // 0 while connected
};

}  // namespace korvane::controller
