#pragma once
// What every flow gets from the runner that calls it (the monitoring loop, the operations
// run, the mass-message executor): the desktop, the settings, the runner's stop flag, its
// message-log and console sinks, the way to ask the GUI thread to stop the workers or to show
// the operator a warning box, and the main window being served.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/ui_element.h"
#include "utils/flow/desktop_lease.h"
#include "utils/core/console.h"
#include "utils/core/live_settings.h"
#include "utils/flow/retry.h"
#include "utils/flow/run_status.h"
#include "utils/journal/journal.h"

namespace korvane::flow {

// The answer a flow writes when it notices the stop flag.
inline constexpr const char* kStoppedLine = "🔚 微信监控已停止!";
// The pause of every run while the session is locked, and its end.
inline constexpr const char* kSessionLockedLine = "会话已锁定，等待解锁";
inline constexpr const char* kSessionUnlockedLine = "▶️ 会话已解锁，继续运行";

// Thrown by a wait that a stop cut short: the flow ends where it waited, and the run's
// catch-all answers it as a stop. Not a std::exception, so the flows' catches of failures
// let it through.
struct Stopped {};

struct FlowContext {
    FlowContext(platform::Desktop& desktop, LiveSettings& settings, const std::atomic<bool>& stop_flag, LineSink log,
                std::function<void()> request_stop_tasks = {}, LineSink console = {})
        : desktop(desktop),
          settings(settings),
          stop_flag(stop_flag),
          log_sink(std::move(log)),
          request_stop_tasks(std::move(request_stop_tasks)),
          console_sink(std::move(console)) {}

    platform::Desktop& desktop;
    LiveSettings& settings;
    const std::atomic<bool>& stop_flag;
    LineSink log_sink;
    // Asks the GUI thread to run its stop routine; never waits for it.
    std::function<void()> request_stop_tasks;
    // Console lines; empty: the process-wide console sink.
    LineSink console_sink;
    // The main window being served; set by the runner before each unit of work.
    platform::UiElement served_window;
    // Where the runner's status goes (the status bar); empty: nowhere.
    std::function<void(const RunStatus&)> status_sink;
    // The steps of a run that failed without ending it; the run's last line names them.
    std::vector<std::string> failed_steps;
    // What the run's collections stored, for the line that sums a collection up.
    struct Collected {
        int posts = 0;
        int pictures = 0;
    } collected;
    // Shows a modal warning box over the main window and returns once the operator closed
    // it; empty: the box's text goes to the message log instead.
    std::function<void(const std::string& title, const std::string& text)> warning_box;

    // Where the actions taken on a client are recorded; none: nothing is recorded.
    journal::Journal* journal = nullptr;
    // The run the recorded rows belong to; set by the runner.
    std::string run_id;

    platform::Clock& clock() const { return desktop.clock(); }
    // The client's account for a journal row: the ticked instance's when it is the served
    // window's client (or no window is served), else the served window's process.
    std::string account() const {
        const std::string ticked = settings.get_text("selected_wechat_account");
        if (served_window.is_empty()) return ticked;
        try {
            const long pid = served_window.ProcessId();
            if (!ticked.empty() && settings.get_optional_int("selected_wechat_pid") == pid) return ticked;
            return "PID " + std::to_string(pid);
        } catch (const std::exception&) {
            return ticked;
        }
    }
    // One journal row for an action on the client; nothing without a journal.
    void record(const char* kind, const std::string& target, const std::string& content,
                journal::Outcome outcome = journal::Outcome::Done, const std::string& reason = {}) const {
        if (journal == nullptr) return;
        journal::Row row;
        row.at = journal::stamp(clock().local_now());
        row.account = account();
        row.kind = kind;
        row.target = target;
        row.preview = journal::preview_of(content);
        row.outcome = outcome;
        row.reason = reason;
        row.run = run_id;
        journal->record(row);
    }
    bool stop_requested() const { return stop_flag.load(); }
    void log(const std::string& line) const {
        if (log_sink) log_sink(line);
    }
    // A line that tells a normal state (nothing to do this pass) rather than an event: written
    // the first time in a run only, so passes that find the same state add nothing. Copies of
    // the context are the same run.
    void log_once(const std::string& line) const {
        {
            std::lock_guard<std::mutex> lock(said_once_->mutex);
            if (!said_once_->lines.insert(line).second) return;
        }
        log(line);
    }
    void console(const std::string& line) const {
        if (console_sink)
            console_sink(line);
        else
            console_line(line);
    }
    // Writes the stop answer and reports whether the flag is set.
    bool stopped_with_line() const {
        if (!stop_requested()) return false;
        log(kStoppedLine);
        return true;
    }
    void status(const RunStatus& s) const {
        if (status_sink) status_sink(s);
    }
    void warn(const std::string& title, const std::string& text) const {
        if (warning_box)
            warning_box(title, text);
        else
            log("⚠️ " + title + ": " + text);
    }
    void request_stop() const {
        if (request_stop_tasks) request_stop_tasks();
    }
    // A wait for the client to settle. A stop during it (or before it) ends the flow there:
    // Stopped is thrown within a tenth of a second, unless an Uninterrupted scope holds, in
    // which the wait runs its whole length.
    void wait(double seconds) const {
        if (uninterrupted_->load() > 0) {
            desktop.clock().sleep(seconds);
            return;
        }
        if (!sleep_unless_stopped(desktop.clock(), seconds, &stop_flag)) throw Stopped{};
    }
    // Looks `e` up every `poll` seconds until the client shows it or `budget` has passed, and
    // answers whether it showed; a stop ends the wait at once and, as wait() does, the flow.
    bool shown_within(const platform::UiElement& e, double budget, double poll = kSettlePoll) const {
        const bool shown = retry_until(desktop.clock(), budget, poll, &stop_flag, [&] { return e.wait_exists(0, 0); });
        wait(0);
        return shown;
    }
    // A wait after an action whose record must follow it (a post went out): a stop cuts it
    // short and the flow goes on to the record.
    void settle(double seconds) const { sleep_unless_stopped(desktop.clock(), seconds, &stop_flag); }
    // While it lives, the context's waits are not cut by a stop: an action that must not be
    // left half done (a message typed but not sent, a file dialog left open) finishes first.
    class Uninterrupted {
    public:
        explicit Uninterrupted(const FlowContext& context) : depth_(context.uninterrupted_) { ++*depth_; }
        ~Uninterrupted() { --*depth_; }
        Uninterrupted(const Uninterrupted&) = delete;
        Uninterrupted& operator=(const Uninterrupted&) = delete;

    private:
        std::shared_ptr<std::atomic<int>> depth_;
    };
    // A pacing wait of minutes that answers a stop at once: false when the stop flag was set
    // before it ended.
    bool pause(double seconds) const { return sleep_unless_stopped(desktop.clock(), seconds, &stop_flag); }
    // Holds the desktop lease for one unit of work; nothing when the stop flag was set while
    // waiting for it. While the session is locked no unit begins: the run pauses with
    // kSessionLockedLine (log and status) and goes on once it is unlocked.
    std::optional<DesktopLease::Hold> lease_unit() const {
        for (;;) {
            if (!wait_while_locked()) return std::nullopt;
            auto hold = DesktopLease::process().acquire(stop_flag);
            if (!hold || !desktop.session_locked()) return hold;
        }
    }
    // Which runner this is, for the status it reports while paused.
    Activity activity = Activity::Monitoring;

private:
    // False when the stop flag was set while waiting.
    bool wait_while_locked() const {
        if (!desktop.session_locked()) return true;
        log(std::string("⏸️ ") + kSessionLockedLine);
        status(RunStatus{activity, RunStatus::State::Running, kSessionLockedLine});
        // Input would fail part way and captures come out black until the operator is back.
        while (desktop.session_locked()) {
            if (stop_requested()) return false;  // answered as the lease's own wait answers it
            desktop.clock().sleep(1.0);
        }
        log(kSessionUnlockedLine);
        return true;
    }

    struct SaidOnce {
        std::mutex mutex;
        std::set<std::string> lines;
    };
    std::shared_ptr<SaidOnce> said_once_ = std::make_shared<SaidOnce>();
    std::shared_ptr<std::atomic<int>> uninterrupted_ = std::make_shared<std::atomic<int>>(0);
};

}  // namespace korvane::flow
