#include "controller/desktop_thread_call.h"

#include <QEventLoop>
#include <QMetaObject>
#include <exception>
#include <thread>

namespace korvane::controller {

void call_on_desktop_thread(platform::Desktop& desktop, const std::function<void()>& work) {
    std::exception_ptr error;
    QEventLoop loop;
    std::thread worker([&] {
        try {
            const auto scope = desktop.enter_thread();
            work();
        } catch (...) {
            error = std::current_exception();
        }
        // Queued, so it also ends a loop that only starts after the work has finished.
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The loop also ends when the application quits: the work is still waited for.
    worker.join();
    if (error) std::rethrow_exception(error);
}

}  // namespace korvane::controller
