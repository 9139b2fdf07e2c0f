#include "controller/weixin_controller.h"

#include <QDir>
#include <QProcess>
#include <exception>

#include "utils/file_checks/preflight.h"
#include "utils/core/console.h"
#include "utils/core/operator_text.h"
#include "utils/flow/flow_context.h"
#include "utils/moments/publish.h"
#include "utils/monitoring/monitor_steps.h"
#include "utils/operations/operations_run.h"
#include "utils/settings/config_file.h"
#include "utils/settings/settings_reads.h"
#include "utils/surface/surface_report.h"

namespace korvane::controller {

namespace {
constexpr const char* kPublishKey = "moments-publish";
}  // namespace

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
    // The journal opens before the window, whose 运行记录 tab shows it, and before the runs that
    // write to it; its one warning goes to the message log once that exists.
    journal_ = journal::open_journal(
        QDir(services_.working_directory).filePath(QString::fromUtf8(journal::kJournalFile)).toStdString());
    runner_ = std::make_unique<DesktopRunner>(desktop());
    passwords_ = std::make_unique<settings::PasswordKeeper>(*services_.credentials, log_sink());
    fleet_password_ = std::make_unique<settings::PasswordKeeper>(*services_.credentials, log_sink(), kFleetPasswordKey,
                                                                 "队列数据库密码");
    mass_messaging_ = std::make_unique<MassMessagingController>(
        *runner_, desktop(), settings_,
        QDir(services_.working_directory).filePath(QString::fromUtf8(massmsg::kTaskDataFile)).toStdString(),
        journal_.get(), [this] { return view_.get(); }, log_sink());
    connect(mass_messaging_.get(), &MassMessagingController::run_status_signal, this,
            &WeixinController::run_status_signal);
    mass_messaging_->set_fleet(&fleet_);

    // The window connects its slots, builds the tabs and loads the task queue; the message
    // log exists from here on.
    view_ = make_view(*this);
    // A job that broke off is told where the operator looks: the message log, the notice
    // under the tabs and the status bar; the log file keeps the technical text.
    runner_->set_failure_sink([this](const std::string& line) {
        log(line);
        if (view_) view_->show_action(QString::fromStdString(operator_text::for_operator(line)));
    });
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
    mass_messaging_->model().announce_page();
    // Fills the form from config/config.ini; this may change the page size.
    load_config();
}

WeixinController::~WeixinController() {
    // Every job ends before the objects its work uses; one that does not stop in time ends
    // the process (the runner says so).
    runner_.reset();
}

QString WeixinController::fleet_config_path() const {
    return QDir(services_.working_directory).filePath(QString::fromUtf8(kFleetConfigFile));
}

QString WeixinController::config_path() const {
    return QDir(services_.working_directory).filePath(QStringLiteral("config/config.ini"));
}

bool WeixinController::is_running(flow::Activity activity) const {
    switch (activity) {
        case flow::Activity::Monitoring: return runner_->is_running(Lane::Monitoring);
        case flow::Activity::Operations: return runner_->is_running(Lane::Operations);
        case flow::Activity::MassMessaging: return mass_messaging_->is_running();
    }
    return false;
}

QStringList WeixinController::active_runs() const {
    QStringList runs;
    if (is_running(flow::Activity::Monitoring)) runs << QStringLiteral("自动化监控");
    if (is_running(flow::Activity::Operations)) runs << QStringLiteral("微信运营任务");
    if (is_running(flow::Activity::MassMessaging)) runs << QStringLiteral("群发任务");
    if (runner_->has_job(kPublishKey)) runs << QStringLiteral("朋友圈表格发布");
    return runs;
}

flow::FlowContext WeixinController::job_context(JobScope& scope, const char* run_name) {
    flow::FlowContext context(
        desktop(), settings_, scope.stop_flag(),
        [this, &scope](const std::string& line) { scope.post([this, line] { log(line); }); },
        [this, &scope] { scope.post([this] { stop_tasks(); }); });
    context.journal = journal();
    context.run_id = journal::run_id(run_name, desktop().clock().local_now());
    context.status_sink = [this, &scope](const flow::RunStatus& status) {
        scope.post([this, status] { emit run_status_signal(status); });
    };
    // The job waits for the operator's answer, or for its stop flag; this thread never waits.
    context.warning_box = [this, &scope](const std::string& title, const std::string& text) {
        scope.call_and_wait([this, t = QString::fromStdString(title), x = QString::fromStdString(text)] {
            view_->show_warning(t, x);
        });
    };
    return context;
}

bool WeixinController::publish_to_wechat(std::vector<MomentsRow> rows, PublishEvents events) {
    Job job;
    job.lane = Lane::Actions;
    job.key = kPublishKey;
    job.name = "发布朋友圈";
    job.work = [this, rows = std::move(rows), events](JobScope& scope) {
        flow::FlowContext context = job_context(scope, "朋友圈表格发布");
        int published = 0;
        bool failed = false;
        for (const MomentsRow& row : rows) {
            // Each row's publishing drives the client: one unit of the desktop lease.
            const auto unit = scope.hold_desktop(events.waiting);
            if (!unit) break;
            try {
                moments::CirclePublisher(context).publish_circle(row.text.toStdString(), row.images.toStdString(),
                                                                 row.key.toStdString());
            } catch (const flow::Stopped&) {
                // 停止 during a row's waits: it and the rows after it are not published.
                context.log(flow::kStoppedLine);
                break;
            } catch (const std::exception& e) {
                // The rows after a failed one are not published.
                context.log(std::string("❌ 发布朋友圈失败: ") + e.what());
                failed = true;
                break;
            }
            context.log("指定的朋友圈发布完成!");
            ++published;
        }
        if (published > 0)
            context.log("✅ 朋友圈表格发布完成：" + std::to_string(published) + " 条" +
                        (failed ? "，其后的行未发布" : ""));
        scope.post([done = events.done, published, failed] {
            if (done) done(published, failed);
        });
    };
    job.finished = [this, done = events.done](bool ran) {
        if (!ran && done) done(0, false);
        publishing_active_ = false;
        if (stopping_)
            finish_stop_when_idle();
        else if (!monitoring_active_ && !operations_active_)
            view_->set_stop_enabled(false);
    };
    if (!runner_->submit(std::move(job))) return false;
    // 停止 ends the publishing too.
    publishing_active_ = true;
    view_->set_stop_enabled(true);
    return true;
}

void WeixinController::check_for_updates() {
    updates::check_for_updates(desktop(), services_.working_directory.toStdString(), services_.start_detached,
                               log_sink());
}

void WeixinController::start_automation() {
    for (const std::string& line : check::preflight_lines(check::files_of_run(settings_, check::RunKind::Monitoring)))
        log(line);
    start_run(
        flow::Activity::Monitoring,
        [tasks = monitor_tasks_](flow::FlowContext& context) { monitoring::MonitorLoop(context, tasks).run(); },
        "已停止");
}

void WeixinController::start_operations() {
    for (const std::string& line : check::preflight_lines(check::files_of_run(settings_, check::RunKind::Operations)))
        log(line);
    start_run(
        flow::Activity::Operations,
        [body = operations_body_](flow::FlowContext& context) {
            // A completed run stops the monitoring run too, as 停止 would.
            if (operations::run_operations_worker(context, body)) context.request_stop();
        },
        "已结束");
}

void WeixinController::start_run(flow::Activity activity, std::function<void(flow::FlowContext&)> body,
                                 const char* idle_word) {
    const bool monitoring = activity == flow::Activity::Monitoring;
    Job job;
    job.lane = monitoring ? Lane::Monitoring : Lane::Operations;
    job.key = monitoring ? "monitoring" : "operations";
    job.name = monitoring ? "监控" : "运营";
    job.work = [this, monitoring, body = std::move(body)](JobScope& scope) {
        flow::FlowContext context = job_context(scope, monitoring ? "监控" : "运营");
        context.activity = monitoring ? flow::Activity::Monitoring : flow::Activity::Operations;
        body(context);
    };
    job.finished = [this, monitoring, activity, idle_word](bool) {
        (monitoring ? monitoring_active_ : operations_active_) = false;
        emit run_status_signal({activity, flow::RunStatus::State::Idle, idle_word});
        if (stopping_) {
            finish_stop_when_idle();
            return;
        }
        // A run that ended by itself (a refusal, an error) gives its 开始 back at once, so the
        // operator never has to press 停止 to start again.
        if (monitoring)
            view_->set_start_automation_enabled(true);
        else
            view_->set_start_operations_enabled(true);
        if (!monitoring_active_ && !operations_active_ && !publishing_active_) view_->set_stop_enabled(false);
    };
    view_->set_current_tab(kTerminalTab);
    // A second click while the run is queued or running starts nothing.
    if (!runner_->submit(std::move(job))) return;
    (monitoring ? monitoring_active_ : operations_active_) = true;
    emit run_status_signal({activity, flow::RunStatus::State::Running, "启动中"});
    if (monitoring)
        view_->set_start_automation_enabled(false);
    else
        view_->set_start_operations_enabled(false);
    view_->set_stop_enabled(true);
}

bool WeixinController::check_weixin_surface() {
    Job job;
    job.lane = Lane::Actions;
    job.key = "surface-check";
    job.name = "界面检查";
    job.one_unit = true;
    const auto report = std::make_shared<surface::SurfaceReport>();
    job.work = [this, report](JobScope&) { *report = surface::check_surface(desktop()); };
    job.finished = [this, report](bool ran) {
        if (!ran) return;
        for (const std::string& line : surface::report_lines(*report)) log(line);
        view_->show_information(QStringLiteral("检查微信界面"),
                                report->passes() ? QStringLiteral("各功能要找的界面元素都在。")
                                                 : QStringLiteral("没有微信窗口, 或有功能要找的界面元素缺失, 详见终端。"));
    };
    view_->set_current_tab(kTerminalTab);
    if (!runner_->submit(std::move(job))) return false;
    log(QStringLiteral("🔍 检查微信界面 (只读取, 不点击、不输入)..."));
    return true;
}

void WeixinController::stop_tasks() {
    // A second request while the first waits (a request from a run, a click) is answered by
    // the first.
    if (stopping_) return;
    stopping_ = true;
    // Each asked run shows "stopping…" until its job has really ended.
    if (monitoring_active_)
        emit run_status_signal({flow::Activity::Monitoring, flow::RunStatus::State::Stopping, "正在停止…"});
    if (operations_active_)
        emit run_status_signal({flow::Activity::Operations, flow::RunStatus::State::Stopping, "正在停止…"});
    runner_->stop(Lane::Monitoring);
    runner_->stop(Lane::Operations);
    if (publishing_active_) runner_->stop(kPublishKey);
    finish_stop_when_idle();
}

void WeixinController::finish_stop_when_idle() {
    // A run counts as ended once its end has been delivered here: every line it sent came
    // through the mailbox before that, so they all come before the stop line.
    if (!stopping_ || monitoring_active_ || operations_active_ || publishing_active_) return;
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
    const bool loaded = file.load();
    if (!loaded && !file.load_failed()) {
        // A first start: the fields hold defaults that name files this folder may not have.
        const QDir folder(services_.working_directory);
        log(folder.exists(QStringLiteral("demo/config.ini"))
                ? QStringLiteral("⚠️ 首次启动：还没有 config/config.ini。把 demo/config.ini 复制为 config/config.ini，"
                                 "即可使用 demo/ 中的示例文件；或在『通用配置』中填写微信安装路径、选择各个文件后点『保存』，"
                                 "设置会写入 config/config.ini。")
                : QStringLiteral("⚠️ 首次启动：还没有 config/config.ini。请在『通用配置』中填写微信安装路径，选择朋友圈数据文件、"
                                 "消息处理摸板、好友验证规则、采集好友保存和群发内容模版，然后点『保存』，设置会写入 "
                                 "config/config.ini。"));
    }
    if (!loaded && file.load_failed()) {
        view_->show_information(
            QStringLiteral("配置文件加载失败"),
            QStringLiteral("配置文件 %1 无法加载：\n%2\n\n表单中未加载的设置仍是默认值。保存配置时，原文件会先另存为 "
                           "config.ini.unreadable。")
                .arg(config_path(), QString::fromStdString(file.load_error())));
    }
    mass_messaging_->model().book().set_page_size(static_cast<int>(settings::read_number(settings_, "page_size")));
    load_fleet_settings();
}

void WeixinController::load_fleet_settings() {
    std::string error;
    const FleetConfig config = read_fleet_config(fleet_config_path().toStdString(), error);
    if (!error.empty()) log("⚠️ 读取 " + fleet_config_path().toStdString() + " 失败（" + error + "），群发队列只用本机");
    const std::string password = config.database.empty() ? std::string() : fleet_password_->load();
    view_->set_fleet_fields({QString::fromStdString(config.database), QString::fromStdString(password),
                             QString::fromStdString(config.pc_name), static_cast<int>(config.claim_timeout_seconds)});
    fleet_.configure(config, password);
    mass_messaging_->fleet_changed();
}

bool WeixinController::save_fleet_settings(std::string& error, bool& password_stored) {
    const FleetFields fields = view_->fleet_fields();
    FleetConfig config;
    config.database = fields.database.toStdString();
    config.pc_name = fields.pc_name.toStdString();
    config.claim_timeout_seconds = fields.claim_timeout;
    try {
        write_fleet_config(fleet_config_path().toStdString(), config);
    } catch (const std::exception& e) {
        error = e.what();
        log("❌ 队列设置未能保存到 " + fleet_config_path().toStdString() + ": " + error);
        return false;
    }
    const std::string password = fields.password.toStdString();
    // The store is asked only when the password changed: one without a fleet never needs it.
    password_stored = password == fleet_.password() || fleet_password_->save(password);
    fleet_.configure(config, password);
    mass_messaging_->fleet_changed();
    return true;
}

void WeixinController::save_config() {
    settings::ConfigFile& file = config_file();
    if (!file.save()) {
        view_->show_warning(QStringLiteral("保存失败"),
                            QStringLiteral("配置文件 %1 未能保存：\n%2\n\n表单中的设置仍在本次运行中生效，但重新启动后不会保留。")
                                .arg(config_path(), QString::fromStdString(file.save_error())));
        return;
    }
    std::string fleet_error;
    bool fleet_password_stored = true;
    if (!save_fleet_settings(fleet_error, fleet_password_stored)) {
        view_->show_warning(QStringLiteral("保存失败"),
                            QStringLiteral("配置文件已保存，但群发队列设置 %1 未能保存：\n%2")
                                .arg(fleet_config_path(), QString::fromStdString(fleet_error)));
        return;
    }
    QStringList unstored;
    if (file.password_not_stored()) unstored << QStringLiteral("WordPress 密码");
    if (!fleet_password_stored) unstored << QStringLiteral("队列数据库密码");
    if (!unstored.isEmpty())
        view_->show_information(QStringLiteral("提示"),
                                QStringLiteral("配置文件已保存，但 %1未能存入系统凭据存储：密码只保留到本次运行结束，"
                                               "重新启动后需要再次填写。")
                                    .arg(unstored.join(QStringLiteral("、"))));
    else
        view_->show_information(QStringLiteral("提示"), QStringLiteral("配置文件已保存！"));
}

bool WeixinController::launch_multiple_wechat(LaunchEvents events) {
    Job job;
    job.lane = Lane::Actions;
    job.key = "multi-open";
    job.name = "多开";
    job.one_unit = true;
    job.waiting = events.waiting;
    const auto outcome = std::make_shared<instances::LaunchOutcome>();
    job.work = [this, outcome, path = settings::read_text(settings_, "weixin_directory"),
                count = view_->instance_count()](JobScope& scope) {
        const LineSink log = [this, &scope](const std::string& line) { scope.post([this, line] { this->log(line); }); };
        *outcome = instances::launch_multiple_wechat(desktop(), path, count, log);
    };
    job.finished = [outcome, done = events.done](bool ran) {
        if (done) done(ran, *outcome);
    };
    return runner_->submit(std::move(job));
}

bool WeixinController::refresh_wechat_instances(RefreshEvents events) {
    Job job;
    job.lane = Lane::Actions;
    job.key = "refresh";
    job.name = "刷新微信列表";
    job.one_unit = true;
    job.waiting = events.waiting;
    job.started = events.reading;
    const auto listing = std::make_shared<instances::InstanceListing>();
    job.work = [this, listing, image_save = settings::read_text(settings_, "image_save")](JobScope& scope) {
        const LineSink log = [this, &scope](const std::string& line) { scope.post([this, line] { this->log(line); }); };
        *listing = instances::list_wechat_instances(desktop(), image_save, log, &scope.stop_flag());
    };
    job.finished = [listing, done = events.done](bool ran) {
        if (ran && done) done(*listing);
    };
    return runner_->submit(std::move(job));
}

void WeixinController::handle_close() {
    console_line("应用程序正在关闭...");
    // Closing writes the task queue only; the configuration is written by the 保存 buttons.
    // A failed save has logged its own line and must not be reported as saved.
    if (mass_messaging_->save_mass_message_tasks()) console_line("任务数据已保存。");
}


}  // namespace korvane::controller
