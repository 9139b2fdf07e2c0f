#pragma once
// A run of mass-message tasks: reads the task file once, then for each task of the run, in
// order, waits for its time of day, opens each recipient's chat and sends the task's
// messages, resting after every batch. Reports lines, status words and "{sent}/{total}"
// progress, and its state for the status bar; never writes the file. Each recipient's send
// is one unit of the desktop lease.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "utils/flow/flow_context.h"
#include "utils/massmsg/task_file.h"

namespace korvane::massmsg {

// The chat actions a run drives the client with.
struct ChatBridge {
    // Yes only when exactly one contact of that name was found and its chat opened.
    std::function<std::optional<bool>(const std::string& name)> open_chat;
    std::function<void(const std::string& text)> send_message;
    std::function<void(const std::string& path, const std::string& name)> send_attachment;
    // The open chat's newest messages as the list shows them, oldest first; empty: the run
    // cannot look and sends again after a send it did not see end.
    std::function<std::vector<std::string>(int count)> last_messages;
    // Brings the client signed in with this account to the front and sends from it; false when
    // that client is not running. Empty: tasks with an account cannot be sent.
    std::function<bool(const std::string& account)> serve;
};

// Where a run's intents and outcomes go: this PC's journal, or the fleet's.
class SendLedger {
public:
    virtual ~SendLedger() = default;
    // The newest row of each recipient of the task.
    virtual std::map<std::string, journal::Row> task_rows(const std::string& task_key) = 0;
    // The row's ID; 0 when it was not recorded.
    virtual std::int64_t record(const journal::Row& row) = 0;
    virtual void settle(std::int64_t id, journal::Outcome outcome, const std::string& reason, const std::string& at) = 0;
    // Yes: no intent recorded, no send (another PC may hold the task by then). No: the
    // journal is a record only and a send goes on without it.
    virtual bool intent_required() const { return false; }
    // An earlier run's row, unsettled, is this run's intent now; false when it may not be.
    virtual bool adopt(std::int64_t /*id*/) { return true; }
};

// Points of one recipient's send, in order, where a test may abandon the run.
enum class SendPoint { BeforeIntent, AfterIntent, BetweenMessages, AfterSend, AfterOutcome };

struct ExecutorReports {
    std::function<void(std::int64_t task_id, const std::string& status)> status;
    std::function<void(std::int64_t task_id, const std::string& progress)> progress;
    // Called as each recipient's send reaches each point.
    std::function<void(SendPoint point, const std::string& name)> checkpoint;
};

class TaskExecutor {
public:
    // The context gives the clock, the stop flag and the sink of the run's lines.
    TaskExecutor(flow::FlowContext& context, ChatBridge chat, ExecutorReports reports, std::string task_file);

    void run(const std::vector<std::int64_t>& task_ids);

    // Intents and outcomes go here instead of the context's journal; it outlives the executor.
    void use_ledger(SendLedger* ledger) { ledger_ = ledger; }

    // Cancelled: stopped, or the ledger would not take an intent.
    enum class Outcome { Done, ReachedNobody, AccountNotRunning, Cancelled };
    // One task, whatever file it came from.
    Outcome run_task(std::int64_t id, const Task& task);

private:
    // Sleeps whole seconds, testing the stop flag before each; false when it was set. The
    // status bar hears `doing` and the seconds left, each minute and in the last minute.
    bool sleep_seconds(long long seconds, const std::string& doing);
    // One recipient: open the chat and send every message, under the lease, with the journal's
    // intent before and outcome after. False when a stop came while waiting for the lease;
    // `sent` tells whether the contact counts.
    bool send_to(std::int64_t id, const std::string& name, const Task& messages, bool& sent);
    void at(SendPoint point, const std::string& name) const;
    // Whether the task's account's client is running; it is then in front and served.
    bool serves_account() const;
    // A journal row of this task's recipient.
    journal::Row row_for(std::int64_t id, const std::string& name, const Task& messages) const;
    void status(std::int64_t id, const std::string& word) const;
    // What the status bar shows: the task, what it does now, and sent / total.
    void report(const std::string& doing, double next_in_seconds = -1) const;

    flow::FlowContext& ctx_;
    ChatBridge chat_;
    ExecutorReports reports_;
    std::string task_file_;
    SendLedger* ledger_ = nullptr;
    std::unique_ptr<SendLedger> own_ledger_;  // the context's journal
    long sent_ = 0;    // of the task in hand
    long total_ = -1;
    // The task in hand: its key in the journal, the newest row of each recipient, and the
    // recipients this run could not reach (chat not opened / an error).
    std::string task_key_;
    std::string account_;  // the task's sending account; empty: the client in front
    std::map<std::string, journal::Row> rows_;
    std::vector<std::string> not_found_;
    std::vector<std::string> failed_;
};

// Seconds until the next start at hour:minute: 0 within the minute after it, else until it
// today, or tomorrow when it passed a minute or more ago.
double seconds_until_start(const platform::LocalTime& now, int hour, int minute);
// Whether a start at hour:minute, run now, waits for tomorrow: it passed a minute or more ago.
bool start_passed_today(const platform::LocalTime& now, int hour, int minute);
// When a task with this start time sends first if 执行 is pressed now, for the task table:
// "立即" (no time, or within the minute after it), "今天 HH:MM", "明天 HH:MM", or
// "开始时间无效".
std::string first_send_text(const platform::LocalTime& now, const std::string& start_time);
// "2024-05-01 06:17:03.250000", the fraction left out when it is zero.
std::string executor_timestamp(const platform::LocalTime& now);
// Which task a journal row belongs to: its ID with its recipients and messages, so that a
// task ID given out again after a restart starts afresh.
std::string task_journal_key(std::int64_t id, const Task& task);
// How many of the messages, from the first, the chat's newest items already are, in order.
std::size_t messages_already_sent(const std::vector<std::string>& items, const Task& messages);

}  // namespace korvane::massmsg
