#pragma once
// The mass-message task queue's file: a JSON array of task objects, 4-space indented, raw
// non-ASCII, members in the order they were created or read, no newline at the end.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "utils/core/console.h"
#include "utils/massmsg/content_template.h"

namespace korvane::massmsg {

using Task = nlohmann::ordered_json;
using ContactRecord = std::vector<std::string>;  // 8 texts, see the Contacts workbook

struct TaskQueue {
    std::vector<Task> tasks;
    std::int64_t next_task_id = 1;
};

// Loads and normalises the queue: missing status → "待执行", "进行中" → "已取消", progress and
// total_to_send made integers, messages made an array, missing IDs assigned after the greatest.
// Writes the Part's message-log lines to `log` and the count to the console. Any failure gives
// an empty queue; an unreadable file is first copied aside (".unreadable", ".unreadable-2", …)
// so that the next save of the empty queue cannot destroy the operator's tasks.
// `keep_unreadable` = false leaves an unreadable file alone (for checks that must not write).
TaskQueue load_mass_message_tasks(const std::string& path, const LineSink& log, bool keep_unreadable = true);

// The record of a new task, members in creation order. `account`: the account that sends it;
// empty leaves the key out and the task goes to whichever client is in front.
Task make_task(std::int64_t id, const std::vector<ContactRecord>& contacts, const std::vector<MessageItem>& messages,
               const std::string& start_time, std::int64_t send_count, std::int64_t rest_time,
               const std::string& account = {});

// The member that names the account sending a task.
inline constexpr const char* kTaskAccountKey = "account";
// The task's sending account; empty when the task has none.
std::string task_account(const Task& task);

// The exact text of the file.
std::string render_task_file(const std::vector<Task>& tasks);

// A task's recipients kept apart from its other members: they never change once the task is
// made and they are most of the file (100,000 recipients are 28 MB), so the queue in memory
// shares them with the copy a save writes instead of copying them.
struct TaskRecipients {
    std::optional<Task> json;            // the member as read from the file
    std::vector<ContactRecord> records;  // the contacts a new task was made for
};
using SharedRecipients = std::shared_ptr<const TaskRecipients>;

// The queue as memory holds it: each task without its recipients ("contacts" stays in its
// place, as null), and the recipients beside it (null for a task without the member).
struct SplitQueue {
    std::vector<Task> heads;
    std::vector<SharedRecipients> recipients;
};
SplitQueue split_tasks(std::vector<Task> tasks);
// The file's text of a split queue: the same as render_task_file of the whole tasks.
std::string render_split_queue(const SplitQueue& queue);
// Writes the file atomically; the folder is not created. Throws FileError.
void save_mass_message_tasks(const std::string& path, const std::vector<Task>& tasks);

// The greatest integer "ID" plus one (1 for none).
std::int64_t next_id_after(const std::vector<Task>& tasks);

}  // namespace korvane::massmsg
