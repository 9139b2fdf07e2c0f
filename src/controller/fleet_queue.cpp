#include "controller/fleet_queue.h"

namespace korvane::controller {

namespace {
constexpr auto kRetryAfter = std::chrono::seconds(3);
}

void FleetQueue::configure(FleetConfig config, std::string password) {
    config_ = std::move(config);
    password_ = std::move(password);
    store_.reset();
    pg_.reset();
    last_error_.clear();
    retry_after_ = {};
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
    retry_after_ = std::chrono::steady_clock::now() + kRetryAfter;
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
    return *store_;
}

}  // namespace korvane::controller
