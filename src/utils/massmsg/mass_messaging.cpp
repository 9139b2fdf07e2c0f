#include "utils/massmsg/mass_messaging.h"

#include <algorithm>
#include <cctype>

#include "utils/contacts/contacts_workbook.h"
#include "utils/formats/file_io.h"
#include "utils/formats/text_rules.h"

namespace korvane::massmsg {

namespace {

bool is_finished(const Task& task) {
    if (!task.contains("status") || !task["status"].is_string()) return false;
    const std::string s = task["status"].get<std::string>();
    return s == status::kDone || s == status::kPartlyFailed || s == status::kCancelled || s == status::kFailed;
}

bool has_id(const Task& task, std::int64_t id) {
    return task.contains("ID") && task["ID"].is_number_integer() && task["ID"].get<std::int64_t>() == id;
}

}  // namespace

bool parse_start_time(const std::string& text, int& hour, int& minute) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) return false;
    const std::string h = text.substr(0, colon);
    const std::string m = text.substr(colon + 1);
    const auto digits = [](const std::string& s) {
        return !s.empty() && s.size() <= 2 &&
               std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(h) || !digits(m)) return false;
    hour = std::stoi(h);
    minute = std::stoi(m);
    return hour <= 23 && minute <= 59;
}

MassMessaging::MassMessaging(std::string task_file, MassMessagingEvents events)
    : task_file_(std::move(task_file)), events_(std::move(events)) {
    saver_ = [path = task_file_](SplitQueue queue, std::function<void(const std::string&)> done) {
        try {
            formats::write_file_atomically(path, render_split_queue(queue));
        } catch (const std::exception& e) {
            done(e.what());
            return;
        }
        done({});
    };
}

template <class Pick>
std::size_t MassMessaging::remove_tasks(Pick pick) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
        if (pick(tasks_[i])) continue;
        if (kept != i) {
            tasks_[kept] = std::move(tasks_[i]);
            recipients_[kept] = std::move(recipients_[i]);
        }
        ++kept;
    }
    const std::size_t removed = tasks_.size() - kept;
    tasks_.resize(kept);
    recipients_.resize(kept);
    return removed;
}

// Contacts book

void MassMessaging::announce_filtered() const {
    if (events_.filtered_contacts) events_.filtered_contacts(book_.page(), book_.selection());
    if (events_.pagination) events_.pagination(book_.page_number(), book_.total_pages(), book_.page_size());
}

void MassMessaging::announce_selected_count() const {
    if (events_.selected_count) events_.selected_count(static_cast<int>(book_.selection().size()));
}

void MassMessaging::announce_page() {
    book_.repaginate();
    announce_filtered();
    announce_selected_count();
}

void MassMessaging::load_contacts_from_excel(const std::string& file_path, int page_size_input) {
    if (file_path.empty()) {
        book_.set_page_size(page_size_input);
        log("❌ 未选择联系人文件。");
        return;
    }
    take_contacts(file_path, page_size_input, contacts::load_contacts_book(file_path));
}

void MassMessaging::take_contacts(const std::string& file_path, int page_size_input, contacts::ContactsLoad loaded) {
    book_.set_page_size(page_size_input);
    if (!loaded.ok) {
        log(loaded.message);
        // A reading failure (not a missing file or column) also gets its technical details.
        if (loaded.missing_column.empty() && loaded.message.rfind("❌ 加载联系人文件时发生错误：", 0) == 0)
            log("XlsxError: " + loaded.message.substr(std::string("❌ 加载联系人文件时发生错误：").size()));
        return;
    }
    book_.load(std::move(loaded.book));
    log("✅ 成功加载联系人文件：" + file_path + "，共 " + std::to_string(book_.records().size()) + " 条记录。");
    announce_filtered();
    if (events_.selected_count) events_.selected_count(0);
    if (events_.filter_options) events_.filter_options(book_.filter_options());
}

void MassMessaging::filter_contacts(const std::string& text_filters, const DropdownFilters& dropdown_filters) {
    if (book_.empty()) {
        if (events_.warning) events_.warning("提示", "请先加载联系人数据！");
        return;
    }
    book_.filter(text_filters, dropdown_filters);
    announce_filtered();
}

void MassMessaging::go_to_page(std::int64_t page_num) {
    if (!book_.go_to(page_num)) return;
    announce_filtered();
    announce_selected_count();
    log("✅ 已跳转到第 " + std::to_string(book_.page_number()) + " 页。");
}

void MassMessaging::go_to_page(const std::string& page_text) {
    const std::optional<std::int64_t> n = formats::parse_whole_number(page_text);
    if (!n) {
        log("❌ 页码必须是有效的数字。");
        if (events_.restore_jump_box) events_.restore_jump_box(book_.current_page() + 1);
        return;
    }
    go_to_page(*n);
}

void MassMessaging::set_all_filtered_contacts_selection(bool select_all) {
    book_.select_filtered(select_all);
    if (select_all)
        log("✅ 已全选所有 " + std::to_string(book_.filtered_count()) + " 条过滤后的联系人。");
    else
        log("❌ 已取消全选当前过滤结果中的联系人。");
    if (events_.filtered_contacts) events_.filtered_contacts(book_.page(), book_.selection());
    announce_selected_count();
}

void MassMessaging::toggle_contact_selection(const std::string& wxid, bool is_selected) {
    book_.toggle(wxid, is_selected);
    announce_selected_count();
}

// Task queue

void MassMessaging::announce_tasks() const {
    if (events_.task_list) events_.task_list(tasks_);
}

void MassMessaging::load_mass_message_tasks() {
    TaskQueue queue = massmsg::load_mass_message_tasks(task_file_, [this](const std::string& l) { log(l); });
    SplitQueue split = split_tasks(std::move(queue.tasks));
    tasks_ = std::move(split.heads);
    recipients_ = std::move(split.recipients);
    next_task_id_ = queue.next_task_id;
    announce_tasks();
}

void MassMessaging::add_mass_message_task(std::vector<ContactRecord> contacts,
                                          const std::vector<MessageItem>& messages, const std::string& start_time,
                                          std::int64_t send_count, std::int64_t rest_time,
                                          const std::string& account) {
    if (contacts.empty()) {
        log("⚠️ 未选择联系人，无法创建任务。");
        return;
    }
    if (messages.empty()) {
        log("⚠️ 未选择群发内容，无法创建任务。");
        return;
    }
    const std::int64_t id = next_task_id_++;
    Task head = make_task(id, {}, messages, start_time, send_count, rest_time, account);
    head["contacts"] = nullptr;
    head["total_to_send"] = static_cast<std::int64_t>(contacts.size());
    auto recipients = std::make_shared<TaskRecipients>();
    recipients->records = std::move(contacts);
    const std::size_t count = recipients->records.size();
    tasks_.push_back(std::move(head));
    recipients_.push_back(std::move(recipients));
    // A task counts as queued only once the file holds it: one that was not stored would be
    // lost at the next start, so it is taken back and the table keeps showing the file. While
    // a saver on another thread writes it, the table shows it already, and the status says so.
    const auto shown = std::make_shared<bool>(false);
    const auto settled = std::make_shared<bool>(false);
    save_queue([this, id, shown, settled](const std::string& failure) {
        *settled = true;
        if (failure.empty()) {
            log("✅ 任务 ID " + std::to_string(id) + " 已加入队列。");
            announce_tasks();
            if (*shown && events_.saving) events_.saving("加入队列：任务 " + std::to_string(id) + " 已保存");
            return;
        }
        remove_tasks([id](const Task& t) { return has_id(t, id); });
        if (next_task_id_ == id + 1) next_task_id_ = id;
        if (*shown) {
            announce_tasks();
            if (events_.saving) events_.saving("加入队列：任务 " + std::to_string(id) + " 未能保存");
        }
        log("❌ 任务未能保存到 " + task_file_ + "，未加入队列: " + failure);
        if (events_.warning)
            events_.warning("加入队列失败", "任务未能保存到 " + task_file_ + "，未加入队列：\n" + failure +
                                                "\n\n请检查该文件夹是否存在且可写，然后再次点击“加入队列”。");
    });
    if (*settled) return;
    *shown = true;
    announce_tasks();
    if (events_.saving)
        events_.saving("加入队列：正在保存任务 " + std::to_string(id) + "（" + std::to_string(count) + " 个联系人）…");
}

void MassMessaging::delete_selected_tasks(const std::vector<std::int64_t>& ticked_ids) {
    if (ticked_ids.empty()) {
        log("没有选择任务！");
        return;
    }
    remove_tasks([&](const Task& t) {
        return std::any_of(ticked_ids.begin(), ticked_ids.end(), [&](std::int64_t id) { return has_id(t, id); });
    });
    announce_tasks();
    log("已删除 " + std::to_string(ticked_ids.size()) + " 个任务");
    save_queue();
}

std::size_t MassMessaging::finished_task_count() const {
    return static_cast<std::size_t>(std::count_if(tasks_.begin(), tasks_.end(), is_finished));
}

void MassMessaging::delete_completed_tasks() {
    // The tasks without their recipients: readable, and a line of a few lines, not megabytes.
    console_line("当前任务列表: " + render_task_file(tasks_));
    const std::size_t removed = remove_tasks(is_finished);
    if (removed == 0) {
        log("ℹ️ 没有可删除的已完成/已取消任务。");
        return;
    }
    log("🗑️ 已删除 " + std::to_string(removed) + " 个已完成/已取消的任务。");
    announce_tasks();
    save_queue();
}

void MassMessaging::save_queue(std::function<void(const std::string&)> done) {
    saver_(snapshot(), [this, done = std::move(done)](const std::string& failure) {
        // An add says its own failure.
        if (!failure.empty() && !done) log("保存群发任务列表失败: " + failure);
        if (done) done(failure);
    });
}

bool MassMessaging::save_mass_message_tasks() {
    try {
        formats::write_file_atomically(task_file_, render_split_queue(snapshot()));
    } catch (const std::exception& e) {
        log("保存群发任务列表失败: " + std::string(e.what()));
        return false;
    }
    return true;
}

Task* MassMessaging::find_task(std::int64_t task_id) {
    const auto it = std::find_if(tasks_.begin(), tasks_.end(), [&](const Task& t) { return has_id(t, task_id); });
    return it == tasks_.end() ? nullptr : &*it;
}

void MassMessaging::on_update_task_status(std::int64_t task_id, const std::string& status) {
    Task* task = find_task(task_id);
    if (task == nullptr) return;
    (*task)["status"] = status;
    console_line("[✅状态同步] ID=" + std::to_string(task_id) + " → " + status);
    save_queue();
}

void MassMessaging::on_update_task_progress(std::int64_t task_id, const std::string& progress) {
    Task* task = find_task(task_id);
    const std::size_t slash = progress.find('/');
    if (task == nullptr || slash == std::string::npos) return;
    const auto sent = formats::parse_whole_number(progress.substr(0, slash));
    const auto total = formats::parse_whole_number(progress.substr(slash + 1));
    if (!sent || !total) return;
    (*task)["progress"] = *sent;
    (*task)["total_to_send"] = *total;
}

}  // namespace korvane::massmsg
