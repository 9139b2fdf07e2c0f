#include "utils/fleet/fleet_runner.h"

#include <exception>

#include "utils/massmsg/mass_messaging.h"
#include "utils/massmsg/task_file.h"

namespace korvane::fleet {

namespace {

constexpr const char* kPausedLine = "⏸️ 队列数据库连接中断，暂停领取任务和写入运行记录，正在重连…";
constexpr const char* kBackLine = "▶️ 队列数据库已重新连接";

// Stopped while the server was away: the task is left as it stands in the database.
struct Abandoned {};

// Waits on the server and the other PCs are real time, whatever clock drives the desktop.
bool real_pause(const flow::FlowContext& ctx, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!ctx.stop_requested() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return !ctx.stop_requested();
}

}  // namespace

// ---- FleetLedger

template <typename Write>
bool FleetLedger::when_connected(Write write) {
    for (;;) {
        try {
            if (flush()) {
                write();
                return true;
            }
        } catch (const PgError& e) {
            if (!e.lost()) throw;
        }
        if (!reconnect_()) return false;
    }
}

bool FleetLedger::flush() {
    while (!outbox_.empty()) {
        const Pending& p = outbox_.front();
        try {
            if (p.settle_id != 0)
                store_.settle(p.settle_id, p.row.outcome, p.row.reason, p.row.at);
            else
                store_.record_unfenced(p.row);
        } catch (const PgError& e) {
            if (e.lost()) return false;
            throw;
        }
        outbox_.pop_front();
    }
    return true;
}

std::map<std::string, journal::Row> FleetLedger::task_rows(const std::string& task_key) {
    std::map<std::string, journal::Row> rows;
    // Without the rows a run would send again to everyone: it waits for them or ends.
    if (!when_connected([&] { rows = store_.task_rows(task_key); })) throw Abandoned{};
    return rows;
}

std::int64_t FleetLedger::record(const journal::Row& row) {
    if (row.outcome != journal::Outcome::Intent) {
        // An outcome of a send already made (or not made): kept until it can be written.
        try {
            if (flush()) return store_.record_unfenced(row);
        } catch (const PgError& e) {
            if (!e.lost()) throw;
        }
        outbox_.push_back({0, row});
        return 0;
    }
    std::optional<std::int64_t> id;
    if (!when_connected([&] { id = store_.record(claim_, row); })) return 0;
    return id.value_or(0);
}

void FleetLedger::settle(std::int64_t id, journal::Outcome outcome, const std::string& reason, const std::string& at) {
    journal::Row row;
    row.outcome = outcome;
    row.reason = reason;
    row.at = at;
    try {
        if (flush()) {
            store_.settle(id, outcome, reason, at);
            return;
        }
    } catch (const PgError& e) {
        if (!e.lost()) throw;
    }
    outbox_.push_back({id, row});
}

bool FleetLedger::adopt(std::int64_t id) {
    bool ok = false;
    if (!when_connected([&] { ok = store_.adopt(claim_, id); })) return false;
    return ok;
}

// ---- FleetRunner

FleetRunner::FleetRunner(flow::FlowContext& context, massmsg::ChatBridge chat, FleetSettings settings,
                         std::function<std::vector<std::string>()> accounts)
    : ctx_(context), chat_(std::move(chat)), settings_(std::move(settings)), list_accounts_(std::move(accounts)) {}

FleetRunner::~FleetRunner() {
    beating_ = false;
    if (heart_.joinable()) heart_.join();
}

std::int64_t FleetRunner::round_trips() const { return pg_ ? pg_->round_trips() : 0; }

bool FleetRunner::wait_for_server() {
    if (!paused_.exchange(true)) {
        say(kPausedLine);
        ctx_.status({flow::Activity::MassMessaging, flow::RunStatus::State::Running, "队列数据库连接中断，已暂停"});
    }
    while (!ctx_.stop_requested()) {
        if (pg_->reconnect()) {
            paused_ = false;
            say(kBackLine);
            return true;
        }
        if (!real_pause(ctx_, 1.0)) break;
    }
    return false;
}

bool FleetRunner::with_server(const std::function<bool()>& step, const std::string& failure) {
    for (;;) {
        try {
            if (step()) return true;
        } catch (const PgError& e) {
            if (!e.lost()) {
                say(failure + e.what());
                return false;
            }
        }
        if (!wait_for_server()) return false;
    }
}

void FleetRunner::heartbeat_loop() {
    Pg own(settings_.conninfo, settings_.password);
    FleetStore store(own, settings_.pc, settings_.claim_timeout);
    // A few beats within each time-out, so one late beat does not cost the claims.
    const auto every = std::chrono::milliseconds(std::max<long long>(200, settings_.claim_timeout.count() * 1000 / 4));
    while (beating_) {
        std::vector<std::string> accounts;
        {
            std::lock_guard<std::mutex> lock(accounts_mutex_);
            accounts = accounts_;
        }
        try {
            if (!own.ok()) own.reconnect();
            store.heartbeat(accounts);
        } catch (const PgError&) {
            // The queue's connection reports the pause; the beat tries again.
        }
        for (auto slept = std::chrono::milliseconds(0); beating_ && slept < every; slept += std::chrono::milliseconds(100))
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

void FleetRunner::run() {
    pg_ = std::make_unique<Pg>(settings_.conninfo, settings_.password);
    store_ = std::make_unique<FleetStore>(*pg_, settings_.pc, settings_.claim_timeout);
    ledger_ = std::make_unique<FleetLedger>(*store_, [this] { return wait_for_server(); });
    say("🖧 本机 " + settings_.pc + " 加入群发队列");
    const bool migrated = with_server(
        [this] {
            if (!pg_->ok()) throw PgError(pg_->error(), true);
            store_->migrate();
            return true;
        },
        "❌ 队列数据库不可用: ");
    if (!migrated) return;
    const std::vector<std::string> accounts = list_accounts_();
    {
        std::lock_guard<std::mutex> lock(accounts_mutex_);
        accounts_ = accounts;
    }
    std::string joined;
    for (const std::string& a : accounts) joined += (joined.empty() ? "" : "、") + a;
    say("👤 本机账号: " + (joined.empty() ? std::string("（无）") : joined));
    // The first beat before the first claim: a claim needs this PC alive.
    try {
        store_->heartbeat(accounts);
    } catch (const PgError&) {
    }
    beating_ = true;
    heart_ = std::thread([this] { heartbeat_loop(); });

    bool idle_said = false;
    while (!ctx_.stop_requested()) {
        std::optional<Claim> claim;
        try {
            if (!ledger_->flush()) throw PgError("outbox", true);
            const auto asked = std::chrono::steady_clock::now();
            claim = store_->claim_next(accounts);
            if (claim_timed_) claim_timed_(std::chrono::steady_clock::now() - asked);
        } catch (const PgError& e) {
            if (!e.lost()) {
                say(std::string("❌ 领取任务失败: ") + e.what());
                real_pause(ctx_, settings_.idle_seconds);
                continue;
            }
            if (!wait_for_server()) break;
            continue;
        }
        if (!claim) {
            if (!idle_said) {
                ctx_.status({flow::Activity::MassMessaging, flow::RunStatus::State::Running, "等待队列中的任务"});
                idle_said = true;
            }
            real_pause(ctx_, settings_.idle_seconds);
            continue;
        }
        idle_said = false;
        work(*claim);
    }
    beating_ = false;
    if (heart_.joinable()) heart_.join();
    say("🔚 本机已停止领取群发任务");
}

void FleetRunner::work(const Claim& claim) {
    massmsg::Task task;
    try {
        task = massmsg::Task::parse(claim.body);
        if (!task.is_object()) throw std::runtime_error("not a task");
    } catch (const std::exception& e) {
        say("❌ 任务 " + std::to_string(claim.task_id) + " 的内容无法读取: " + e.what());
        try {
            store_->release(claim, massmsg::status::kFailed);
        } catch (const PgError&) {
        }
        return;
    }
    task["ID"] = claim.task_id;
    task[massmsg::kTaskAccountKey] = claim.account;
    // The queue held the task until its time: the executor sends at once.
    task.erase("start_time");
    say("📥 领取任务 " + std::to_string(claim.task_id) + "（账号 " + claim.account + "）");

    std::string last_status = massmsg::status::kRunning;
    massmsg::ExecutorReports reports;
    reports.status = [&](std::int64_t, const std::string& status) { last_status = status; };
    reports.progress = [&](std::int64_t, const std::string& progress) {
        const auto slash = progress.find('/');
        if (slash == std::string::npos) return;
        try {
            store_->report(claim, massmsg::status::kRunning, std::stoll(progress.substr(0, slash)),
                           std::stoll(progress.substr(slash + 1)));
        } catch (const PgError&) {
            // Progress is for the tab; the next journal write waits for the server.
        }
    };
    ledger_->hold(claim);
    massmsg::TaskExecutor executor(ctx_, chat_, std::move(reports), std::string());
    executor.use_ledger(ledger_.get());
    massmsg::TaskExecutor::Outcome outcome = massmsg::TaskExecutor::Outcome::Cancelled;
    try {
        outcome = executor.run_task(claim.task_id, task);
    } catch (const Abandoned&) {
        outcome = massmsg::TaskExecutor::Outcome::Cancelled;
    } catch (const std::exception& e) {
        say("❌ 任务 " + std::to_string(claim.task_id) + " 出错: " + e.what());
        last_status = massmsg::status::kFailed;
    }
    // Stopped here: the task waits for this PC or another with the account.
    const std::string status =
        outcome == massmsg::TaskExecutor::Outcome::Cancelled && last_status != massmsg::status::kFailed
            ? std::string(massmsg::status::kWaiting)
            : last_status;
    // The claim runs out by itself when the server does not come back before the stop.
    with_server(
        [&] {
            if (!ledger_->flush()) return false;
            if (!store_->release(claim, status))
                say("⚠️ 任务 " + std::to_string(claim.task_id) + " 已由其他电脑接手");
            return true;
        },
        "❌ 释放任务失败: ");
}

}  // namespace korvane::fleet
