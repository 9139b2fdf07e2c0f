#pragma once
// Mass messaging's state on the GUI thread: the contacts book the operator picks recipients
// from, and the queue of tasks with its file. Every operation writes its message-log lines
// and tells the window what to show through MassMessagingEvents.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "utils/contacts/contacts_workbook.h"
#include "utils/core/console.h"
#include "utils/massmsg/content_template.h"
#include "utils/massmsg/recipient_book.h"
#include "utils/massmsg/task_file.h"

namespace korvane::massmsg {

struct MassMessagingEvents {
    LineSink log;
    // A warning box (title, text).
    std::function<void(const std::string&, const std::string&)> warning;
    std::function<void(const FilterOptions&)> filter_options;
    // The current page and the selection.
    std::function<void(const std::vector<ContactRecord>&, const std::unordered_set<std::string>&)> filtered_contacts;
    // Page number shown (1-based, 0 without pages), total pages, page size.
    std::function<void(int, int, int)> pagination;
    std::function<void(int)> selected_count;
    // A page number that was not a number: the jump box shows this page number again.
    std::function<void(int)> restore_jump_box;
    std::function<void(const std::vector<Task>&)> task_list;
    // What the queue's file is doing: "正在保存…" while a save is under way, then its outcome.
    std::function<void(const std::string&)> saving;
};

// Writes the queue's file: at once on the calling thread (the default), or on a thread of its
// own, calling `done` back on the calling thread later. `done` gets the failure's text, empty
// when the file holds the queue.
using QueueSaver = std::function<void(SplitQueue queue, std::function<void(const std::string& failure)> done)>;

inline constexpr const char* kTaskDataFile = "config/mass_message_tasks.json";

// The status words of a task.
namespace status {
inline constexpr const char* kWaiting = "待执行";
inline constexpr const char* kRunning = "进行中";
inline constexpr const char* kDone = "已完成";
inline constexpr const char* kCancelled = "已取消";
inline constexpr const char* kFailed = "失败";
inline constexpr const char* kPartlyFailed = "已完成 (部分失败)";
}  // namespace status

class MassMessaging {
public:
    // task_file: the queue's file (relative paths from the working directory).
    MassMessaging(std::string task_file, MassMessagingEvents events);

    // Contacts book.
    RecipientBook& book() { return book_; }
    const RecipientBook& book() const { return book_; }
    void load_contacts_from_excel(const std::string& file_path, int page_size_input);
    // The second half of a load whose workbook was read elsewhere (off the GUI thread): the
    // book, its first page and filters, or the failure's lines.
    void take_contacts(const std::string& file_path, int page_size_input, contacts::ContactsLoad loaded);
    void filter_contacts(const std::string& text_filters, const DropdownFilters& dropdown_filters);
    // A page index, or the text of one.
    void go_to_page(std::int64_t page_num);
    void go_to_page(const std::string& page_text);
    void go_first_page() { go_to_page(std::int64_t{0}); }
    void go_previous_page() { go_to_page(std::int64_t{book_.current_page()} - 1); }
    void go_next_page() { go_to_page(std::int64_t{book_.current_page()} + 1); }
    void go_last_page() { go_to_page(std::int64_t{book_.total_pages() > 0 ? book_.total_pages() - 1 : 0}); }
    void set_all_filtered_contacts_selection(bool select_all);
    void toggle_contact_selection(const std::string& wxid, bool is_selected);
    std::vector<ContactRecord> get_selected_contacts_data() const { return book_.selected_records(); }
    // Announces the page, the paging state and the selected count (after a load, at start).
    void announce_page();

    // Task queue. The tasks without their recipients (their "contacts" member is null).
    const std::vector<Task>& tasks() const { return tasks_; }
    // From now on the queue's file is written through `saver` (the default writes at once).
    void set_saver(QueueSaver saver) { saver_ = std::move(saver); }
    std::int64_t next_task_id() const { return next_task_id_; }
    const std::string& task_file() const { return task_file_; }
    void load_mass_message_tasks();
    // `account`: the account that sends the task; empty: the client in front when it runs.
    // The task shows in the table at once; it counts as queued ("✅ 任务 ID N 已加入队列。")
    // once the file holds it, and is taken back if the file could not be written.
    void add_mass_message_task(std::vector<ContactRecord> contacts, const std::vector<MessageItem>& messages,
                               const std::string& start_time, std::int64_t send_count, std::int64_t rest_time,
                               const std::string& account = {});
    // The IDs of the ticked rows of the task table.
    void delete_selected_tasks(const std::vector<std::int64_t>& ticked_ids);
    void delete_completed_tasks();
    // Tasks 清理 would remove: done, partly failed, failed or cancelled.
    std::size_t finished_task_count() const;
    // Writes the file at once on this thread, whatever the saver. False when it could not be
    // written (the failure is logged).
    bool save_mass_message_tasks();
    void on_update_task_status(std::int64_t task_id, const std::string& status);
    // Progress text "{sent}/{total}".
    void on_update_task_progress(std::int64_t task_id, const std::string& progress);

private:
    void log(const std::string& line) const {
        if (events_.log) events_.log(line);
    }
    void announce_filtered() const;
    void announce_selected_count() const;
    void announce_tasks() const;
    Task* find_task(std::int64_t task_id);
    // Hands the queue to the saver; `done` (optional) hears the failure's text, empty when the
    // file holds the queue. A failure is logged.
    void save_queue(std::function<void(const std::string&)> done = {});
    SplitQueue snapshot() const { return {tasks_, recipients_}; }
    // Removes the tasks (and their recipients) the test picks; the number removed.
    template <class Pick>
    std::size_t remove_tasks(Pick pick);

    std::string task_file_;
    MassMessagingEvents events_;
    RecipientBook book_;
    std::vector<Task> tasks_;
    std::vector<SharedRecipients> recipients_;  // beside tasks_
    QueueSaver saver_;
    std::int64_t next_task_id_ = 1;
};

// Whether a start-time text is a complete time of day, H:MM or HH:MM; gives hour and minute.
bool parse_start_time(const std::string& text, int& hour, int& minute);

}  // namespace korvane::massmsg
