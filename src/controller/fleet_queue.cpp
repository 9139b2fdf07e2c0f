#include "controller/fleet_queue.h"

#include <algorithm>

namespace korvane::controller {

namespace {
// A connect to a host that does not answer holds the window up to libpq's time-out: while the
// server stays away the window tries less often, 3 s after the first failure up to once a minute.
constexpr auto kFirstRetry = std::chrono::seconds(3);
constexpr auto kLongestRetry = std::chrono::seconds(60);
}  // namespace

void FleetQueue::configure(FleetConfig config, std::string password) {
    config_ = std::move(config);
    password_ = std::move(password);
    store_.reset();
    pg_.reset();
    last_error_.clear();
    retry_after_ = {};
    retry_wait_ = std::chrono::seconds(0);
}

fleet::FleetSettings FleetQueue::runner_settings() const {
    fleet::FleetSettings s;
    s.conninfo = config_.database;
    s.password = password_;
    s.pc = pc_name();
    s.claim_timeout = std::chrono::seconds(config_.claim_timeout_seconds);
    return s;
}

void FleetQueue::drop(const std::string& why) {
    store_.reset();
    pg_.reset();
    last_error_ = why;
    retry_wait_ = retry_wait_.count() == 0 ? kFirstRetry : std::min(retry_wait_ * 2, std::chrono::seconds(kLongestRetry));
    retry_after_ = std::chrono::steady_clock::now() + retry_wait_;
}

fleet::FleetStore& FleetQueue::store() {
    if (!enabled()) throw fleet::PgError("未设置队列数据库", false);
    if (store_) return *store_;
    if (std::chrono::steady_clock::now() < retry_after_) throw fleet::PgError(last_error_, true);
    pg_ = std::make_unique<fleet::Pg>(config_.database, password_);
    if (!pg_->ok()) {
        const std::string why = pg_->error();
        drop(why);
        throw fleet::PgError(why, true);
    }
    auto store = std::make_unique<fleet::FleetStore>(*pg_, pc_name(), std::chrono::seconds(config_.claim_timeout_seconds));
    try {
        store->migrate();
    } catch (const fleet::PgError& e) {
        drop(e.what());
        throw;
    }
    store_ = std::move(store);
    retry_wait_ = std::chrono::seconds(0);
    return *store_;
}

}  // namespace korvane::controller
