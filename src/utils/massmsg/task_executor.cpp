#include "utils/massmsg/task_executor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "utils/core/utf8.h"
#include "utils/formats/file_io.h"
#include "utils/massmsg/mass_messaging.h"

namespace korvane::massmsg {

namespace {

constexpr std::int64_t kDefaultBatch = 10;
constexpr std::int64_t kDefaultRest = 60;

// A count of the task, or the default when it is missing or not a usable whole number.
std::int64_t setting(const Task& task, const char* key, std::int64_t fallback, std::int64_t least) {
    if (!task.contains(key) || !task[key].is_number_integer()) return fallback;
    const std::int64_t v = task[key].get<std::int64_t>();
    return v < least ? fallback : v;
}

bool is_text_pair(const Task& entry) {
    return entry.is_array() && entry.size() == 2 && entry[0].is_string() && entry[1].is_string();
}

// The messages a recipient is sent, as (type, trimmed content), in order.
std::vector<std::pair<std::string, std::string>> sendable(const Task& messages) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const Task& m : messages) {
        if (!is_text_pair(m)) continue;
        const std::string type = m[0].get<std::string>();
        if (type == "文本" || type == "附件") out.emplace_back(type, utf8::trim(m[1].get<std::string>()));
    }
    return out;
}

std::string file_name_of(const std::string& path) {
    const auto cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool shows(const std::string& item, const std::pair<std::string, std::string>& message) {
    const std::string shown = utf8::trim(item);
    if (message.first == "文本") return shown == message.second;
    const std::string file = file_name_of(message.second);
    return !file.empty() && shown.find(file) != std::string::npos;
}

std::string preview_of_messages(const Task& messages) {
    std::string out;
    for (const auto& [type, content] : sendable(messages)) {
        if (!out.empty()) out += " | ";
        out += type == "文本" ? content : "[附件: " + file_name_of(content) + "]";
    }
    return journal::preview_of(out);
}

// This PC's journal, which a run may go without.
class JournalLedger final : public SendLedger {
public:
    explicit JournalLedger(journal::Journal& book) : book_(book) {}
    std::map<std::string, journal::Row> task_rows(const std::string& task_key) override {
        return book_.task_rows(task_key);
    }
    std::int64_t record(const journal::Row& row) override { return book_.record(row, true); }
    void settle(std::int64_t id, journal::Outcome outcome, const std::string& reason, const std::string& at) override {
        book_.settle(id, outcome, reason, at, true);
    }

private:
    journal::Journal& book_;
};

// Thrown when an intent the ledger requires was not recorded: the recipient is not sent to.
struct IntentRefused {};

}  // namespace

double seconds_until_start(const platform::LocalTime& now, int hour, int minute) {
    platform::LocalTime at = now;
    at.hour = hour;
    at.minute = minute;
    at.second = 0;
    at.microsecond = 0;
    const double now_s = static_cast<double>(platform::to_time_t(now)) + now.microsecond / 1e6;
    const double scheduled = static_cast<double>(platform::to_time_t(at));
    const double late = now_s - scheduled;
    if (late >= 0 && late < 60) return 0;
    if (late < 0) return -late;
    platform::LocalTime tomorrow = at;
    tomorrow.day += 1;
    return static_cast<double>(platform::to_time_t(tomorrow)) - now_s;
}

bool start_passed_today(const platform::LocalTime& now, int hour, int minute) {
    return seconds_until_start(now, hour, minute) > 0 && hour * 60 + minute < now.hour * 60 + now.minute;
}

std::string first_send_text(const platform::LocalTime& now, const std::string& start_time) {
    if (start_time.empty()) return "立即";
    int hour = 0;
    int minute = 0;
    if (!parse_start_time(start_time, hour, minute)) return "开始时间无效";
    if (seconds_until_start(now, hour, minute) <= 0) return "立即";
    char hhmm[8];
    std::snprintf(hhmm, sizeof hhmm, "%02d:%02d", hour, minute);
    return std::string(start_passed_today(now, hour, minute) ? "明天 " : "今天 ") + hhmm;
}

std::string executor_timestamp(const platform::LocalTime& t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    std::string out = buf;
    if (t.microsecond != 0) {
        std::snprintf(buf, sizeof buf, ".%06d", t.microsecond);
        out += buf;
    }
    return out;
}

std::string task_journal_key(std::int64_t id, const Task& task) {
    const std::string basis = std::to_string(id) + "\n" + (task.contains("contacts") ? task["contacts"].dump() : "") +
                              "\n" + (task.contains("messages") ? task["messages"].dump() : "");
    // FNV-1a, 64 bits: stable across builds and platforms.
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : basis) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%lld-%016llx", static_cast<long long>(id), static_cast<unsigned long long>(h));
    return buf;
}

std::size_t messages_already_sent(const std::vector<std::string>& items, const Task& messages) {
    const auto wanted = sendable(messages);
    // The first j messages are the chat's newest j items. The list does not tell the
    // contact's messages from ours, so the same text further up may be the contact's own.
    for (std::size_t j = std::min(wanted.size(), items.size()); j > 0; --j) {
        const std::size_t start = items.size() - j;
        std::size_t k = 0;
        while (k < j && shows(items[start + k], wanted[k])) ++k;
        if (k == j) return j;
    }
    return 0;
}

TaskExecutor::TaskExecutor(flow::FlowContext& context, ChatBridge chat, ExecutorReports reports, std::string task_file)
    : ctx_(context), chat_(std::move(chat)), reports_(std::move(reports)), task_file_(std::move(task_file)) {
    if (ctx_.journal != nullptr) {
        own_ledger_ = std::make_unique<JournalLedger>(*ctx_.journal);
        ledger_ = own_ledger_.get();
    }
}

void TaskExecutor::status(std::int64_t id, const std::string& word) const {
    if (reports_.status) reports_.status(id, word);
}

void TaskExecutor::report(const std::string& doing, double next_in_seconds) const {
    flow::RunStatus now{flow::Activity::MassMessaging, flow::RunStatus::State::Running, doing, sent_, total_};
    now.next_in_seconds = next_in_seconds;
    ctx_.status(now);
}

void TaskExecutor::run(const std::vector<std::int64_t>& task_ids) {
    Task tasks;
    try {
        tasks = Task::parse(formats::read_file(task_file_));
        if (!tasks.is_array()) throw std::runtime_error("the file does not hold a list of tasks");
    } catch (const std::exception& e) {
        ctx_.log(std::string("❌ 加载任务文件失败: ") + e.what());
        return;
    }
    std::vector<std::string> problems;
    for (const std::int64_t id : task_ids) {
        if (ctx_.stop_requested()) {
            ctx_.log("⏹️ 任务 " + std::to_string(id) + " 已中止");
            break;
        }
        const Task* found = nullptr;
        for (const Task& t : tasks) {
            if (t.is_object() && t.contains("ID") && t["ID"].is_number_integer() && t["ID"].get<std::int64_t>() == id) {
                found = &t;
                break;
            }
        }
        if (found == nullptr) {
            ctx_.log("❌ 未找到任务 ID: " + std::to_string(id));
            problems.push_back("未找到任务 ID " + std::to_string(id));
            continue;
        }
        const Outcome outcome = run_task(id, *found);
        if (outcome == Outcome::Cancelled) return;
        if (outcome == Outcome::ReachedNobody) problems.push_back("任务 " + std::to_string(id) + " 未送达任何联系人");
        if (outcome == Outcome::AccountNotRunning)
            problems.push_back("任务 " + std::to_string(id) + " 的发送账号 " + task_account(*found) + " 未在运行");
    }
    // The run's last line claims success only when every task was there and reached someone.
    if (problems.empty()) {
        ctx_.log("✅ 所有任务执行完成");
        return;
    }
    std::string joined;
    for (const std::string& p : problems) joined += (joined.empty() ? "" : "；") + p;
    ctx_.log("⚠️ 群发任务执行结束：" + joined);
}

TaskExecutor::Outcome TaskExecutor::run_task(std::int64_t id, const Task& task) {
    const std::string task_id = std::to_string(id);
    std::vector<std::string> names;
    if (task.contains("contacts") && task["contacts"].is_array()) {
        for (const Task& contact : task["contacts"]) {
            if (!contact.is_array() || contact.empty() || !contact[0].is_string()) continue;
            const std::string name = contact[0].get<std::string>();
            if (!utf8::trim(name).empty()) names.push_back(name);
        }
    }
    const Task messages = task.contains("messages") && task["messages"].is_array() ? task["messages"] : Task::array();
    std::string start_time;
    int hour = 0;
    int minute = 0;
    if (task.contains("start_time")) {
        const Task& st = task["start_time"];
        start_time = st.is_string() ? st.get<std::string>() : st.dump();
        if (!start_time.empty() && (!st.is_string() || !parse_start_time(start_time, hour, minute))) {
            // Passed over before it is taken up: the task keeps its status.
            ctx_.log("❌ 任务 " + task_id + " 的开始时间无效：" + start_time + "，已跳过。");
            return Outcome::Done;
        }
    }
    const std::int64_t batch = setting(task, "send_count", kDefaultBatch, 1);
    const std::int64_t rest = setting(task, "rest_time", kDefaultRest, 0);
    const std::string total = std::to_string(names.size());

    // Recipients with a done row in the journal got the task in an earlier run and count as sent.
    task_key_ = task_journal_key(id, task);
    rows_ = ledger_ ? ledger_->task_rows(task_key_) : std::map<std::string, journal::Row>{};
    not_found_.clear();
    failed_.clear();
    const auto done_before = [&](const std::string& name) {
        const auto it = rows_.find(name);
        return it != rows_.end() && it->second.outcome == journal::Outcome::Done;
    };
    std::vector<bool> counted(names.size(), false);
    std::int64_t sent_count = 0;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (done_before(names[i])) counted[i] = true, ++sent_count;

    sent_ = static_cast<long>(sent_count);
    total_ = static_cast<long>(names.size());
    const std::string doing = "任务 " + task_id + " · ";
    status(id, status::kRunning);
    if (reports_.progress) reports_.progress(id, std::to_string(sent_count) + "/" + total);
    if (sent_count > 0)
        ctx_.log("📒 任务 " + task_id + " 的运行记录中已有 " + std::to_string(sent_count) + " 个联系人发送完成，不再重发。");
    ctx_.log("任务 " + task_id + " 开始执行... " + start_time + ", 发送 " + std::to_string(batch) + " 次, 间隔 " +
             std::to_string(rest) + " 秒");

    const auto cancel = [&] {
        status(id, status::kCancelled);
        return Outcome::Cancelled;
    };
    if (!start_time.empty()) {
        const platform::LocalTime now = ctx_.clock().local_now();
        const auto wait = static_cast<long long>(std::floor(seconds_until_start(now, hour, minute)));
        // A time of day that has passed is tomorrow's: never a send at an hour nobody chose.
        if (start_passed_today(now, hour, minute))
            ctx_.log("⏰ 任务 " + task_id + " 的开始时间 " + start_time + " 今天已过，改在" +
                     first_send_text(now, start_time) + " 开始（不想等待请停止，把开始时间改为现在后重新加入队列）");
        ctx_.log(executor_timestamp(now) + " ⏳ 距离任务 " + task_id + " 开始还有 " + std::to_string(wait) + " 秒...");
        if (!sleep_seconds(wait, doing + "等待开始")) return cancel();
    }

    account_ = task_account(task);
    if (!account_.empty() && sent_count < static_cast<std::int64_t>(names.size())) {
        // Checked before the first send: no recipient gets the task from another account.
        const auto unit = ctx_.lease_unit();
        if (!unit) return cancel();
        if (!serves_account()) {
            ctx_.log("❌ 任务 " + task_id + " 的发送账号 " + account_ + " 未在运行，未发送");
            status(id, status::kFailed);
            report(doing + "失败");
            return Outcome::AccountNotRunning;
        }
    }

    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        if (counted[i]) continue;
        if (ctx_.stop_requested()) return cancel();
        bool sent = false;
        if (done_before(name)) {
            sent = true;  // the same name earlier in this list: one chat, sent once
        } else {
            report(doing + "发送给 " + name);
            if (!send_to(id, name, messages, sent)) return cancel();
        }
        if (!sent) continue;
        ++sent_count;
        sent_ = static_cast<long>(sent_count);
        if (reports_.progress) reports_.progress(id, std::to_string(sent_count) + "/" + total);
        if (sent_count % batch == 0) {
            ctx_.log("😴 已发送 " + std::to_string(sent_count) + " 个，休息 " + std::to_string(rest) + " 秒...");
            if (!sleep_seconds(rest, doing + "休息，下次发送")) return cancel();
        }
    }
    std::string summary = "任务 " + task_id + " 完成：发送 " + std::to_string(sent_count) + "/" + total;
    const auto named = [](const std::vector<std::string>& list) {
        std::string out;
        for (const std::string& n : list) out += (out.empty() ? "" : "、") + n;
        return out;
    };
    if (!not_found_.empty()) summary += "，未找到 " + std::to_string(not_found_.size()) + " 个：" + named(not_found_);
    if (!failed_.empty()) summary += "，发送失败 " + std::to_string(failed_.size()) + " 个：" + named(failed_);
    // A task that reached nobody did not do its work: it is not shown as done.
    if (sent_count == 0 && !names.empty()) {
        ctx_.log("❌ " + summary.substr(0, summary.find("完成：")) + "未送达任何联系人：" +
                 summary.substr(summary.find("完成：") + std::string("完成：").size()));
        status(id, status::kFailed);
        report(doing + "失败");
        return Outcome::ReachedNobody;
    }
    ctx_.log(summary);
    status(id, status::kDone);
    report(doing + "已完成");
    return Outcome::Done;
}

bool TaskExecutor::sleep_seconds(long long seconds, const std::string& doing) {
    for (long long s = 0; s < seconds; ++s) {
        if (ctx_.stop_requested()) return false;
        // A wait of hours reports once a minute, so the bar's queue stays short.
        const long long left = seconds - s;
        if (left <= 60 || left % 60 == 0 || s == 0) report(doing, static_cast<double>(left));
        ctx_.clock().sleep(1.0);
    }
    return true;
}

bool TaskExecutor::serves_account() const { return chat_.serve && chat_.serve(account_); }

void TaskExecutor::at(SendPoint point, const std::string& name) const {
    if (reports_.checkpoint) reports_.checkpoint(point, name);
}

journal::Row TaskExecutor::row_for(std::int64_t id, const std::string& name, const Task& messages) const {
    journal::Row row;
    row.at = journal::stamp(ctx_.clock().local_now());
    row.account = account_.empty() ? ctx_.account() : account_;
    row.kind = journal::kind::kMassMessage;
    row.target = name;
    row.preview = preview_of_messages(messages);
    row.run = ctx_.run_id;
    row.task_id = id;
    row.task_key = task_key_;
    return row;
}

bool TaskExecutor::send_to(std::int64_t id, const std::string& name, const Task& messages, bool& sent) {
    auto unit = ctx_.lease_unit();
    if (!unit) return false;
    SendLedger* const book = ledger_;
    const auto earlier = rows_.find(name);
    // A row without done: an earlier run may have sent some or all before it ended.
    const bool unsure = earlier != rows_.end();
    std::int64_t row_id = unsure ? earlier->second.id : 0;
    const auto outcome = [&](journal::Outcome o, const std::string& reason) {
        const std::string now = journal::stamp(ctx_.clock().local_now());
        if (book == nullptr) return;
        if (row_id != 0) {
            book->settle(row_id, o, reason, now);
        } else {
            journal::Row row = row_for(id, name, messages);
            row.outcome = o;
            row.reason = reason;
            row_id = book->record(row);
        }
        journal::Row& kept = rows_[name];
        kept = row_for(id, name, messages);
        kept.id = row_id;
        kept.outcome = o;
    };
    at(SendPoint::BeforeIntent, name);
    try {
        // Another runner may have brought a different client forward since the last send.
        if (!account_.empty() && !serves_account())
            throw std::runtime_error("发送账号 " + account_ + " 未在运行");
        if (!chat_.open_chat(name).value_or(false)) {
            not_found_.push_back(name);
            outcome(journal::Outcome::Failed, "未找到联系人（或有重名、无搜索框）");
            return true;
        }
        ctx_.log("🗣️ 打开 " + name + " 对话窗口...");
        std::size_t skip = 0;
        if (unsure && book != nullptr && chat_.last_messages) {
            const std::size_t wanted = sendable(messages).size();
            skip = messages_already_sent(chat_.last_messages(static_cast<int>(wanted) + 10), messages);
            if (skip > 0)
                ctx_.log("🔎 " + name + " 上次发送未确认，聊天中已有 " + std::to_string(skip) + "/" +
                         std::to_string(wanted) + " 条，" + (skip == wanted ? "不再重发" : "只发其余的"));
        }
        if (book != nullptr && row_id != 0 && !book->adopt(row_id)) throw IntentRefused{};
        if (book != nullptr && row_id == 0) {
            journal::Row intent = row_for(id, name, messages);
            intent.outcome = journal::Outcome::Intent;
            row_id = book->record(intent);
            if (row_id == 0 && book->intent_required()) throw IntentRefused{};
        }
        at(SendPoint::AfterIntent, name);
        std::size_t index = 0;
        for (const auto& [type, content] : sendable(messages)) {
            if (index++ < skip) continue;
            if (index > skip + 1) at(SendPoint::BetweenMessages, name);
            if (type == "文本")
                chat_.send_message(content);
            else
                chat_.send_attachment(content, name);
        }
        at(SendPoint::AfterSend, name);
        outcome(journal::Outcome::Done, skip > 0 ? "聊天中已有 " + std::to_string(skip) + " 条，未重发" : "");
        at(SendPoint::AfterOutcome, name);
        sent = true;
    } catch (const IntentRefused&) {
        ctx_.log("⏸️ " + name + " 的发送意图未能记录，未发送");
        return false;
    } catch (const flow::Stopped&) {
        // A stop while the chat was being opened, or between two messages: the intent (if any)
        // stays without outcome, so the next run looks in the chat before sending the rest.
        return false;
    } catch (const std::exception& e) {
        ctx_.log("❌ 发送失败 " + name + ": " + e.what());
        failed_.push_back(name);
        outcome(journal::Outcome::Failed, e.what());
    }
    return true;
}

}  // namespace korvane::massmsg
