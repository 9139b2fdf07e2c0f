#pragma once
// A PC's part in the fleet: beats its heart with the accounts of its running clients, claims
// the next due task for one of them, works it recipient by recipient with the executor (its
// intents and outcomes in the fleet's journal) and releases it. A lost connection pauses the
// claiming and the journal's writes: outcomes of sends already made wait, in order, in an
// outbox and are written before anything else once the server answers again.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "utils/fleet/fleet_store.h"
#include "utils/flow/flow_context.h"
#include "utils/massmsg/task_executor.h"

namespace korvane::fleet {

struct FleetSettings {
    std::string conninfo;  // libpq connection string; empty: no fleet
    std::string password;  // from the credential store; never logged
    std::string pc;        // this PC's name
    std::chrono::seconds claim_timeout{60};
    double idle_seconds = 2;  // between looks at an empty queue
};

// The fleet journal of one claimed task, pausing while the server is away.
class FleetLedger final : public massmsg::SendLedger {
public:
    // `reconnect` waits for the server; false when the run was stopped meanwhile.
    FleetLedger(FleetStore& store, std::function<bool()> reconnect) : store_(store), reconnect_(std::move(reconnect)) {}
    void hold(const Claim& claim) { claim_ = claim; }

    std::map<std::string, journal::Row> task_rows(const std::string& task_key) override;
    std::int64_t record(const journal::Row& row) override;
    void settle(std::int64_t id, journal::Outcome outcome, const std::string& reason, const std::string& at) override;
    bool intent_required() const override { return true; }
    bool adopt(std::int64_t id) override;

    // Writes the outbox, oldest first; false when the server went away again.
    bool flush();
    std::size_t waiting() const { return outbox_.size(); }

private:
    struct Pending {
        std::int64_t settle_id = 0;  // 0: a row to insert
        journal::Row row;
    };
    // Runs `write` once the outbox is empty and the server answers; false when stopped first.
    template <typename Write>
    bool when_connected(Write write);

    FleetStore& store_;
    std::function<bool()> reconnect_;
    Claim claim_;
    std::deque<Pending> outbox_;
};

class FleetRunner {
public:
    // `accounts` lists the accounts of this PC's running clients (the agent's listing).
    FleetRunner(flow::FlowContext& context, massmsg::ChatBridge chat, FleetSettings settings,
                std::function<std::vector<std::string>()> accounts);
    ~FleetRunner();
    FleetRunner(const FleetRunner&) = delete;
    FleetRunner& operator=(const FleetRunner&) = delete;

    // Works the queue until the context's stop flag is set.
    void run();
    // Round trips on the queue's connection so far (the heartbeat's are not counted).
    std::int64_t round_trips() const;
    // Hears how long each look for a task took, found or not (for the bench).
    void on_claim_timed(std::function<void(std::chrono::nanoseconds)> observer) { claim_timed_ = std::move(observer); }

private:
    // One claimed task, start to release.
    void work(const Claim& claim);
    // Connects again, reporting the pause once; false when stopped first.
    bool wait_for_server();
    // Runs `step` until it says it is done, waiting for a lost server between tries. False
    // when the server failed otherwise (said as `failure` + the error) or the stop came first.
    bool with_server(const std::function<bool()>& step, const std::string& failure);
    void heartbeat_loop();
    void say(const std::string& line) const { ctx_.log(line); }

    flow::FlowContext& ctx_;
    massmsg::ChatBridge chat_;
    FleetSettings settings_;
    std::function<std::vector<std::string>()> list_accounts_;
    std::unique_ptr<Pg> pg_;
    std::unique_ptr<FleetStore> store_;
    std::unique_ptr<FleetLedger> ledger_;

    std::mutex accounts_mutex_;
    std::vector<std::string> accounts_;
    std::atomic<bool> beating_{false};
    std::thread heart_;
    std::atomic<bool> paused_{false};
    std::function<void(std::chrono::nanoseconds)> claim_timed_;
};

}  // namespace korvane::fleet
