#include "controller/call_mailbox.h"

#include <QMetaObject>

namespace korvane::controller {

namespace {
// Calls run per wake-up: a flood of reports still lets the receiving thread's event loop turn.
constexpr std::size_t kBatch = 64;
}  // namespace

void CallMailbox::post(std::function<void()> call) {
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(std::move(call));
        wake = !wake_pending_;
        wake_pending_ = true;
    }
    if (wake) QMetaObject::invokeMethod(this, "deliver", Qt::QueuedConnection);
}

void CallMailbox::deliver() {
    std::deque<std::function<void()>> calls;
    bool more = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const std::size_t n = std::min(kBatch, calls_.size());
        calls.insert(calls.end(), std::make_move_iterator(calls_.begin()), std::make_move_iterator(calls_.begin() + n));
        calls_.erase(calls_.begin(), calls_.begin() + n);
        more = !calls_.empty();
        wake_pending_ = more;
    }
    for (const std::function<void()>& call : calls) call();
    if (more) QMetaObject::invokeMethod(this, "deliver", Qt::QueuedConnection);
}

}  // namespace korvane::controller
