#include "utils/massmsg/task_file.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <stdexcept>

#include "utils/formats/file_io.h"
#include "utils/formats/text_rules.h"

namespace korvane::massmsg {

namespace {

class ShapeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A count member as an integer: numbers are cut toward zero, strings holding a whole number
// are converted, a missing member is 0; anything else fails the load.
std::int64_t to_count(const Task& task, const char* member) {
    if (!task.contains(member)) return 0;
    const Task& v = task.at(member);
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_number_unsigned()) return static_cast<std::int64_t>(std::min<std::uint64_t>(
        v.get<std::uint64_t>(), static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())));
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > 9.2e18) throw ShapeError(std::string(member) + " is out of range");
        return static_cast<std::int64_t>(std::trunc(d));
    }
    if (v.is_string()) {
        if (auto n = formats::parse_whole_number(v.get<std::string>())) return *n;
    }
    throw ShapeError(std::string("invalid literal for ") + member + ": " + v.dump());
}

void preserve_unreadable(const std::string& path) {
    const std::string copy = formats::keep_unreadable_copy(path);
    if (!copy.empty()) console_line("⚠️ 已将无法读取的任务文件另存为: " + copy);
}

}  // namespace

std::int64_t next_id_after(const std::vector<Task>& tasks) {
    std::int64_t greatest = 0;
    for (const auto& t : tasks) {
        if (t.contains("ID") && t["ID"].is_number_integer()) greatest = std::max(greatest, t["ID"].get<std::int64_t>());
    }
    return greatest + 1;
}

TaskQueue load_mass_message_tasks(const std::string& path, const LineSink& log, bool keep_unreadable) {
    if (!formats::file_exists(path)) {
        log("未找到群发任务数据文件，将创建新的任务列表。");
        return {};
    }
    TaskQueue queue;
    try {
        const Task doc = Task::parse(formats::read_file(path));
        if (!doc.is_array()) throw ShapeError("the file does not hold a list of tasks");
        for (Task task : doc) {
            if (!task.is_object()) throw ShapeError("a task is not an object: " + task.dump());
            if (!task.contains("status") || !task["status"].is_string()) task["status"] = "待执行";
            task["progress"] = to_count(task, "progress");
            task["total_to_send"] = to_count(task, "total_to_send");
            if (!task.contains("messages") || !task["messages"].is_array()) task["messages"] = Task::array();
            if (task["status"] == "进行中") task["status"] = "已取消";
            queue.tasks.push_back(std::move(task));
        }
    } catch (const Task::parse_error& e) {
        log(std::string("加载群发任务列表失败，JSON文件格式错误: ") + e.what());
        if (keep_unreadable) preserve_unreadable(path);
        return {};
    } catch (const std::exception& e) {
        log(std::string("加载群发任务列表失败: ") + e.what());
        if (keep_unreadable) preserve_unreadable(path);
        return {};
    }
    std::int64_t next = next_id_after(queue.tasks);
    for (auto& task : queue.tasks) {
        if (!task.contains("ID") || !task["ID"].is_number_integer()) task["ID"] = next++;
    }
    queue.next_task_id = next_id_after(queue.tasks);
    console_line("已从 " + path + " 加载 " + std::to_string(queue.tasks.size()) + " 个群发任务。");
    return queue;
}

Task make_task(std::int64_t id, const std::vector<ContactRecord>& contacts, const std::vector<MessageItem>& messages,
               const std::string& start_time, std::int64_t send_count, std::int64_t rest_time,
               const std::string& account) {
    Task t = Task::object();
    t["ID"] = id;
    t["contacts"] = Task::array();
    for (const auto& c : contacts) t["contacts"].push_back(c);
    t["messages"] = Task::array();
    for (const auto& [type, content] : messages) t["messages"].push_back(Task::array({type, content}));
    t["start_time"] = start_time;
    t["send_count"] = send_count;
    t["rest_time"] = rest_time;
    t["status"] = "待执行";
    t["progress"] = 0;
    t["total_to_send"] = static_cast<std::int64_t>(contacts.size());
    t["failed_count"] = 0;
    if (!account.empty()) t[kTaskAccountKey] = account;
    return t;
}

std::string task_account(const Task& task) {
    if (!task.is_object() || !task.contains(kTaskAccountKey) || !task[kTaskAccountKey].is_string()) return {};
    return task[kTaskAccountKey].get<std::string>();
}

std::string render_task_file(const std::vector<Task>& tasks) {
    Task array = Task::array();
    for (const auto& t : tasks) array.push_back(t);
    // Invalid UTF-8 cannot come from a parsed file; from code it is written replaced, not refused.
    return array.dump(4, ' ', false, Task::error_handler_t::replace);
}

SplitQueue split_tasks(std::vector<Task> tasks) {
    SplitQueue queue;
    for (Task& t : tasks) {
        SharedRecipients recipients;
        if (t.is_object() && t.contains("contacts")) {
            auto kept = std::make_shared<TaskRecipients>();
            kept->json = std::move(t["contacts"]);
            t["contacts"] = nullptr;
            recipients = std::move(kept);
        }
        queue.heads.push_back(std::move(t));
        queue.recipients.push_back(std::move(recipients));
    }
    return queue;
}

std::string render_split_queue(const SplitQueue& queue) {
    Task array = Task::array();
    for (std::size_t i = 0; i < queue.heads.size(); ++i) {
        Task t = queue.heads[i];
        if (const SharedRecipients& r = queue.recipients.at(i); r && t.is_object() && t.contains("contacts")) {
            if (r->json) {
                t["contacts"] = *r->json;
            } else {
                Task& contacts = t["contacts"] = Task::array();
                for (const ContactRecord& c : r->records) contacts.push_back(c);
            }
        }
        array.push_back(std::move(t));
    }
    return array.dump(4, ' ', false, Task::error_handler_t::replace);
}

void save_mass_message_tasks(const std::string& path, const std::vector<Task>& tasks) {
    formats::write_file_atomically(path, render_task_file(tasks));
}

}  // namespace korvane::massmsg
