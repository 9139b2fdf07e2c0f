#include "controller/weixin_controller.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QJsonDocument>
#include <QPointer>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <cstdlib>

#include "controller/desktop_thread_call.h"
#include "controller/weixin_automation_worker.h"
#include "utils/file_checks/preflight.h"
#include "utils/core/console.h"
#include "utils/flow/flow_context.h"
#include "utils/formats/file_io.h"
#include "utils/chat/chat_actions.h"
#include "utils/moments/publish.h"
#include "utils/monitoring/monitor_steps.h"
#include "utils/operations/operations_run.h"
#include "utils/settings/config_file.h"
#include "utils/settings/settings_reads.h"
#include "utils/surface/surface_report.h"

namespace korvane::controller {

std::optional<long> start_detached_program(const std::string& path, std::string& error) {
    qint64 pid = 0;
    QProcess process;
    process.setProgram(QString::fromStdString(path));
    process.setWorkingDirectory(QDir::currentPath());
    if (!process.startDetached(&pid)) {
        error = process.errorString().toStdString();
        return std::nullopt;
    }
    return static_cast<long>(pid);
}

WeixinController::WeixinController(ControllerServices services, ViewFactory make_view, QObject* parent)
    : QObject(parent), services_(std::move(services)), monitor_tasks_(monitoring::standard_steps()),
      operations_body_([steps = operations::standard_operations()](flow::FlowContext& context) {
          return operations::run_operations(context, steps);
      }) {
    qRegisterMetaType<flow::RunStatus>();
    // The model and the fields are members; the idle worker lends its chat actions to the
    // mass-message executor.
    passwords_ = std::make_unique<settings::PasswordKeeper>(*services_.credentials, log_sink());
    worker = std::make_unique<WeixinAutomationWorker>(this);
    mass_messaging_ = std::make_unique<massmsg::MassMessaging>(
        QDir(services_.working_directory).filePath(QString::fromUtf8(massmsg::kTaskDataFile)).toStdString(),
        mass_messaging_events());

    // The window connects its slots, builds the tabs and loads the task queue; the message
    // log exists from here on.
    // The journal opens before the window, whose 运行记录 tab shows it; its one warning goes to
    // the message log once that exists.
    journal_ = journal::open_journal(
        QDir(services_.working_directory).filePath(QString::fromUtf8(journal::kJournalFile)).toStdString());
    view_ = make_view(*this);
    if (journal_->is_open())
        journal_->set_failure_sink(log_sink());
    else
        log("⚠️ 运行记录无法打开（" + journal_->error() + "），本次运行的操作不作记录。");
    view_->show_window();
    // The contacts-book count and the content table are connected only once the window shows.
    view_->connect_late_signals();
    // Ends old copies of update.exe and starts the one in the working directory.
    check_for_updates();
    // Announces the empty contacts book: no rows, page 0 of 0.
    mass_messaging_->announce_page();
    // Fills the form from config/config.ini; this may change the page size.
    load_config();
}

WeixinController::~WeixinController() { stop_workers_at_exit(); }

QString WeixinController::config_path() const {
    return QDir(services_.working_directory).filePath(QStringLiteral("config/config.ini"));
}

std::function<void(const std::string&, const std::string&)> WeixinController::warning_box_for(
    const std::atomic<bool>& stop_flag) {
    return [this, &stop_flag](const std::string& title, const std::string& text) {
        const auto closed = std::make_shared<std::atomic<bool>>(false);
        // Not a blocking call: a worker waiting here still answers its stop flag, so the GUI
        // thread never waits for a worker that waits for it.
        QMetaObject::invokeMethod(
            this,
            [this, closed, t = QString::fromStdString(title), x = QString::fromStdString(text)] {
                view_->show_warning(t, x);
                closed->store(true);
            },
            Qt::QueuedConnection);
        while (!closed->load() && !stop_flag.load()) QThread::msleep(20);
    };
}

void WeixinController::publish_to_wechat(const QString& text, const QString& images, const QString& key) {
    const std::atomic<bool> never_stopped{false};
    flow::FlowContext context(desktop(), settings_, never_stopped, log_sink());
    context.journal = journal();
    context.run_id = journal::run_id("朋友圈表格发布", desktop().clock().local_now());
    call_on_desktop_thread(desktop(), [&] {
        moments::CirclePublisher(context).publish_circle(text.toStdString(), images.toStdString(), key.toStdString());
    });
}

void WeixinController::check_for_updates() {
    updates::check_for_updates(desktop(), services_.working_directory.toStdString(), services_.start_detached,
                               log_sink());
}

void WeixinController::start_automation() {
    view_->set_current_tab(kTerminalTab);
    for (const std::string& line : check::preflight_lines(check::files_of_run(settings_, check::RunKind::Monitoring)))
        log(line);
    automation_thread = std::make_unique<WeixinAutomationWorker>(this);
    connect(automation_thread.get(), &WeixinAutomationWorker::output_signal, this, &WeixinController::handle_output);
    connect(automation_thread.get(), &WeixinAutomationWorker::stop_tasks_requested, this,
            &WeixinController::stop_tasks, Qt::QueuedConnection);
    connect(automation_thread.get(), &WeixinAutomationWorker::status_signal, this,
            &WeixinController::run_status_signal);
    connect(automation_thread.get(), &QThread::finished, this, [this] {
        emit run_status_signal({flow::Activity::Monitoring, flow::RunStatus::State::Idle, "已停止"});
    });
    emit run_status_signal({flow::Activity::Monitoring, flow::RunStatus::State::Running, "启动中"});
    automation_thread->start();
    view_->set_start_automation_enabled(false);
    view_->set_stop_enabled(true);
}

void WeixinController::start_operations() {
    view_->set_current_tab(kTerminalTab);
    for (const std::string& line : check::preflight_lines(check::files_of_run(settings_, check::RunKind::Operations)))
        log(line);
    operations_thread = std::make_unique<WeixinOperationWorker>(this);
    connect(operations_thread.get(), &WeixinOperationWorker::output_signal, this, &WeixinController::handle_output);
    connect(operations_thread.get(), &WeixinOperationWorker::stop_tasks_requested, this,
            &WeixinController::stop_tasks, Qt::QueuedConnection);
    connect(operations_thread.get(), &WeixinOperationWorker::status_signal, this,
            &WeixinController::run_status_signal);
    connect(operations_thread.get(), &QThread::finished, this, [this] {
        emit run_status_signal({flow::Activity::Operations, flow::RunStatus::State::Idle, "已结束"});
    });
    emit run_status_signal({flow::Activity::Operations, flow::RunStatus::State::Running, "启动中"});
    operations_thread->start();
    view_->set_start_operations_enabled(false);
    view_->set_stop_enabled(true);
}

void WeixinController::check_weixin_surface() {
    view_->set_current_tab(kTerminalTab);
    log(QStringLiteral("🔍 检查微信界面 (只读取, 不点击、不输入)..."));
    surface::SurfaceReport report;
    call_on_desktop_thread(desktop(), [&] { report = surface::check_surface(desktop()); });
    for (const std::string& line : surface::report_lines(report)) log(line);
    view_->show_information(QStringLiteral("检查微信界面"),
                            report.passes() ? QStringLiteral("各功能要找的界面元素都在。")
                                            : QStringLiteral("没有微信窗口, 或有功能要找的界面元素缺失, 详见终端。"));
}

void WeixinController::stop_tasks() {
    // A second request while the first waits (a queued request from a worker, a click) is
    // answered by the first.
    if (stopping_) return;
    stopping_ = true;
    // Wait for the workers asked now; one started meanwhile is not this request's business,
    // and a replaced one is no longer there to wait for.
    const QPointer<QThread> monitor = automation_thread.get();
    const QPointer<QThread> operations = operations_thread.get();
    // Each asked worker shows "stopping…" until its thread has really ended.
    if (monitor && monitor->isRunning())
        emit run_status_signal({flow::Activity::Monitoring, flow::RunStatus::State::Stopping, "正在停止…"});
    if (operations && operations->isRunning())
        emit run_status_signal({flow::Activity::Operations, flow::RunStatus::State::Stopping, "正在停止…"});
    if (automation_thread) automation_thread->stop();
    if (operations_thread) operations_thread->stop();
    const auto running = [&] { return (monitor && monitor->isRunning()) || (operations && operations->isRunning()); };
    if (running()) {
        // Keep handling queued lines and requests while the workers reach their next stop
        // test; a worker may need the GUI thread before it gets there.
        QEventLoop loop;
        QTimer poll;
        connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!running()) loop.quit();
        });
        poll.start(20);
        loop.exec();
    }
    // Lines the workers sent just before they ended come before the stop line.
    QCoreApplication::sendPostedEvents(this);
    view_->set_start_automation_enabled(true);
    view_->set_start_operations_enabled(true);
    view_->set_stop_enabled(false);
    log(QStringLiteral("任务已停止..."));
    stopping_ = false;
}

void WeixinController::handle_output(const QString& message) { emit message_signal(message); }

settings::ConfigFile& WeixinController::config_file() {
    if (!config_file_) {
        config_file_ = std::make_unique<settings::ConfigFile>(config_path().toStdString(), view_->settings_form(),
                                                              *passwords_, log_sink());
    }
    return *config_file_;
}

void WeixinController::load_config() {
    settings::ConfigFile& file = config_file();
    if (!file.load() && file.load_failed()) {
        view_->show_information(
            QStringLiteral("配置文件加载失败"),
            QStringLiteral("配置文件 %1 无法加载：\n%2\n\n表单中未加载的设置仍是默认值。保存配置时，原文件会先另存为 "
                           "config.ini.unreadable。")
                .arg(config_path(), QString::fromStdString(file.load_error())));
    }
    mass_messaging_->book().set_page_size(static_cast<int>(settings::read_number(settings_, "page_size")));
}

void WeixinController::save_config() {
    if (config_file().save()) view_->show_information(QStringLiteral("提示"), QStringLiteral("配置文件已保存！"));
}

instances::LaunchOutcome WeixinController::launch_multiple_wechat() {
    return instances::launch_multiple_wechat(desktop(), settings::read_text(settings_, "weixin_directory"),
                                             view_->instance_count(), log_sink());
}

bool WeixinController::refresh_wechat_instances(InstanceRefresh::Events events) {
    if (!instance_refresh_) instance_refresh_ = std::make_unique<InstanceRefresh>(desktop());
    return instance_refresh_->start(settings::read_text(settings_, "image_save"), log_sink(), std::move(events));
}

void WeixinController::handle_close() {
    console_line("应用程序正在关闭...");
    // Closing writes the task queue only; the configuration is written by the 保存 buttons.
    // A failed save has logged its own line and must not be reported as saved.
    if (save_mass_message_tasks()) console_line("任务数据已保存。");
}

void WeixinController::stop_workers_at_exit() {
    // Closing does not wait for a task to finish its step: the workers are asked to stop,
    // and one that does not reach a stop test in time is left to the process exit. Every
    // file the workers write is replaced atomically, so none is left half-written.
    worker.reset();
    // A refresh gives up before its next client; its thread is always waited for.
    if (instance_refresh_) instance_refresh_->stop();
    if (automation_thread) automation_thread->stop();
    if (operations_thread) operations_thread->stop();
    if (task_execution_thread) task_execution_thread->stop();
    for (QThread* t : {static_cast<QThread*>(automation_thread.get()), static_cast<QThread*>(operations_thread.get()),
                       static_cast<QThread*>(task_execution_thread.get())}) {
        if (t && !t->wait(5000)) {
            console_line("工作线程未能及时停止，程序直接退出。");
            std::fflush(nullptr);
            std::_Exit(0);
        }
    }
}

// Mass messaging

namespace {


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

massmsg::MassMessagingEvents WeixinController::mass_messaging_events() {
    massmsg::MassMessagingEvents e;
    e.log = log_sink();
    e.warning = [this](const std::string& title, const std::string& text) {
        view_->show_warning(QString::fromStdString(title), QString::fromStdString(text));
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
    e.restore_jump_box = [this](int page) { view_->set_jump_page(page); };
    e.task_list = [this](const std::vector<massmsg::Task>&) { emit update_task_list_signal(task_list()); };
    return e;
}

QList<QStringList> WeixinController::get_selected_contacts_data() const {
    return to_qt(mass_messaging_->get_selected_contacts_data());
}

QList<QVariantMap> WeixinController::task_list() const {
    QList<QVariantMap> out;
    for (const massmsg::Task& task : mass_messaging_->tasks())
        out << QJsonDocument::fromJson(QByteArray::fromStdString(task.dump())).toVariant().toMap();
    return out;
}

void WeixinController::load_contacts_from_excel(const QString& file_path, int page_size_input) {
    mass_messaging_->load_contacts_from_excel(file_path.toStdString(), page_size_input);
}

void WeixinController::filter_contacts(const QString& text_filters, const QMap<QString, QString>& dropdown_filters) {
    massmsg::DropdownFilters filters;
    for (auto it = dropdown_filters.begin(); it != dropdown_filters.end(); ++it)
        filters[it.key().toStdString()] = it.value().toStdString();
    mass_messaging_->filter_contacts(text_filters.toStdString(), filters);
}

void WeixinController::go_to_page(const QString& page_num) { mass_messaging_->go_to_page(page_num.toStdString()); }
void WeixinController::go_first_page() { mass_messaging_->go_first_page(); }
void WeixinController::go_previous_page() { mass_messaging_->go_previous_page(); }
void WeixinController::go_next_page() { mass_messaging_->go_next_page(); }
void WeixinController::go_last_page() { mass_messaging_->go_last_page(); }

void WeixinController::set_all_filtered_contacts_selection(bool select_all) {
    mass_messaging_->set_all_filtered_contacts_selection(select_all);
}

void WeixinController::toggle_contact_selection(const QString& wxid, bool is_selected) {
    mass_messaging_->toggle_contact_selection(wxid.toStdString(), is_selected);
}

void WeixinController::load_group_message_content() {
    const QString path = QString::fromStdString(settings::read_text(settings_, "group_message_content")).trimmed();
    if (path.isEmpty()) {
        view_->show_warning(QStringLiteral("文件路径为空"), QStringLiteral("请先在『通用配置』中设置群发内容模板文件路径。"));
        return;
    }
    load_group_message_template(path);
}

void WeixinController::load_group_message_template(const QString& file_path) {
    massmsg::load_group_message_template(file_path.toStdString(), log_sink(),
                                         [this](const std::vector<massmsg::MessageItem>& items) {
                                             QList<QStringList> rows;
                                             for (const auto& [type, content] : items)
                                                 rows << QStringList{QString::fromStdString(type),
                                                                     QString::fromStdString(content)};
                                             emit update_message_content_table_signal(rows);
                                         });
}

void WeixinController::load_mass_message_tasks() { mass_messaging_->load_mass_message_tasks(); }

void WeixinController::add_mass_message_task(const QList<QStringList>& contacts, const QList<QStringList>& messages,
                                             const QString& start_time, int send_count, int rest_time) {
    std::vector<massmsg::ContactRecord> records;
    for (const QStringList& c : contacts) records.push_back(from_qt(c));
    std::vector<massmsg::MessageItem> items;
    for (const QStringList& m : messages)
        items.emplace_back(m.value(0).toStdString(), m.value(1).toStdString());
    mass_messaging_->add_mass_message_task(records, items, start_time.toStdString(), send_count, rest_time);
}

void WeixinController::delete_selected_tasks() { mass_messaging_->delete_selected_tasks(view_->ticked_task_ids()); }
void WeixinController::delete_completed_tasks() { mass_messaging_->delete_completed_tasks(); }
bool WeixinController::save_mass_message_tasks() { return mass_messaging_->save_mass_message_tasks(); }

void WeixinController::on_update_task_status(qint64 task_id, const QString& status) {
    mass_messaging_->on_update_task_status(task_id, status.toStdString());
}

void WeixinController::on_update_task_progress(qint64 task_id, const QString& progress) {
    mass_messaging_->on_update_task_progress(task_id, progress.toStdString());
}

bool WeixinController::is_mass_message_task_running() const {
    return task_execution_thread && task_execution_thread->isRunning();
}

void WeixinController::stop_all_mass_message_tasks() {
    if (!is_mass_message_task_running()) {
        log(QStringLiteral("没有正在运行的群发任务，无法停止。"));
        return;
    }
    log(QStringLiteral("收到停止群发任务请求..."));
    // "stopping…" until the run's thread has really ended.
    emit run_status_signal({flow::Activity::MassMessaging, flow::RunStatus::State::Stopping, "正在停止…"});
    task_execution_thread->stop();
    view_->set_mass_message_stop_enabled(false);
    log(QStringLiteral("正在停止群发任务，请稍候..."));
}

threads::ExecutorServices WeixinController::executor_services() {
    threads::ExecutorServices s;
    s.desktop = services_.desktop;
    s.settings = &settings_;
    s.task_file = mass_messaging_->task_file();
    s.journal = journal();
    s.chat.last_messages = [this](int count) { return last_messages(count); };
    s.chat.open_chat = [this](const std::string& name) { return open_chat(name); };
    s.chat.send_message = [this](const std::string& text) { send_message(text); };
    s.chat.send_attachment = [this](const std::string& path, const std::string& name) { send_attachment(path, name); };
    return s;
}

void WeixinController::start_task_execution(std::unique_ptr<threads::TaskExecutorThread> run) {
    connect(run.get(), &threads::TaskExecutorThread::update_status_signal, this,
            &WeixinController::on_update_task_status);
    connect(run.get(), &threads::TaskExecutorThread::update_progress_signal, this,
            &WeixinController::on_update_task_progress);
    connect(run.get(), &threads::TaskExecutorThread::status_signal, this, &WeixinController::run_status_signal);
    connect(run.get(), &QThread::finished, this, [this] {
        emit run_status_signal({flow::Activity::MassMessaging, flow::RunStatus::State::Idle, "已结束"});
    });
    emit run_status_signal({flow::Activity::MassMessaging, flow::RunStatus::State::Running, "启动中"});
    // The previous run has ended (one run at a time); its object goes now.
    task_execution_thread = std::move(run);
    task_execution_thread->start();
}

std::optional<bool> WeixinController::open_chat(const std::string& name) {
    return chat::ChatActions(worker->context()).open_chat(name);
}

void WeixinController::send_message(const std::string& text) { chat::ChatActions(worker->context()).send_message(text); }

void WeixinController::send_attachment(const std::string& path, const std::string& name) {
    chat::ChatActions(worker->context()).send_attachment(path, name);
}

std::vector<std::string> WeixinController::last_messages(int count) {
    return chat::ChatActions(worker->context()).last_messages(count);
}

}  // namespace korvane::controller
