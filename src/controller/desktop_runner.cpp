#include "controller/desktop_runner.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "utils/core/console.h"
#include "utils/core/operator_text.h"

namespace korvane::controller {

void JobScope::post(std::function<void()> call) { runner_.post(std::move(call)); }

bool JobScope::call_and_wait(std::function<void()> call) {
    const auto done = std::make_shared<bool>(false);
    DesktopRunner& runner = runner_;
    runner_.post([&runner, done, call = std::move(call)] {
        call();
        std::lock_guard<std::mutex> lock(runner.mutex_);
        *done = true;
        runner.changed_.notify_all();
    });
    std::unique_lock<std::mutex> lock(runner_.mutex_);
    runner_.changed_.wait(lock, [&] { return *done || stop_.load() || runner_.closing_; });
    return *done;
}

std::optional<flow::DesktopLease::Hold> JobScope::hold_desktop(const std::function<void()>& waiting) {
    bool told = false;
    return flow::DesktopLease::process().acquire([&] {
        if (!told && waiting) post(waiting);
        told = true;
        return !stop_.load();
    });
}

DesktopRunner::DesktopRunner(platform::Desktop& desktop, QObject* parent) : QObject(parent), desktop_(desktop) {}

DesktopRunner::~DesktopRunner() {
    // Long enough for a read of the fleet's queue to give up at libpq's 5 s connect time-out.
    if (!shutdown(8.0)) {
        // A job that does not reach a stop test in time is left to the process exit; every
        // file the jobs write is replaced atomically, so none is left half-written.
        console_line("工作线程未能及时停止，程序直接退出。");
        std::fflush(nullptr);
        std::_Exit(0);
    }
}

bool DesktopRunner::submit(Job job) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (closing_ || (!job.key.empty() && key_taken(job.key))) return false;
    const auto index = static_cast<std::size_t>(job.lane);
    LaneState& lane = lanes_[index];
    lane.queue.push_back(Entry{std::move(job)});
    if (!lane.thread.joinable()) lane.thread = std::thread([this, l = static_cast<Lane>(index)] { run_lane(l); });
    changed_.notify_all();
    return true;
}

void DesktopRunner::stop(Lane lane) {
    // Reports go out under the lock, so they keep the order of the lane's events.
    std::lock_guard<std::mutex> lock(mutex_);
    LaneState& s = lanes_[static_cast<std::size_t>(lane)];
    if (s.current) s.current->stop->store(true);
    for (const Entry& e : s.queue) report_finished(e, false);
    s.queue.clear();
    changed_.notify_all();
}

void DesktopRunner::stop(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (LaneState& s : lanes_) {
        if (s.current && s.current->job.key == key) s.current->stop->store(true);
        for (auto it = s.queue.begin(); it != s.queue.end();) {
            if (it->job.key != key) {
                ++it;
                continue;
            }
            report_finished(*it, false);
            it = s.queue.erase(it);
        }
    }
    changed_.notify_all();
}

bool DesktopRunner::is_running(Lane lane) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const LaneState& s = lanes_[static_cast<std::size_t>(lane)];
    return s.current.has_value() || !s.queue.empty();
}

bool DesktopRunner::has_job(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return key_taken(key);
}

bool DesktopRunner::key_taken(const std::string& key) const {
    for (const LaneState& lane : lanes_) {
        if (lane.current && lane.current->job.key == key) return true;
        for (const Entry& e : lane.queue)
            if (e.job.key == key) return true;
    }
    return false;
}

bool DesktopRunner::shutdown(double seconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    closing_ = true;
    for (LaneState& s : lanes_) {
        if (s.current) s.current->stop->store(true);
        s.queue.clear();
    }
    changed_.notify_all();
    const auto all_ended = [&] {
        for (const LaneState& s : lanes_)
            if (s.thread.joinable() && !s.ended) return false;
        return true;
    };
    const bool ended =
        changed_.wait_for(lock, std::chrono::duration<double>(seconds), all_ended);
    if (!ended) return false;
    for (LaneState& s : lanes_) {
        if (!s.thread.joinable()) continue;
        lock.unlock();
        s.thread.join();
        lock.lock();
    }
    return true;
}

void DesktopRunner::run_lane(Lane lane) {
    // The thread enters the desktop once; every job of this lane runs inside that scope.
    auto scope = desktop_.enter_thread();
    LaneState& s = lanes_[static_cast<std::size_t>(lane)];
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return closing_ || !s.queue.empty(); });
        if (closing_) break;
        s.current = std::move(s.queue.front());
        s.queue.pop_front();
        Entry& entry = *s.current;
        lock.unlock();
        JobScope job_scope(*this, *entry.stop);
        bool ran = true;
        std::optional<std::string> escaped;
        try {
            ran = run_job(entry, job_scope);
        } catch (const std::exception& e) {
            // The work reports its own failures; one that escapes still ends only this job.
            escaped = e.what();
        } catch (...) {
            escaped = "unknown failure";
        }
        lock.lock();
        report_finished(entry, ran);
        // After the job's own end, so that what it shows at its end does not hide the failure.
        if (escaped) {
            lock.unlock();
            report_escaped(entry.job, *escaped);
            lock.lock();
        }
        s.current.reset();
    }
    scope.reset();
    s.ended = true;
    changed_.notify_all();
}

void DesktopRunner::report_escaped(const Job& job, const std::string& technical) {
    const std::string line = operator_text::with_detail(
        "❌ " + (job.name.empty() ? std::string("后台任务") : job.name) + "意外中断，未能完成", technical);
    std::function<void(const std::string&)> sink;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        sink = failure_sink_;
    }
    if (sink)
        post([sink, line] { sink(line); });
    else
        console_line(line);
}

void DesktopRunner::set_failure_sink(std::function<void(const std::string& line)> sink) {
    std::lock_guard<std::mutex> lock(mutex_);
    failure_sink_ = std::move(sink);
}

void DesktopRunner::set_before_work(std::function<void(const std::string& key)> hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    before_work_ = std::move(hook);
}

bool DesktopRunner::run_job(Entry& entry, JobScope& scope) {
    const Job& job = entry.job;
    // A one-unit job holds the desktop for its whole work.
    const auto unit = job.one_unit ? scope.hold_desktop(job.waiting) : std::optional<flow::DesktopLease::Hold>{};
    if (job.one_unit && !unit) return false;
    if (job.started) post(job.started);
    std::function<void(const std::string&)> before;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        before = before_work_;
    }
    if (before) before(job.key);
    if (job.work) job.work(scope);
    return true;
}

void DesktopRunner::report_finished(const Entry& entry, bool ran) {
    if (entry.job.finished) post([finished = entry.job.finished, ran] { finished(ran); });
}

}  // namespace korvane::controller
