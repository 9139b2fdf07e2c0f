#include "view/weixin_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QGuiApplication>
#include <QIcon>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QTime>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <cstdio>
#include <exception>

#include "controller/weixin_controller.h"
#include "view/journal_tab.h"
#include "platform/memory/memory_desktop.h"
#include "utils/core/console.h"
#include "utils/moments/moments_database.h"
#include "utils/settings/settings_table.h"
#include "view/desktop_live_view.h"
#include "view/general_tab.h"
#include "view/operator_notice.h"
#include "view/job_sign.h"
#include "view/run_status_bar.h"
#include "view/instance_table.h"
#include "view/log_directory.h"
#include "view/mass_message_tab.h"
#include "view/message_log_file.h"
#include "view/moments_table.h"
#include "view/monitoring_tab.h"
#include "view/operations_tab.h"
#include "view/settings_binding.h"
#include "view/style_sheet.h"
#include "view/terminal_tab.h"
#include "view/version.h"

namespace korvane::view {

// The wait cursor while the GUI thread works on the desktop, or waits for a refresh.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 700;
// How long 多开 rests after each use.
constexpr int kMultiOpenRestMs = 2000;

// Opens a text file the way the operator reads it: Notepad on Windows, the desktop's
// default application elsewhere. Never waits.
void open_text_file(const QString& path) {
#ifdef _WIN32
    QProcess::startDetached(QStringLiteral("notepad.exe"), {QDir::toNativeSeparators(path)});
#else
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
#endif
}

}  // namespace

WeixinView::WeixinView(controller::WeixinController& controller, MessageLogFile* log_file, platform::Clock& clock)
    : controller_(controller), log_file_(log_file), clock_(clock) {
    information_box = [this](const QString& title, const QString& text) {
        QMessageBox::information(this, title, text);
    };
    warning_box = [this](const QString& title, const QString& text) { QMessageBox::warning(this, title, text); };
    question_box = [this](const QString& title, const QString& text) {
        return QMessageBox::question(this, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
               QMessageBox::Yes;
    };

    setWindowTitle(window_title());
    setMaximumHeight(kHeight);
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                          : QRect(0, 0, kWidth, kHeight);
    resize(kWidth, kHeight);
    move(screen.x() + (screen.width() - kWidth) / 2, screen.y() + (screen.height() - kHeight) / 2);
    const QString icon = QDir::current().filePath(QStringLiteral("img/korvaneApp.ico"));
    if (QFileInfo::exists(icon)) setWindowIcon(QIcon(icon));

    // The tab is built below; the signals only arrive once it exists.
    using M = controller::MassMessagingController;
    M& mass = controller_.mass_messaging();
    connect(&mass, &M::pagination_info_signal, this,
            [this](int page, int total, int size) { mass_message_tab->update_pagination_ui(page, total, size); });
    connect(&mass, &M::filter_options_signal, this,
            [this](const QMap<QString, QStringList>& options) { mass_message_tab->update_filter_dropdowns(options); });
    connect(&mass, &M::filtered_contacts_signal, this,
            [this](const QList<QStringList>& records, const QSet<QString>& selected) {
                mass_message_tab->populate_table(records, selected);
            });
    connect(&mass, &M::task_file_status_signal, this, [this](const QString& text) { run_status_bar->show_action(text); });
    connect(&mass, &M::contacts_loading_signal, this, [this](bool, const QString& text) { run_status_bar->show_action(text); });
    connect(&mass, &M::fleet_request_signal, this, [this](bool, const QString& text) { run_status_bar->show_action(text); });
    connect(&mass, &M::update_task_list_signal, this,
            [this](const QList<QVariantMap>& tasks) { mass_message_tab->populate_task_list_table(tasks); });

    init_ui();
    setStyleSheet(get_style_sheet());
    fit_to_window();
    create_menubar();
}

WeixinView::~WeixinView() = default;

void WeixinView::init_ui() {
    tab_widget = new QTabWidget;
    tab_widget->setObjectName("tab_widget");
    operator_notice = new OperatorNotice;
    auto* central = new QWidget;
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(tab_widget, 1);
    column->addWidget(operator_notice);
    setCentralWidget(central);
    run_status_bar = new RunStatusBar(this);
    setStatusBar(run_status_bar);
    connect(&controller_, &controller::WeixinController::run_status_signal, run_status_bar,
            &RunStatusBar::show_status);
    setup_tab01();
    setup_tab02();
    setup_tab03();
    setup_tab04();
    setup_tab05();
    // 运行记录, after the tabs whose places the program refers to; a double click on a task
    // shows that task's recipients there.
    journal_tab = new JournalTab(controller_.journal(),
                                 QDir::cleanPath(QFileInfo(controller_.config_path()).absoluteDir().filePath(QStringLiteral("../exports"))),
                                 [this](const QString& line) { controller_.log(line); });
    tab_widget->addTab(journal_tab, QStringLiteral("运行记录"));
    journal_tab->set_fleet_rows({[this] { return controller_.fleet().enabled(); },
                                 [this] { return QString::fromStdString(controller_.fleet().pc_name()); },
                                 [this](const std::string& pc, int limit, JournalTab::FleetRows::Done done) {
                                     return controller_.mass_messaging().read_fleet_journal(pc, limit, std::move(done));
                                 },
                                 [this](const QString& text) { run_status_bar->show_action(text); }});
    connect(mass_message_tab->task_list_table, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (const QTableWidgetItem* id = mass_message_tab->task_list_table->item(row, 1)) {
            journal_tab->show_task(id->text().toLongLong());
            tab_widget->setCurrentWidget(journal_tab);
        }
    });
    bind_settings();
    // Any button the operator presses is their next action: a failure shown before it goes.
    // Nor do the lines after it fold into those before it. The strip goes at the release, once
    // the button has taken the click: gone at the press, it would move the buttons below it
    // away from under the pointer before the release, and the click would be lost.
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
        connect(button, &QAbstractButton::released, operator_notice, &OperatorNotice::clear_notice);
        connect(button, &QAbstractButton::pressed, terminal_tab, &TerminalTab::break_folds);
    }
    // The message log is connected now, so the load's lines reach it.
    controller_.mass_messaging().load_mass_message_tasks();
}

void WeixinView::setup_tab01() {
    general_tab = new GeneralTab;
    tab_widget->addTab(general_tab, QStringLiteral("通用配置"));
    instance_table_ = std::make_unique<InstanceTable>(general_tab->table);
    connect(general_tab->multi_open_button, &QPushButton::clicked, this, &WeixinView::launch_multiple_wechat);
    connect(general_tab->refresh_button, &QPushButton::clicked, this, &WeixinView::refresh_wechat_processes);
    connect(general_tab->save_general_config_button, &QPushButton::clicked, &controller_,
            &controller::WeixinController::save_config);
}

void WeixinView::setup_tab02() {
    monitoring_tab = new MonitoringTab;
    tab_widget->addTab(monitoring_tab, QStringLiteral("微信监控"));
    connect(monitoring_tab->start_automation_button, &QPushButton::clicked, &controller_,
            &controller::WeixinController::start_automation);
    connect(monitoring_tab->save_automation_button, &QPushButton::clicked, &controller_,
            &controller::WeixinController::save_config);
}

void WeixinView::setup_tab03() {
    operations_tab = new OperationsTab(kWordpressTutorialUrl);
    tab_widget->addTab(operations_tab, QStringLiteral("微信运营"));
    MomentsTable::Hooks hooks;
    hooks.database_path = [this] { return general_tab->circle_database_edit->text(); };
    // The database is read on a job of the runner's file lane.
    hooks.read_rows = [this](const std::string& path,
                             std::function<void(std::vector<std::vector<std::string>>, const std::string&)> done) {
        struct Read {
            std::vector<std::vector<std::string>> rows;
            std::string failure;
        };
        const auto read = std::make_shared<Read>();
        controller::Job job;
        job.lane = controller::Lane::Files;
        job.key = "load-moments";
        job.name = "加载朋友圈数据";
        job.work = [this, path, read](controller::JobScope&) {
            try {
                read->rows = moments::MomentsDatabase(path, clock_).read_rows(path);
            } catch (const std::exception& e) {
                read->failure = *e.what() ? e.what() : "未知错误";
            }
        };
        job.finished = [this, read, done = std::move(done)](bool ran) {
            if (!ran) read->failure = "加载已取消";
            run_status_bar->show_action(read->failure.empty() ? QStringLiteral("加载朋友圈数据：完成")
                                                              : QStringLiteral("加载朋友圈数据：加载失败"));
            done(std::move(read->rows), read->failure);
        };
        if (!controller_.runner().submit(std::move(job))) return false;
        run_status_bar->show_action(QStringLiteral("加载朋友圈数据：正在读取…"));
        return true;
    };
    hooks.log = [this](const QString& line) { controller_.log(line); };
    hooks.ticked_processes = [this] { return instance_table_->get_selected_wechat_processes(); };
    // The rows are published by a desktop job; this thread hears when it waits and ends.
    hooks.publish = [this](std::vector<MomentsTable::Post> posts, std::function<void(int, bool)> done) {
        std::vector<controller::MomentsRow> rows;
        for (MomentsTable::Post& p : posts) rows.push_back({std::move(p.text), std::move(p.images), std::move(p.key)});
        controller::WeixinController::PublishEvents events;
        events.waiting = [this] {
            run_status_bar->show_action(QStringLiteral("发布朋友圈：等待其他任务让出微信窗口…"));
        };
        events.done = [this, done = std::move(done)](int published, bool failed) {
            run_status_bar->show_action(failed ? QStringLiteral("发布朋友圈：失败，已发布 %1 条").arg(published)
                                               : QStringLiteral("发布朋友圈：已发布 %1 条").arg(published));
            done(published, failed);
        };
        const bool queued = controller_.publish_to_wechat(std::move(rows), std::move(events));
        if (queued) run_status_bar->show_action(QStringLiteral("发布朋友圈：正在发布…"));
        return queued;
    };
    moments_table = new MomentsTable(std::move(hooks));
    operations_tab->moments_table_area->addWidget(moments_table);
    connect(operations_tab->start_operations_button, &QPushButton::clicked, &controller_,
            &controller::WeixinController::start_operations);
    connect(operations_tab->save_operations_button, &QPushButton::clicked, &controller_,
            &controller::WeixinController::save_config);
}

void WeixinView::setup_tab04() {
    mass_message_tab = new MassMessageTab;
    tab_widget->addTab(mass_message_tab, QStringLiteral("群发消息"));
    mass_message_tab->attach(controller_.mass_messaging());
    // A slow read of the shared queue is said in the status bar too.
    connect(mass_message_tab->fleet_sign, &JobSign::showing, run_status_bar,
            [this](const QString& text) { run_status_bar->show_action(text); });
    connect(mass_message_tab->now_button, &QPushButton::clicked, this, &WeixinView::set_current_time);
    mass_message_tab->update_pagination_ui(0, 0, controller_.mass_messaging().model().book().page_size());
}

void WeixinView::setup_tab05() {
    terminal_tab = new TerminalTab;
    tab_widget->addTab(terminal_tab, QStringLiteral("终端窗口"));
    connect(&controller_, &controller::WeixinController::message_signal, this, &WeixinView::update_terminal_output);
    connect(terminal_tab->stop_button, &QPushButton::clicked, &controller_, &controller::WeixinController::stop_tasks);
}

void WeixinView::connect_late_signals() {
    using M = controller::MassMessagingController;
    connect(&controller_.mass_messaging(), &M::selected_count_signal, mass_message_tab,
            &MassMessageTab::update_selected_count_label);
    connect(&controller_.mass_messaging(), &M::update_message_content_table_signal, mass_message_tab,
            &MassMessageTab::populate_message_content_table);
}

void WeixinView::bind_settings() {
    settings_ = std::make_unique<SettingsBinding>(controller_.settings());
    settings_->bind_form(this);
    publish_selection();
}

void WeixinView::fit_to_window() {
    // A group box's padding is the room inside its border; its layout adds none of its own,
    // and its rows stand close, so that a tab keeps inside the window's 700 pixels also
    // where its rows wrap in the narrow window.
    for (QGroupBox* box : findChildren<QGroupBox*>()) {
        if (QLayout* layout = box->layout()) {
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(2);
        }
    }
    for (int i = 0; i < tab_widget->count(); ++i)
        if (QLayout* layout = tab_widget->widget(i)->layout()) layout->setContentsMargins(6, 6, 6, 6);
    // Rows as high as their text needs, so that the lists show more of them.
    for (QTableView* table : findChildren<QTableView*>()) {
        table->ensurePolished();
        const int row = table->fontMetrics().height() + 6;
        table->verticalHeader()->setMinimumSectionSize(row);
        table->verticalHeader()->setDefaultSectionSize(row);
    }
}

void WeixinView::create_menubar() {
    QMenuBar* bar = menuBar();
    QMenu* file = bar->addMenu(QStringLiteral("文件"));
    file->addAction(QStringLiteral("打开配置文件目录"), this, &WeixinView::open_config_directory);
    file->addAction(QStringLiteral("系统配置"), this, &WeixinView::open_config_file);
    file->addAction(QStringLiteral("清理缓存"), this, &WeixinView::clear_chromedriver);
    file->addAction(QStringLiteral("检查微信界面"), &controller_, &controller::WeixinController::check_weixin_surface);
    file->addAction(QStringLiteral("退出..."), this, &QWidget::close);

    QMenu* log = bar->addMenu(QStringLiteral("日志"));
    log->addAction(QStringLiteral("日志目录"), this, &WeixinView::open_log_directory);
    log->addAction(QStringLiteral("最新一条"), this, &WeixinView::open_latest_log);
    log->addAction(QStringLiteral("清空日志"), this, &WeixinView::clean_log_directory);

    // The simulated clients can be watched as they are driven; a real desktop shows itself.
    if (auto* memory = dynamic_cast<platform::memory::MemoryDesktop*>(&controller_.desktop())) {
        QMenu* view = bar->addMenu(QStringLiteral("查看"));
        view->addAction(QStringLiteral("模拟桌面实时视图"), this, [this, memory] { show_live_view(*memory); });
        add_desktop_situations(*view->addMenu(QStringLiteral("模拟情况")), *memory);
    }

    QMenu* about = bar->addMenu(QStringLiteral("关于"));
    about->addAction(QStringLiteral("高频教程"), this, [] { QDesktopServices::openUrl(QUrl(kTutorialUrl)); });
    about->addAction(QStringLiteral("常见问题"), this, [] { QDesktopServices::openUrl(QUrl(kFaqUrl)); });
    about->addAction(QStringLiteral("更新日志"), this, [] { QDesktopServices::openUrl(QUrl(kChangelogUrl)); });
}

void WeixinView::add_desktop_situations(QMenu& menu, platform::memory::MemoryDesktop& desktop) {
    // What an operator's PC does to a run, on the demo clients: watch the log and the status bar.
    auto clients = [&desktop] {
        std::vector<long> pids;
        for (const auto& p : desktop.list_processes("Weixin.exe")) pids.push_back(p.pid);
        return pids;
    };
    menu.addAction(QStringLiteral("锁定会话 60 秒"), this, [&desktop] { desktop.lock_session_for(60); });
    menu.addAction(QStringLiteral("微信无响应 30 秒"), this, [this, &desktop, clients] {
        const std::vector<long> pids = clients();
        for (long pid : pids) desktop.set_process_busy(pid, true);
        QTimer::singleShot(30000, this, [&desktop, pids] {
            for (long pid : pids) desktop.set_process_busy(pid, false);
        });
    });
    menu.addAction(QStringLiteral("其他程序复制文字到剪贴板"), this, [&desktop, notepad = std::make_shared<long>(0)] {
        if (!*notepad) *notepad = desktop.add_process("notepad.exe");
        desktop.program_copies(*notepad, "操作员复制的文字");
    });
    QAction* elevated = menu.addAction(QStringLiteral("微信以管理员身份运行"));
    elevated->setCheckable(true);
    connect(elevated, &QAction::toggled, this, [&desktop, clients](bool on) {
        for (long pid : clients())
            desktop.set_process_integrity(pid, on ? platform::Integrity::High : platform::Integrity::Medium);
    });
}

void WeixinView::show_live_view(platform::memory::MemoryDesktop& desktop) {
    if (!live_view_) live_view_ = new DesktopLiveView(desktop, this);
    live_view_->show();
    live_view_->raise();
}

// ViewPort

void WeixinView::show_window() { show(); }
void WeixinView::set_current_tab(int index) { tab_widget->setCurrentIndex(index); }
void WeixinView::set_start_automation_enabled(bool enabled) {
    monitoring_tab->start_automation_button->setEnabled(enabled);
}
void WeixinView::set_start_operations_enabled(bool enabled) {
    operations_tab->start_operations_button->setEnabled(enabled);
}
void WeixinView::set_stop_enabled(bool enabled) { terminal_tab->stop_button->setEnabled(enabled); }
void WeixinView::show_information(const QString& title, const QString& text) { information_box(title, text); }
bool WeixinView::ask(const QString& title, const QString& text) { return question_box(title, text); }
void WeixinView::show_action(const QString& text) { run_status_bar->show_action(text); }
void WeixinView::show_warning(const QString& title, const QString& text) {
    operator_notice->show_notice(operator_text::Notice::Failure, title + QStringLiteral("：") + text);
    warning_box(title, text);
}
std::vector<std::int64_t> WeixinView::ticked_task_ids() const { return mass_message_tab->ticked_task_ids(); }
void WeixinView::set_jump_page(int page) { mass_message_tab->go_to_page_input->setText(QString::number(page)); }
void WeixinView::set_mass_message_stop_enabled(bool enabled) {
    mass_message_tab->stop_mass_message_button->setEnabled(enabled);
}
settings::SettingsForm& WeixinView::settings_form() { return *settings_; }
controller::FleetFields WeixinView::fleet_fields() const {
    return {general_tab->fleet_database_edit->text().trimmed(), general_tab->fleet_password_edit->text(),
            general_tab->fleet_pc_name_edit->text().trimmed(), general_tab->fleet_claim_timeout_spinbox->value()};
}
void WeixinView::set_fleet_fields(const controller::FleetFields& fields) {
    general_tab->fleet_database_edit->setText(fields.database);
    general_tab->fleet_password_edit->setText(fields.password);
    general_tab->fleet_pc_name_edit->setText(fields.pc_name);
    general_tab->fleet_claim_timeout_spinbox->setValue(fields.claim_timeout);
}
int WeixinView::instance_count() const { return general_tab->instance_count_spinbox->value(); }

// Message log

void WeixinView::update_terminal_output(const QString& message) {
    // The file and the console keep the line as written; the window shows it in the
    // operator's words.
    const std::string raw = message.toStdString();
    const std::string line = message_log_line(clock_.local_now(), raw);
    const std::string shown = operator_text::for_operator(raw);
    if (log_file_) log_file_->write_record(line);
    terminal_tab->append_line(QString::fromStdString(line.substr(0, line.size() - raw.size())),
                              QString::fromStdString(shown));
    operator_notice->show_notice(operator_text::notice_of(raw), QString::fromStdString(shown));
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    terminal_tab->terminal_output->moveCursor(QTextCursor::End);
}

// WeChat instances

void WeixinView::launch_multiple_wechat() {
    // The clients are ended and started on a desktop job; the button waits meanwhile, and
    // rests for a moment after each use: clicks made while the clients start would restart
    // them again.
    QPushButton* button = general_tab->multi_open_button;
    controller::WeixinController::LaunchEvents events;
    events.waiting = [this] { run_status_bar->show_action(QStringLiteral("多开：等待其他任务让出微信窗口…")); };
    events.done = [this, button](bool ran, const instances::LaunchOutcome& outcome) {
        general_tab->multi_open_sign->end();
        if (!ran) {
            run_status_bar->show_action(QStringLiteral("多开：已取消"));
            button->setEnabled(true);
            return;
        }
        run_status_bar->show_action(outcome.launched ? QStringLiteral("多开：已结束 %1 个微信，已启动 %2 个")
                                                           .arg(outcome.ended)
                                                           .arg(outcome.started)
                                                     : QStringLiteral("多开：未设置微信安装目录"));
        if (outcome.launched) {
            QTimer::singleShot(kMultiOpenRestMs, button, [button] { button->setEnabled(true); });
            // The rows named the clients that were just ended.
            refresh_instances(false);
        } else {
            button->setEnabled(true);
        }
    };
    if (!controller_.launch_multiple_wechat(std::move(events))) return;
    button->setEnabled(false);
    general_tab->multi_open_sign->begin(QStringLiteral("多开中…"));
    run_status_bar->show_action(QStringLiteral("多开：正在结束并重新启动微信…"));
}

void WeixinView::refresh_instances(bool announce) {
    // The clients are read on the controller's refresh job; this thread only shows the
    // progress and then the rows. A second click while one runs is not queued behind it.
    if (refreshing_) return;
    refreshing_ = true;
    general_tab->refresh_button->setEnabled(false);
    instance_table_->clear();
    controller::WeixinController::RefreshEvents events;
    if (announce) {
        events.waiting = [this] {
            run_status_bar->show_action(QStringLiteral("刷新微信列表：等待其他任务让出微信窗口…"));
        };
        events.reading = [this] {
            run_status_bar->show_action(QStringLiteral("刷新微信列表：正在读取…"));
            busy_ = std::make_unique<WaitCursor>();
        };
    }
    events.done = [this, announce](const instances::InstanceListing& listing) { show_instances(listing, announce); };
    if (controller_.refresh_wechat_instances(std::move(events))) {
        // Until the job holds the desktop it waits for whichever runner has it.
        if (announce) run_status_bar->show_action(QStringLiteral("刷新微信列表：等待其他任务让出微信窗口…"));
    } else {
        refreshing_ = false;
        general_tab->refresh_button->setEnabled(true);
    }
}

void WeixinView::show_instances(const instances::InstanceListing& listing, bool announce) {
    busy_.reset();
    refreshing_ = false;
    general_tab->refresh_button->setEnabled(true);
    // A failure that ended the listing is the operator's to read, in their words; the log file
    // keeps its technical text.
    const std::string failure = listing.failure.empty() ? std::string() : "❌ 刷新微信列表中断：" + listing.failure;
    if (!failure.empty()) update_terminal_output(QString::fromStdString(failure));
    if (announce) {
        QString text = listing.complete ? QStringLiteral("刷新微信列表：发现 %1 个微信窗口").arg(listing.rows.size())
                                        : QStringLiteral("刷新微信列表：读取中断，已列出 %1 个").arg(listing.rows.size());
        if (!failure.empty())
            text += QStringLiteral("（%1）").arg(QString::fromStdString(operator_text::for_operator(listing.failure)));
        run_status_bar->show_action(text);
    }
    for (const instances::InstanceRow& r : listing.rows) {
        const int row = instance_table_->add_row(r.pid, QString::fromStdString(r.info.nickname),
                                                 QString::fromStdString(r.info.account),
                                                 QString::fromStdString(r.head_image));
        auto* box = qobject_cast<QCheckBox*>(general_tab->table->cellWidget(row, 0));
        connect(box, &QCheckBox::toggled, this, [this] {
            update_export_options_state();
            update_start_button_state();
            publish_selection();
        });
    }
    // A refresh that failed midway keeps its rows but neither switches the start button nor
    // reports success.
    if (listing.complete) update_start_button_state();
    QList<std::tuple<QString, QString, long>> clients;
    for (const instances::InstanceRow& r : listing.rows)
        clients.append({QString::fromStdString(r.info.nickname), QString::fromStdString(r.info.account), r.pid});
    mass_message_tab->set_send_accounts(clients, instance_table_->get_selected_account_name());
    publish_selection();
    if (listing.complete && announce)
        show_information(QStringLiteral("提示"),
                         QStringLiteral("刷新微信进程列表成功，共发现 %1 个微信窗口。").arg(listing.rows.size()));
}

void WeixinView::update_export_options_state() {
    const bool one = instance_table_->ticked_count() == 1;
    for (QCheckBox* box : {operations_tab->export_contact_tags_checkbox, operations_tab->export_contact_list_checkbox}) {
        if (!one) box->setChecked(false);
        box->setEnabled(one);
    }
}

void WeixinView::update_start_button_state() {
    operations_tab->start_operations_button->setEnabled(instance_table_->ticked_count() > 0);
}

void WeixinView::publish_selection() {
    LiveSettings& live = controller_.settings();
    if (const std::optional<long> pid = instance_table_->get_selected_pid())
        live.set_int(settings::kSelectedPidKey, *pid);
    else
        live.clear(settings::kSelectedPidKey);
    live.set_text(settings::kSelectedAccountKey, instance_table_->get_selected_account_name().toStdString());
    if (mass_message_tab != nullptr) mass_message_tab->preselect_send_account(instance_table_->get_selected_account_name());
}

// Menus

void WeixinView::open_config_directory() {
    update_terminal_output(QStringLiteral("打开配置文件目录"));
    QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::current().filePath(QStringLiteral("config"))));
}

void WeixinView::open_config_file() {
    update_terminal_output(QStringLiteral("打开配置文件"));
    open_text_file(controller_.config_path());
}

void WeixinView::clear_chromedriver() {
    update_terminal_output(QStringLiteral("清理缓存"));
    controller_.desktop().kill_processes("chromedriver.exe");
    show_information(QStringLiteral("完成"), QStringLiteral("浏览器驻留内存已清理"));
}

QString WeixinView::log_directory() const { return QDir::current().filePath(QStringLiteral("log")); }

void WeixinView::open_log_directory() {
    update_terminal_output(QStringLiteral("打开日志目录"));
    QDesktopServices::openUrl(QUrl::fromLocalFile(log_directory()));
}

void WeixinView::open_latest_log() {
    const QString dir = log_directory();
    // Nothing to open is said under the tabs too: the operator asked for the file.
    const auto refuse = [this](const char* text) {
        console_line(text);
        operator_notice->show_notice(operator_text::Notice::Failure, QString::fromUtf8(text));
    };
    if (!QFileInfo(dir).isDir()) {
        refuse("日志目录log不存在。");
        return;
    }
    const QStringList entries = log_entries(dir);
    if (entries.isEmpty()) {
        refuse("没有找到日志log文件。");
        return;
    }
    open_text_file(QDir(dir).filePath(newest_log(dir, entries)));
}

void WeixinView::clean_log_directory() {
    update_terminal_output(QStringLiteral("清空日志"));
    const QString dir = log_directory();
    const CleanLogsResult r = clean_logs(dir);
    if (!r.ok) {
        update_terminal_output(QStringLiteral("清空目录时发生错误：%1").arg(r.error));
    } else if (r.nothing_to_delete) {
        show_information(QStringLiteral("提示"), QStringLiteral("没有日志文件可清除。"));
    } else {
        show_information(QStringLiteral("成功"), QStringLiteral("成功清空目录：%1\n已删除 %2 条日志，保留最新一条。")
                                                   .arg(QDir(dir).absolutePath())
                                                   .arg(r.deleted));
    }
}

void WeixinView::set_current_time() {
    const platform::LocalTime now = clock_.local_now();
    mass_message_tab->start_time_edit->setText(QTime(now.hour, now.minute).toString(QStringLiteral("HH:mm")));
}

void WeixinView::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Where the tabs at their width do not fit (the window beside the client while monitoring),
    // they take the narrow width of the style sheet, so that every tab stays in sight.
    QTabBar* bar = tab_widget->tabBar();
    const bool narrow = width() < kWidth;
    if (bar->property("narrow").toBool() != narrow) {
        bar->setProperty("narrow", narrow);
        bar->style()->unpolish(bar);
        bar->style()->polish(bar);
        // The bar measures its tabs again.
        QEvent changed(QEvent::StyleChange);
        QApplication::sendEvent(bar, &changed);
    }
}

void WeixinView::closeEvent(QCloseEvent* event) {
    const QStringList runs = controller_.active_runs();
    if (!runs.isEmpty() &&
        !ask(QStringLiteral("关闭 Korvane"), QStringLiteral("正在运行：%1。\n关闭窗口将停止这些任务。确定关闭吗？")
                                                 .arg(runs.join(QStringLiteral("、"))))) {
        event->ignore();
        return;
    }
    controller_.handle_close();
    event->accept();
}

}  // namespace korvane::view
