#pragma once
// The fleet's shared state in PostgreSQL: the PCs with the accounts their clients are signed
// in with and a heartbeat, the mass-message queue, and the journal rows of its sends. A task
// is claimed by one PC at a time; a claim whose PC stopped beating is free again after the
// time-out, and every claim bumps the task's claim number, so a PC that lost its claim can no
// longer write an intent (and so cannot send). Every call is a statement or two on the one
// connection and throws PgError; the caller decides what a lost connection means.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "utils/fleet/pg.h"
#include "utils/journal/journal.h"

namespace korvane::fleet {

// The schema this build writes; older ones are migrated by migrate().
int fleet_schema_version();

struct FleetTask {
    std::int64_t id = 0;
    std::string account;
    std::string body;    // the task as the task file holds it, without its ID (JSON)
    std::string status;  // the task file's status words
    std::string holder;  // the PC working it; empty: none
    bool holder_alive = false;
    std::int64_t sent = 0;
    std::int64_t total = 0;
    std::string created_at;
    // Seconds until the queue lets it be claimed, by the server's clock; 0: due.
    std::int64_t due_in_seconds = 0;
};

// A task this PC holds: the claim number fences every write made under it.
struct Claim {
    std::int64_t task_id = 0;
    std::int64_t number = 0;
    std::string account;
    std::string body;
};

struct FleetPc {
    std::string name;
    std::vector<std::string> accounts;
    bool alive = false;
    std::string heartbeat_at;
};

// A journal row with the PC that wrote it.
struct FleetRow {
    journal::Row row;
    std::string pc;
};

class FleetStore {
public:
    // `pc`: this PC's name; `claim_timeout`: how long after a PC's last heartbeat its claims stay.
    FleetStore(Pg& pg, std::string pc, std::chrono::seconds claim_timeout);

    Pg& connection() { return pg_; }
    const std::string& pc() const { return pc_; }

    // Creates or upgrades the schema; PCs starting together take turns.
    void migrate();
    int schema_version();

    // This PC is alive and its clients are signed in with these accounts.
    void heartbeat(const std::vector<std::string>& accounts);
    std::vector<FleetPc> pcs();
    // The accounts of the PCs that are alive, sorted, once each.
    std::vector<std::string> live_accounts();

    // Queues a task (its body without an ID) to be sent from `account` once `delay` has passed;
    // `total`: its recipients. The new task's ID.
    std::int64_t add_task(const std::string& account, const std::string& body, std::int64_t total,
                          std::chrono::seconds delay = std::chrono::seconds(0));
    std::vector<FleetTask> tasks();
    // Deletes the tasks no live PC holds; the IDs that are gone.
    std::vector<std::int64_t> delete_tasks(const std::vector<std::int64_t>& ids);
    // Deletes the finished tasks (done, failed, cancelled); how many.
    std::int64_t delete_finished();

    // The oldest due task for one of these accounts that nobody else holds (or whose holder
    // stopped beating), claimed for this PC in one statement; nothing when there is none.
    std::optional<Claim> claim_next(const std::vector<std::string>& accounts);
    // The task's status and progress, while the claim is this PC's; false when it is not.
    bool report(const Claim& claim, const std::string& status, std::int64_t sent, std::int64_t total);
    // Gives the task up with its status; false when the claim was not this PC's any more.
    bool release(const Claim& claim, const std::string& status);

    // The newest row of each recipient of a task (by the task's journal key).
    std::map<std::string, journal::Row> task_rows(const std::string& task_key);
    // Writes a row under the claim: its ID, or nothing when the claim is not this PC's any more.
    std::optional<std::int64_t> record(const Claim& claim, const journal::Row& row);
    // Writes a row whatever holds the task now (what happened is recorded either way).
    std::int64_t record_unfenced(const journal::Row& row);
    // An unsettled row another run wrote becomes this PC's intent, under the claim; false when
    // the claim is not this PC's any more.
    bool adopt(const Claim& claim, std::int64_t id);
    void settle(std::int64_t id, journal::Outcome outcome, const std::string& reason, const std::string& at);
    // Newest first; `pc` empty: every PC's rows.
    std::vector<FleetRow> recent(const std::string& pc, int limit);

private:
    Pg& pg_;
    std::string pc_;
    std::string timeout_;  // an interval literal
};

}  // namespace korvane::fleet
