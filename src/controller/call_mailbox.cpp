#include "controller/call_mailbox.h"

#include <QMetaObject>

namespace korvane::controller {

void CallMailbox::post(std::function<void()> call) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(std::move(call));
    }
    QMetaObject::invokeMethod(this, "deliver", Qt::QueuedConnection);
}

void CallMailbox::deliver() {
    std::deque<std::function<void()>> calls;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        calls.swap(calls_);
    }
    for (const std::function<void()>& call : calls) call();
}

}  // namespace korvane::controller
