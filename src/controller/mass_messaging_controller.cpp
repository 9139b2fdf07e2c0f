#include "controller/mass_messaging_controller.h"

#include <QJsonDocument>
#include <exception>

#include "utils/flow/flow_context.h"
#include "utils/massmsg/chat_bridge.h"
#include "utils/massmsg/task_executor.h"
#include "utils/settings/settings_reads.h"

namespace korvane::controller {

namespace {

constexpr const char* kRunKey = "mass-messaging";

QStringList to_qt(const std::vector<std::string>& texts) {
    QStringList out;
    out.reserve(static_cast<int>(texts.size()));
    for (const std::string& t : texts) out << QString::fromStdString(t);
    return out;
}

std::vector<std::string> from_qt(const QStringList& texts) {
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(texts.size()));
    for (const QString& t : texts) out.push_back(t.toStdString());
    return out;
}

QList<QStringList> to_qt(const std::vector<massmsg::ContactRecord>& records) {
    QList<QStringList> out;
    out.reserve(static_cast<int>(records.size()));
    for (const auto& r : records) out << to_qt(r);
    return out;
}

}  // namespace

MassMessagingController::MassMessagingController(DesktopRunner& runner, platform::Desktop& desktop,
                                                 LiveSettings& settings, std::string task_file,
                                                 journal::Journal* journal, std::function<ViewPort*()> view,
                                                 LineSink log, QObject* parent)
    : QObject(parent),
      runner_(runner),
      desktop_(desktop),
      settings_(settings),
      journal_(journal),
      view_(std::move(view)),
      log_(std::move(log)),
      model_(std::make_unique<massmsg::MassMessaging>(task_file, events())),
      writer_(std::make_unique<TaskFileWriter>(task_file)) {
    // The file is written on the writer's thread; its outcome comes back to this thread, and
    // is dropped once this object is gone.
    model_->set_saver([this](massmsg::SplitQueue queue, std::function<void(const std::string&)> done) {
        writer_->write(std::move(queue), [this, done = std::move(done)](const std::string& failure) {
            QMetaObject::invokeMethod(this, [done, failure] { done(failure); }, Qt::QueuedConnection);
        });
    });
}

MassMessagingController::~MassMessagingController() { writer_.reset(); }

massmsg::MassMessagingEvents MassMessagingController::events() {
    massmsg::MassMessagingEvents e;
    e.log = [this](const std::string& line) { log_(line); };
    e.warning = [this](const std::string& title, const std::string& text) {
        view()->show_warning(QString::fromStdString(title), QString::fromStdString(text));
    };
    e.filter_options = [this](const massmsg::FilterOptions& options) {
        QMap<QString, QStringList> out;
        for (const auto& [key, values] : options) out.insert(QString::fromStdString(key), to_qt(values));
        emit filter_options_signal(out);
    };
    e.filtered_contacts = [this](const std::vector<massmsg::ContactRecord>& page,
                                 const std::unordered_set<std::string>& selected) {
        QSet<QString> keys;
        keys.reserve(static_cast<int>(selected.size()));
        for (const std::string& k : selected) keys.insert(QString::fromStdString(k));
        emit filtered_contacts_signal(to_qt(page), keys);
    };
    e.pagination = [this](int page, int total, int size) { emit pagination_info_signal(page, total, size); };
    e.selected_count = [this](int count) { emit selected_count_signal(count); };
    e.restore_jump_box = [this](int page) { view()->set_jump_page(page); };
    e.task_list = [this](const std::vector<massmsg::Task>&) { emit update_task_list_signal(task_list()); };
    e.saving = [this](const std::string& text) { emit task_file_status_signal(QString::fromStdString(text)); };
    return e;
}

QList<QStringList> MassMessagingController::get_selected_contacts_data() const {
    return to_qt(model_->get_selected_contacts_data());
}

QList<QVariantMap> MassMessagingController::task_list() const {
    QList<QVariantMap> out;
    const platform::LocalTime now = desktop_.clock().local_now();
    for (const massmsg::Task& task : model_->tasks()) {
        QVariantMap row = QJsonDocument::fromJson(QByteArray::fromStdString(task.dump())).toVariant().toMap();
        // When 执行 pressed now would send first; not stored in the file.
        const std::string start =
            task.contains("start_time") && task["start_time"].is_string() ? task["start_time"].get<std::string>() : "";
        row.insert(QStringLiteral("first_send"), QString::fromStdString(massmsg::first_send_text(now, start)));
        out << row;
    }
    return out;
}

void MassMessagingController::load_contacts_from_excel(const QString& file_path, int page_size_input) {
    model_->load_contacts_from_excel(file_path.toStdString(), page_size_input);
}

void MassMessagingController::filter_contacts(const QString& text_filters,
                                              const QMap<QString, QString>& dropdown_filters) {
    massmsg::DropdownFilters filters;
    for (auto it = dropdown_filters.begin(); it != dropdown_filters.end(); ++it)
        filters[it.key().toStdString()] = it.value().toStdString();
    model_->filter_contacts(text_filters.toStdString(), filters);
}

void MassMessagingController::go_to_page(const QString& page_num) { model_->go_to_page(page_num.toStdString()); }
void MassMessagingController::go_first_page() { model_->go_first_page(); }
void MassMessagingController::go_previous_page() { model_->go_previous_page(); }
void MassMessagingController::go_next_page() { model_->go_next_page(); }
void MassMessagingController::go_last_page() { model_->go_last_page(); }

void MassMessagingController::set_all_filtered_contacts_selection(bool select_all) {
    model_->set_all_filtered_contacts_selection(select_all);
}

void MassMessagingController::toggle_contact_selection(const QString& wxid, bool is_selected) {
    model_->toggle_contact_selection(wxid.toStdString(), is_selected);
}

void MassMessagingController::load_group_message_content() {
    const QString path = QString::fromStdString(settings::read_text(settings_, "group_message_content")).trimmed();
    if (path.isEmpty()) {
        view()->show_warning(QStringLiteral("文件路径为空"),
                             QStringLiteral("请先在『通用配置』中设置群发内容模板文件路径。"));
        return;
    }
    load_group_message_template(path);
}

void MassMessagingController::load_group_message_template(const QString& file_path) {
    massmsg::load_group_message_template(file_path.toStdString(), log_,
                                         [this](const std::vector<massmsg::MessageItem>& items) {
                                             QList<QStringList> rows;
                                             for (const auto& [type, content] : items)
                                                 rows << QStringList{QString::fromStdString(type),
                                                                     QString::fromStdString(content)};
                                             emit update_message_content_table_signal(rows);
                                         });
}

void MassMessagingController::load_mass_message_tasks() {
    // The file is read once the saves handed over before have been written.
    writer_->flush();
    model_->load_mass_message_tasks();
}

void MassMessagingController::add_selected_contacts_task(const QList<QStringList>& messages,
                                                         const QString& start_time, int send_count, int rest_time,
                                                         const QString& account) {
    std::vector<massmsg::MessageItem> items;
    for (const QStringList& m : messages) items.emplace_back(m.value(0).toStdString(), m.value(1).toStdString());
    model_->add_mass_message_task(model_->get_selected_contacts_data(), items, start_time.toStdString(), send_count,
                                  rest_time, account.toStdString());
}

void MassMessagingController::add_mass_message_task(const QList<QStringList>& contacts,
                                                    const QList<QStringList>& messages, const QString& start_time,
                                                    int send_count, int rest_time, const QString& account) {
    std::vector<massmsg::ContactRecord> records;
    for (const QStringList& c : contacts) records.push_back(from_qt(c));
    std::vector<massmsg::MessageItem> items;
    for (const QStringList& m : messages) items.emplace_back(m.value(0).toStdString(), m.value(1).toStdString());
    model_->add_mass_message_task(records, items, start_time.toStdString(), send_count, rest_time,
                                  account.toStdString());
}

// Both deletions cannot be undone: the operator confirms them first. Nothing to delete goes
// straight to the queue, which says so.
void MassMessagingController::delete_selected_tasks() {
    const std::vector<std::int64_t> ticked = view()->ticked_task_ids();
    if (!ticked.empty() &&
        !view()->ask(QStringLiteral("删除任务"),
                     QStringLiteral("确定删除选中的 %1 个任务吗？删除后无法恢复。").arg(ticked.size())))
        return;
    model_->delete_selected_tasks(ticked);
}

void MassMessagingController::delete_completed_tasks() {
    const std::size_t finished = model_->finished_task_count();
    if (finished > 0 &&
        !view()->ask(QStringLiteral("清理任务"),
                     QStringLiteral("确定清理 %1 个已完成/已取消的任务吗？清理后无法恢复。").arg(finished)))
        return;
    model_->delete_completed_tasks();
}
bool MassMessagingController::save_mass_message_tasks() {
    writer_->flush();
    return model_->save_mass_message_tasks();
}

bool MassMessagingController::is_running() const { return runner_.has_job(kRunKey); }

bool MassMessagingController::execute(const std::vector<std::int64_t>& task_ids) {
    Job job;
    job.lane = Lane::MassMessaging;
    job.key = kRunKey;
    job.work = [this, task_ids, accounts = accounts_](JobScope& scope) {
        // The run reads the file: a task just queued is written first.
        writer_->flush();
        run_tasks(scope, task_ids, accounts);
    };
    job.finished = [this](bool) {
        emit run_status_signal({flow::Activity::MassMessaging, flow::RunStatus::State::Idle, "已结束"});
    };
    if (!runner_.submit(std::move(job))) {
        // One run at a time: two runs would drive the chat client together.
        view()->show_warning(QStringLiteral("任务执行中"), QStringLiteral("已有群发任务正在执行，请先停止或等待其完成。"));
        return false;
    }
    emit run_status_signal({flow::Activity::MassMessaging, flow::RunStatus::State::Running, "启动中"});
    return true;
}

void MassMessagingController::run_tasks(JobScope& scope, const std::vector<std::int64_t>& task_ids,
                                        const massmsg::AccountProcesses& accounts) {
    flow::FlowContext context(desktop_, settings_, scope.stop_flag(), [this, &scope](const std::string& line) {
        scope.post([this, line] { log_(line); });
    });
    context.status_sink = [this, &scope](const flow::RunStatus& status) {
        scope.post([this, status] { emit run_status_signal(status); });
    };
    context.journal = journal_;
    context.run_id = journal::run_id("群发", desktop_.clock().local_now());
    massmsg::ExecutorReports reports;
    reports.status = [this, &scope](std::int64_t id, const std::string& status) {
        scope.post([this, id, status] {
            model_->on_update_task_status(id, status);
            emit task_status_signal(id, QString::fromStdString(status));
        });
    };
    reports.progress = [this, &scope](std::int64_t id, const std::string& progress) {
        scope.post([this, id, progress] {
            model_->on_update_task_progress(id, progress);
            emit task_progress_signal(id, QString::fromStdString(progress));
        });
    };
    massmsg::TaskExecutor executor(context, massmsg::chat_bridge(context, accounts), std::move(reports), model_->task_file());
    try {
        executor.run(task_ids);
    } catch (const std::exception& e) {
        context.log(std::string("Error: ") + e.what());
    }
}

void MassMessagingController::stop_all_mass_message_tasks() {
    if (!is_running()) {
        log(QStringLiteral("没有正在运行的群发任务，无法停止。"));
        return;
    }
    log(QStringLiteral("收到停止群发任务请求..."));
    // "stopping…" until the run's job has really ended.
    emit run_status_signal({flow::Activity::MassMessaging, flow::RunStatus::State::Stopping, "正在停止…"});
    runner_.stop(Lane::MassMessaging);
    view()->set_mass_message_stop_enabled(false);
    log(QStringLiteral("正在停止群发任务，请稍候..."));
}

}  // namespace korvane::controller
