#pragma once
// Hands calls from a worker thread to the thread this object lives on, in the order they were
// posted. The calls wait in a queue under a std::mutex and only a bare wake-up goes through
// Qt's event queue: the hand-over is then ordered by a lock the thread sanitizer sees, and no
// closure made on the worker is handed to Qt (whose own locks the sanitizer cannot follow).
// One wake-up is pending at a time and each runs a bounded batch, so a worker that reports
// faster than the window can show never keeps the receiving event loop from turning.

#include <QObject>
#include <algorithm>
#include <deque>
#include <iterator>
#include <functional>
#include <mutex>

namespace korvane::controller {

class CallMailbox : public QObject {
    Q_OBJECT
public:
    // Any thread. Calls still waiting when the mailbox is destroyed are dropped.
    void post(std::function<void()> call);

public slots:
    void deliver();

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> calls_;
    bool wake_pending_ = false;
};

}  // namespace korvane::controller
