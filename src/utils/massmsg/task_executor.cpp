#include "utils/massmsg/task_executor.h"

#include <cmath>
#include <cstdio>
#include <exception>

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

TaskExecutor::TaskExecutor(flow::FlowContext& context, ChatBridge chat, ExecutorReports reports, std::string task_file)
    : ctx_(context), chat_(std::move(chat)), reports_(std::move(reports)), task_file_(std::move(task_file)) {}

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
            continue;
        }
        if (run_task(id, *found) == Outcome::Cancelled) return;
    }
    ctx_.log("✅ 所有任务执行完成");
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

    sent_ = 0;
    total_ = static_cast<long>(names.size());
    const std::string doing = "任务 " + task_id + " · ";
    status(id, status::kRunning);
    if (reports_.progress) reports_.progress(id, "0/" + total);
    ctx_.log("任务 " + task_id + " 开始执行... " + start_time + ", 发送 " + std::to_string(batch) + " 次, 间隔 " +
             std::to_string(rest) + " 秒");

    const auto cancel = [&] {
        status(id, status::kCancelled);
        return Outcome::Cancelled;
    };
    if (!start_time.empty()) {
        const platform::LocalTime now = ctx_.clock().local_now();
        const auto wait = static_cast<long long>(std::floor(seconds_until_start(now, hour, minute)));
        ctx_.log(executor_timestamp(now) + " ⏳ 距离任务 " + task_id + " 开始还有 " + std::to_string(wait) + " 秒...");
        if (!sleep_seconds(wait, doing + "等待开始")) return cancel();
    }

    std::int64_t sent_count = 0;
    for (const std::string& name : names) {
        if (ctx_.stop_requested()) return cancel();
        report(doing + "发送给 " + name);
        bool sent = false;
        if (!send_to(name, messages, sent)) return cancel();
        if (!sent) continue;
        ++sent_count;
        sent_ = static_cast<long>(sent_count);
        if (reports_.progress) reports_.progress(id, std::to_string(sent_count) + "/" + total);
        if (sent_count % batch == 0) {
            ctx_.log("😴 已发送 " + std::to_string(sent_count) + " 个，休息 " + std::to_string(rest) + " 秒...");
            if (!sleep_seconds(rest, doing + "休息，下次发送")) return cancel();
        }
    }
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
        ctx_.wait(1.0);
    }
    return true;
}

bool TaskExecutor::send_to(const std::string& name, const Task& messages, bool& sent) {
    auto unit = ctx_.lease_unit();
    if (!unit) return false;
    try {
        if (!chat_.open_chat(name).value_or(false)) return true;
        ctx_.log("🗣️ 打开 " + name + " 对话窗口...");
        for (const Task& m : messages) {
            if (!is_text_pair(m)) continue;
            const std::string type = m[0].get<std::string>();
            const std::string content = utf8::trim(m[1].get<std::string>());
            if (type == "文本")
                chat_.send_message(content);
            else if (type == "附件")
                chat_.send_attachment(content, name);
        }
        sent = true;
    } catch (const std::exception& e) {
        ctx_.log("❌ 发送失败 " + name + ": " + e.what());
    }
    return true;
}

}  // namespace korvane::massmsg
