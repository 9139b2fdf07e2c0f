#pragma once
// 刷新微信列表 on a thread of its own. The desktop tree is read there, in that thread's own
// platform scope (a worker apartment on Windows), never on the GUI thread: a window-owning
// thread must not read the tree, and the window keeps answering while the clients are read.
// Only plain rows (PIDs, names, image paths) travel back; elements never leave the thread.

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "controller/call_mailbox.h"
#include "platform/ui_element.h"
#include "utils/core/console.h"
#include "utils/instances/wechat_instances.h"

namespace korvane::controller {

class InstanceRefresh {
public:
    // Both run on the thread that made this object, in this order; neither runs for a
    // refresh that was stopped before it held the desktop.
    struct Events {
        std::function<void()> reading;  // the desktop is held; the clients are read now
        std::function<void(const instances::InstanceListing&)> done;
    };

    explicit InstanceRefresh(platform::Desktop& desktop);
    ~InstanceRefresh();
    InstanceRefresh(const InstanceRefresh&) = delete;
    InstanceRefresh& operator=(const InstanceRefresh&) = delete;

    // Starts a refresh; false (and nothing started) while one is still running.
    bool start(std::string image_save_setting, LineSink log, Events events);
    bool running() const { return running_.load(); }
    // Asks a running refresh to give up (while it waits for the desktop, or before its next
    // client) and waits for its thread.
    void stop();

private:
    void run(const std::string& image_save_setting, const LineSink& log, const Events& events);
    void post(std::function<void()> call);

    CallMailbox mailbox_;  // lives on the thread that made this object
    platform::Desktop& desktop_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stop_{false};
};

}  // namespace korvane::controller
