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

#include "controller/weixin_automation_worker.h"
#include "tools/korvane_check/preflight.h"
#include "utils/core/console.h"
#include "utils/flow/flow_context.h"
#include "utils/formats/file_io.h"
#include "utils/moments/publish.h"
#include "utils/monitoring/standard_tasks.h"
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
    : QObject(parent), services_(std::move(services)), monitor_tasks_(monitoring::standard_tasks()),
      operations_body_([steps = operations::standard_operations()](flow::FlowContext& context) {
          return operations::run_operations(context, steps);
      }) {
    qRegisterMetaType<flow::RunStatus>();
    // The model and the fields are members; the idle worker lends its chat actions to the
    // mass-message executor.
    passwords_ = std::make_unique<settings::PasswordKeeper>(*services_.credentials, log_sink());
    worker = std::make_unique<WeixinAutomationWorker>(this);

    // The window connects its slots, builds the tabs and loads the task queue; the message
    // log exists from here on.
    view_ = make_view(*this);
    view_->show_window();
    // The contacts-book count and the content table are connected only once the window shows.
    view_->connect_late_signals();
    // Ends old copies of update.exe and starts the one in the working directory.
    check_for_updates();
    // Announces the empty contacts book: no rows, page 0 of 0.
    update_pagination();
    // Fills the form from config/config.ini; this may change page_size.
    load_config();
}

WeixinController::~WeixinController() { stop_workers_at_exit(); }

QString WeixinController::config_path() const {
    return QDir(services_.working_directory).filePath(QStringLiteral("config/config.ini"));
}

void WeixinController::update_pagination() {
    const int count = current_filtered_contacts.size();
    total_pages = count == 0 ? 0 : (count + page_size - 1) / page_size;
    current_page = total_pages == 0 ? 0 : std::min(std::max(current_page, 1), total_pages);
    const int first = std::max(current_page - 1, 0) * page_size;
    emit filtered_contacts_signal(current_filtered_contacts.mid(first, page_size), selected_contacts_keys);
    emit pagination_info_signal(current_page, total_pages, page_size);
    emit selected_count_signal(selected_contacts_keys.size());
}

void WeixinController::load_mass_message_tasks() {
    const QString file = QDir(services_.working_directory).filePath(TASK_DATA_FILE);
    massmsg::TaskQueue queue = massmsg::load_mass_message_tasks(file.toStdString(), log_sink());
    mass_message_tasks = std::move(queue.tasks);
    next_task_id = queue.next_task_id;
    emit update_task_list_signal(task_list());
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
    moments::CirclePublisher(context).publish_circle(text.toStdString(), images.toStdString(), key.toStdString());
}

bool WeixinController::save_mass_message_tasks() {
    const QString file = QDir(services_.working_directory).filePath(TASK_DATA_FILE);
    try {
        massmsg::save_mass_message_tasks(file.toStdString(), mass_message_tasks);
    } catch (const std::exception& e) {
        log("保存群发任务列表失败: " + std::string(e.what()));
        return false;
    }
    return true;
}

QList<QVariantMap> WeixinController::task_list() const {
    QList<QVariantMap> out;
    for (const massmsg::Task& task : mass_message_tasks)
        out << QJsonDocument::fromJson(QByteArray::fromStdString(task.dump())).toVariant().toMap();
    return out;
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
    const surface::SurfaceReport report = surface::check_surface(desktop());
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
    page_size = static_cast<int>(settings::read_number(settings_, "page_size"));
}

void WeixinController::save_config() {
    if (config_file().save()) view_->show_information(QStringLiteral("提示"), QStringLiteral("配置文件已保存！"));
}

void WeixinController::launch_multiple_wechat() {
    instances::launch_multiple_wechat(desktop(), settings::read_text(settings_, "weixin_directory"),
                                      view_->instance_count(), log_sink());
}

instances::InstanceListing WeixinController::list_wechat_instances() {
    return instances::list_wechat_instances(desktop(), settings::read_text(settings_, "image_save"), log_sink());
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
    if (automation_thread) automation_thread->stop();
    if (operations_thread) operations_thread->stop();
    for (QThread* t : {static_cast<QThread*>(automation_thread.get()), static_cast<QThread*>(operations_thread.get())}) {
        if (t && !t->wait(5000)) {
            console_line("工作线程未能及时停止，程序直接退出。");
            std::fflush(nullptr);
            std::_Exit(0);
        }
    }
}

}  // namespace korvane::controller
