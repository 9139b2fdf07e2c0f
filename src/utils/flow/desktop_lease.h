#pragma once
// The one lease on the desktop. Every runner that drives the chat client (the monitoring
// loop, the operations run, the mass-message executor, GUI actions) holds it for each unit
// of work, so their units interleave but never overlap: one runner's clicks and keys never
// land inside another's. Waiters are served in the order they came; a holder may take it
// again on the same thread.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace korvane::flow {

class DesktopLease {
public:
    // Released when destroyed.
    class Hold {
    public:
        Hold(Hold&& other) noexcept : lease_(other.lease_) { other.lease_ = nullptr; }
        Hold& operator=(Hold&&) = delete;
        Hold(const Hold&) = delete;
        ~Hold() {
            if (lease_) lease_->release();
        }

    private:
        friend class DesktopLease;
        explicit Hold(DesktopLease* lease) : lease_(lease) {}
        DesktopLease* lease_;
    };

    // The process's lease.
    static DesktopLease& process();

    // Waits until this thread holds the lease. Between polls (every `poll_ms` milliseconds)
    // `keep_waiting` is asked, outside the lease's lock; when it says no, the wait is given up
    // and nothing is returned.
    std::optional<Hold> acquire(const std::function<bool()>& keep_waiting, int poll_ms = 20);
    // Waits until the lease is held or the stop flag is set.
    std::optional<Hold> acquire(const std::atomic<bool>& stop) {
        return acquire([&stop] { return !stop.load(); });
    }

    // The holding thread, if any.
    std::optional<std::thread::id> holder() const;

private:
    void release();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<std::thread::id> holder_;
    int depth_ = 0;
    std::deque<std::uint64_t> queue_;  // waiting tickets, first come first served
    std::uint64_t next_ticket_ = 0;
};

}  // namespace korvane::flow
