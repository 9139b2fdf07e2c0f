#pragma once
// The one runner of the window's work off its thread. Every job that reads or drives the
// clients (the monitoring run, the operations run, a mass-message run, 刷新微信列表, 多开, the
// surface check, publishing a row of the Moments table) is submitted here and runs on a thread
// this runner owns, one per lane, each inside the desktop's thread scope entered once; so do
// the window's slow reads that never touch the clients (a workbook loaded, the fleet's queue
// read), on lanes of their own that take no lease. Jobs of one lane run one after
// the other; lanes run side by side and share the desktop through the lease, unit by unit.
// Whatever a job reports reaches the thread that made the runner (the GUI thread) through one
// mailbox, in the order it was sent; the GUI thread never waits for a job.

#include <QObject>
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "controller/call_mailbox.h"
#include "platform/ui_element.h"
#include "utils/flow/desktop_lease.h"

namespace korvane::controller {

// Files: workbooks the tabs load; Fleet: the fleet tab's reads of the shared queue, apart so
// that a server that does not answer holds no load.
enum class Lane { Monitoring, Operations, MassMessaging, Actions, Files, Fleet };
inline constexpr std::size_t kLaneCount = 6;

class DesktopRunner;

// What a job's work sees on its lane's thread.
class JobScope {
public:
    const std::atomic<bool>& stop_flag() const { return stop_; }
    bool stop_requested() const { return stop_.load(); }
    // Hands a call to the GUI thread, after every report sent before it.
    void post(std::function<void()> call);
    // Hands a call to the GUI thread and waits until it has run or the job is stopped; false
    // when the stop came first (the call may still run later).
    bool call_and_wait(std::function<void()> call);
    // Holds the desktop lease for one unit of the job's work; `waiting` is handed to the GUI
    // thread once if another runner holds it first. Nothing when the job was stopped while
    // waiting.
    std::optional<flow::DesktopLease::Hold> hold_desktop(const std::function<void()>& waiting);

private:
    friend class DesktopRunner;
    JobScope(DesktopRunner& runner, std::atomic<bool>& stop) : runner_(runner), stop_(stop) {}
    DesktopRunner& runner_;
    std::atomic<bool>& stop_;
};

struct Job {
    Lane lane = Lane::Actions;
    // A job whose key is queued or running already is refused, so a second click does not
    // queue a second copy.
    std::string key;
    // The work in the operator's words ("刷新微信列表"), for the line that says it broke off.
    std::string name;
    // The whole job is one unit of the desktop lease (GUI actions); otherwise the work takes
    // the lease for its own units.
    bool one_unit = false;
    std::function<void(JobScope&)> work;
    // GUI thread: the job waits for another runner to finish its unit (one_unit jobs).
    std::function<void()> waiting;
    // GUI thread: the job holds the desktop now (one_unit jobs) or has begun.
    std::function<void()> started;
    // GUI thread, always last: `ran` is false when the job was stopped before its work began.
    std::function<void(bool ran)> finished;
};

class DesktopRunner : public QObject {
    Q_OBJECT
public:
    explicit DesktopRunner(platform::Desktop& desktop, QObject* parent = nullptr);
    // Stops every job and waits for the lanes' threads (see shutdown).
    ~DesktopRunner() override;
    DesktopRunner(const DesktopRunner&) = delete;
    DesktopRunner& operator=(const DesktopRunner&) = delete;

    // Queues the job on its lane. False (and nothing queued) when a job of its key is queued
    // or running, or the runner is shutting down.
    bool submit(Job job);
    // Sets the stop flag of the lane's running job and drops its queued ones (their finished
    // reports say they did not run).
    void stop(Lane lane);
    // The same for the job of that key only, wherever it runs or waits.
    void stop(const std::string& key);
    // A job of the lane is queued or running.
    bool is_running(Lane lane) const;
    // A job of that key is queued or running.
    bool has_job(const std::string& key) const;
    // Hands a call to the GUI thread through the runner's mailbox (any thread).
    void post(std::function<void()> call) { mailbox_.post(std::move(call)); }
    // Runs on a job's thread before its work, with the job's key (tests hold a job with it).
    void set_before_work(std::function<void(const std::string& key)> hook);
    // Receives, on the GUI thread, the line of a job whose work ended by a failure it did not
    // report itself: "❌ {name}意外中断，未能完成" with the technical text as detail. Without
    // one the line goes to the console.
    void set_failure_sink(std::function<void(const std::string& line)> sink);

    // Stops every job and waits up to `seconds` for each lane's thread to end. False when one
    // did not end in time (its thread is left to the process exit).
    bool shutdown(double seconds);

private:
    friend class JobScope;
    struct Entry {
        Job job;
        std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
    };
    struct LaneState {
        std::deque<Entry> queue;
        std::optional<Entry> current;
        std::thread thread;
        bool ended = false;  // the thread has returned
    };

    // A job of that key is queued or running; the caller holds mutex_.
    bool key_taken(const std::string& key) const;
    void run_lane(Lane lane);
    // False when the job was stopped while it waited for the desktop.
    bool run_job(Entry& entry, JobScope& scope);
    void report_finished(const Entry& entry, bool ran);

    CallMailbox mailbox_;
    platform::Desktop& desktop_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::array<LaneState, kLaneCount> lanes_;
    bool closing_ = false;
    std::function<void(const std::string&)> before_work_;  // under mutex_
    std::function<void(const std::string&)> failure_sink_;  // under mutex_
    // Tells of a job whose work threw.
    void report_escaped(const Job& job, const std::string& technical);
};

}  // namespace korvane::controller
