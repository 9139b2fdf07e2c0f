#include "controller/instance_refresh.h"

#include "utils/flow/desktop_lease.h"

namespace korvane::controller {

InstanceRefresh::InstanceRefresh(platform::Desktop& desktop) : desktop_(desktop) {}

InstanceRefresh::~InstanceRefresh() { stop(); }

bool InstanceRefresh::start(std::string image_save_setting, LineSink log, Events events) {
    if (running_.load()) return false;
    // The last refresh has delivered its rows; its thread ends right after that.
    if (thread_.joinable()) thread_.join();
    stop_ = false;
    running_ = true;
    thread_ = std::thread([this, setting = std::move(image_save_setting), log = std::move(log),
                           events = std::move(events)] { run(setting, log, events); });
    return true;
}

void InstanceRefresh::stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

void InstanceRefresh::post(std::function<void()> call) { mailbox_.post(std::move(call)); }

void InstanceRefresh::run(const std::string& image_save_setting, const LineSink& log, const Events& events) {
    const auto scope = desktop_.enter_thread();
    {
        // The refresh clicks in the clients: one unit of the desktop lease.
        const auto unit = flow::DesktopLease::process().acquire(stop_);
        if (unit) {
            post(events.reading);
            instances::InstanceListing listing =
                instances::list_wechat_instances(desktop_, image_save_setting, log, &stop_);
            // Not running from here on, so the receiver may start the next refresh when it
            // gets the rows; that start waits for this thread's last steps.
            running_ = false;
            post([done = events.done, listing = std::move(listing)] { done(listing); });
        }
    }
    running_ = false;
}

}  // namespace korvane::controller
