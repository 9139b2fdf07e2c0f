#include "view/weixin_view.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QTime>
#include <QUrl>
#include <cstdio>
#include <exception>

#include "controller/settings_schema.h"
#include "controller/wechat_instances.h"
#include "controller/weixin_controller.h"
#include "platform/memory/memory_desktop.h"
#include "utils/automation/weixin_surface.h"
#include "utils/core/console.h"
#include "view/desktop_live_view.h"
#include "view/general_tab.h"
#include "view/instance_table.h"
#include "view/log_directory.h"
#include "view/mass_message_tab.h"
#include "view/message_log_file.h"
#include "view/monitoring_tab.h"
#include "view/operations_tab.h"
#include "view/settings_binding.h"
#include "view/style_sheet.h"
#include "view/terminal_tab.h"
#include "view/version.h"

namespace korvane::view {

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 700;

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

    setWindowTitle(window_title());
    setMaximumHeight(kHeight);
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                          : QRect(0, 0, kWidth, kHeight);
    resize(kWidth, kHeight);
    move(screen.x() + (screen.width() - kWidth) / 2, screen.y() + (screen.height() - kHeight) / 2);
    const QString icon = QDir::current().filePath(QStringLiteral("img/korvaneApp.ico"));
    if (QFileInfo::exists(icon)) setWindowIcon(QIcon(icon));

    // The tab is built below; the signals only arrive once it exists.
    connect(&controller_, &controller::WeixinController::pagination_info_signal, this,
            [this](int page, int total, int size) { mass_message_tab->update_pagination_ui(page, total, size); });
    connect(&controller_, &controller::WeixinController::filter_options_signal, this,
            [this](const QMap<QString, QStringList>& options) { mass_message_tab->update_filter_dropdowns(options); });
    connect(&controller_, &controller::WeixinController::filtered_contacts_signal, this,
            [this](const QList<QStringList>& records, const QSet<QString>& selected) {
                mass_message_tab->populate_table(records, selected);
            });
    connect(&controller_, &controller::WeixinController::update_task_list_signal, this,
            [this](const QList<QVariantMap>& tasks) { mass_message_tab->populate_task_list_table(tasks); });

    init_ui();
    setStyleSheet(get_style_sheet());
    create_menubar();
}

WeixinView::~WeixinView() = default;

void WeixinView::init_ui() {
    tab_widget = new QTabWidget;
    tab_widget->setObjectName("tab_widget");
    setCentralWidget(tab_widget);
    setup_tab01();
    setup_tab02();
    setup_tab03();
    setup_tab04();
    setup_tab05();
    bind_settings();
    // The message log is connected now, so the load's lines reach it.
    controller_.load_mass_message_tasks();
}

void WeixinView::setup_tab01() {
    general_tab = new GeneralTab;
    tab_widget->addTab(general_tab, QStringLiteral("通用配置"));
    instance_table_ = std::make_unique<InstanceTable>(general_tab->table);
    connect(general_tab->multi_open_button, &QPushButton::clicked, &controller_,
            &controller::WeixinController::launch_multiple_wechat);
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
    connect(operations_tab->start_operations_button, &QPushButton::clicked, &controller_,
            &controller::WeixinController::start_operations);
    connect(operations_tab->save_operations_button, &QPushButton::clicked, &controller_,
            &controller::WeixinController::save_config);
}

void WeixinView::setup_tab04() {
    mass_message_tab = new MassMessageTab;
    // The tab's rows are wider than the window on small fonts; scroll rather than widen it.
    auto* scroll = new QScrollArea;
    scroll->setWidget(mass_message_tab);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    tab_widget->addTab(scroll, QStringLiteral("群发消息"));
    connect(mass_message_tab->now_button, &QPushButton::clicked, this, &WeixinView::set_current_time);
    mass_message_tab->update_pagination_ui(0, 0, controller_.page_size);
}

void WeixinView::setup_tab05() {
    terminal_tab = new TerminalTab;
    tab_widget->addTab(terminal_tab, QStringLiteral("终端窗口"));
    connect(&controller_, &controller::WeixinController::message_signal, this, &WeixinView::update_terminal_output);
    connect(terminal_tab->stop_button, &QPushButton::clicked, &controller_, &controller::WeixinController::stop_tasks);
}

void WeixinView::connect_late_signals() {
    connect(&controller_, &controller::WeixinController::selected_count_signal, mass_message_tab,
            &MassMessageTab::update_selected_count_label);
    connect(&controller_, &controller::WeixinController::update_message_content_table_signal, mass_message_tab,
            &MassMessageTab::populate_message_content_table);
}

void WeixinView::bind_settings() {
    settings_ = std::make_unique<SettingsBinding>(controller_.settings());
    SettingsBinding& s = *settings_;
    const GeneralTab& g = *general_tab;
    s.bind("weixin_directory", g.weixin_directory_edit);
    s.bind("circle_database", g.circle_database_edit);
    s.bind("image_save", g.image_save_edit);
    s.bind("auto_pass_friend", g.auto_pass_friend_edit);
    s.bind("reply_message_file", g.reply_message_edit);
    s.bind("contacts_file_path", g.contacts_file_path_edit);
    s.bind("group_message_content", g.group_message_content_edit);

    const MonitoringTab& m = *monitoring_tab;
    s.bind("timer_task_fast", m.timer_task_fast_edit);
    s.bind("timer_task_slow", m.timer_task_slow_edit);
    s.bind("auto_friend", m.auto_pass_friend_checkbox);
    s.bind("auto_reply", m.auto_reply_checkbox);
    s.bind("strict_matching", m.strict_matching_checkbox);
    s.bind("auto_like", m.auto_like_checkbox);
    s.bind("auto_like_pages", m.auto_like_pages_edit);
    s.bind("auto_like_person", m.auto_like_person_edit);
    s.bind("timed_post", m.timed_post_checkbox);
    s.bind("post_time", m.post_time_edit);
    s.bind("follow_friend", m.follow_friend_checkbox);
    s.bind("follow_friend_edit", m.follow_friend_edit);
    s.bind("allow_to_see", m.allow_to_see_checkbox);
    s.bind("not_allow_to_see", m.not_allow_to_see_checkbox);
    s.bind("tag_privilege", m.tag_privilege_edit);
    s.bind("text_replace", m.text_replace_checkbox);
    s.bind("text_replace_edit", m.text_replace_edit);
    s.bind("sync_group", m.sync_group_checkbox);
    s.bind("sync_group_edit", m.sync_group_edit);
    s.bind("sync_group_keyword", m.sync_group_keyword_edit);
    s.bind("sync_group_list", m.sync_group_list_edit);
    s.bind("sync_pause_count", m.sync_pause_count_spinbox);
    s.bind("sync_pause_min", m.sync_pause_min_spinbox);
    s.bind("sync_pause_max", m.sync_pause_max_spinbox);

    const OperationsTab& o = *operations_tab;
    s.bind("collect_data", o.collect_data_checkbox);
    s.bind("collect_object", o.collect_object_edit);
    s.bind("collect_mount", o.collect_mount_edit);
    s.bind("collect_selected_circle", o.collect_selected_circle_checkbox);
    s.bind("collect_selected_and_forward", o.collect_selected_and_forward_checkbox);
    s.bind("collect_contacts", o.collect_contacts_checkbox);
    s.bind("export_contact_tags", o.export_contact_tags_checkbox);
    s.bind("export_contact_list", o.export_contact_list_checkbox);
    s.bind("collect_contacts_period", o.collect_contacts_period_spinbox);
    s.bind("wordpress", o.wordpress_checkbox);
    s.bind("wordpress_api", o.website_api_edit);
    s.bind("wordpress_username", o.username_edit);
    s.bind(controller::kPasswordKey, o.password_edit);
    s.bind("post_mounts", o.post_mounts_edit);

    const MassMessageTab& mm = *mass_message_tab;
    s.bind("name_filter", mm.name_filter);
    s.bind("page_size", mm.page_size_input);

    publish_selection();
}

void WeixinView::create_menubar() {
    QMenuBar* bar = menuBar();
    QMenu* file = bar->addMenu(QStringLiteral("文件"));
    file->addAction(QStringLiteral("打开配置文件目录"), this, &WeixinView::open_config_directory);
    file->addAction(QStringLiteral("系统配置"), this, &WeixinView::open_config_file);
    file->addAction(QStringLiteral("清理缓存"), this, &WeixinView::clear_chromedriver);
    file->addAction(QStringLiteral("退出..."), this, &QWidget::close);

    QMenu* log = bar->addMenu(QStringLiteral("日志"));
    log->addAction(QStringLiteral("日志目录"), this, &WeixinView::open_log_directory);
    log->addAction(QStringLiteral("最新一条"), this, &WeixinView::open_latest_log);
    log->addAction(QStringLiteral("清空日志"), this, &WeixinView::clean_log_directory);

    // The simulated clients can be watched as they are driven; a real desktop shows itself.
    if (auto* memory = dynamic_cast<platform::memory::MemoryDesktop*>(&controller_.desktop())) {
        QMenu* view = bar->addMenu(QStringLiteral("查看"));
        view->addAction(QStringLiteral("模拟桌面实时视图"), this, [this, memory] { show_live_view(*memory); });
    }

    QMenu* about = bar->addMenu(QStringLiteral("关于"));
    about->addAction(QStringLiteral("高频教程"), this, [] { QDesktopServices::openUrl(QUrl(kTutorialUrl)); });
    about->addAction(QStringLiteral("常见问题"), this, [] { QDesktopServices::openUrl(QUrl(kFaqUrl)); });
    about->addAction(QStringLiteral("更新日志"), this, [] { QDesktopServices::openUrl(QUrl(kChangelogUrl)); });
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
controller::SettingsForm& WeixinView::settings_form() { return *settings_; }
int WeixinView::instance_count() const { return general_tab->instance_count_spinbox->value(); }

// Message log

void WeixinView::update_terminal_output(const QString& message) {
    const std::string line = message_log_line(clock_.local_now(), message.toStdString());
    if (log_file_) log_file_->write_record(line);
    terminal_tab->terminal_output->append(QString::fromStdString(line));
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    terminal_tab->terminal_output->moveCursor(QTextCursor::End);
}

// WeChat instances

void WeixinView::refresh_wechat_processes() {
    console_line("开始刷新带有 GUI 的微信进程列表...");
    instance_table_->clear();
    try {
        platform::Desktop& desktop = controller_.desktop();
        const std::vector<platform::UiElement> windows = weixin::main_windows(desktop);
        console_line("发现 GUI 微信窗口数: " + std::to_string(windows.size()));
        const std::string image_dir =
            controller::head_image_directory(controller_.settings().get_text("image_save"));
        for (const platform::UiElement& window : windows) {
            window.activate();
            window.focus();
            const long pid = window.ProcessId();
            const controller::AccountInfo info =
                controller::get_wechat_account_info(desktop, window, image_dir, controller_.log_sink());
            const QString text = QStringLiteral("%1 (%2)").arg(QString::fromStdString(info.nickname),
                                                               QString::fromStdString(info.account));
            const QString icon = QDir(QString::fromStdString(image_dir))
                                     .filePath(QString::fromStdString(controller::head_image_file_name(info.account)));
            const int row = instance_table_->add_row(pid, text, icon);
            auto* box = qobject_cast<QCheckBox*>(general_tab->table->cellWidget(row, 0));
            connect(box, &QCheckBox::toggled, this, [this] {
                update_export_options_state();
                update_start_button_state();
                publish_selection();
            });
        }
        update_start_button_state();
        publish_selection();
        show_information(QStringLiteral("提示"),
                         QStringLiteral("刷新微信进程列表成功，共发现 %1 个微信窗口。").arg(windows.size()));
    } catch (const std::exception& e) {
        console_line(std::string("[刷新错误] ") + e.what());
        publish_selection();
    }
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
        live.set_int(controller::kSelectedPidKey, *pid);
    else
        live.clear(controller::kSelectedPidKey);
    live.set_text(controller::kSelectedAccountKey, instance_table_->get_selected_account_name().toStdString());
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
    if (!QFileInfo(dir).isDir()) {
        console_line("日志目录log不存在。");
        return;
    }
    const QStringList entries = log_entries(dir);
    if (entries.isEmpty()) {
        console_line("没有找到日志log文件。");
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

void WeixinView::closeEvent(QCloseEvent* event) {
    controller_.handle_close();
    event->accept();
}

}  // namespace korvane::view
