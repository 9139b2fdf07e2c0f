#include "utils/flow/desktop_lease.h"

#include <algorithm>
#include <chrono>

namespace korvane::flow {

DesktopLease& DesktopLease::process() {
    static DesktopLease lease;
    return lease;
}

std::optional<DesktopLease::Hold> DesktopLease::acquire(const std::function<bool()>& keep_waiting, int poll_ms) {
    const std::thread::id me = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(mutex_);
    if (holder_ == me) {
        ++depth_;
        return Hold(this);
    }
    const std::uint64_t ticket = next_ticket_++;
    queue_.push_back(ticket);
    for (;;) {
        if (!holder_ && queue_.front() == ticket) {
            queue_.pop_front();
            holder_ = me;
            depth_ = 1;
            return Hold(this);
        }
        changed_.wait_for(lock, std::chrono::milliseconds(poll_ms));
        if (!holder_ && queue_.front() == ticket) continue;
        lock.unlock();
        const bool keep = !keep_waiting || keep_waiting();
        lock.lock();
        if (!keep) {
            queue_.erase(std::find(queue_.begin(), queue_.end(), ticket));
            changed_.notify_all();
            return std::nullopt;
        }
    }
}

std::optional<std::thread::id> DesktopLease::holder() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return holder_;
}

void DesktopLease::release() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (--depth_ > 0) return;
    holder_.reset();
    changed_.notify_all();
}

}  // namespace korvane::flow
