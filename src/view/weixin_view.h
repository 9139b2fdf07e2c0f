#pragma once
// The main window: five tabs, the menus, the message log and the WeChat instance table.

#include <QMainWindow>
#include <functional>
#include <memory>

#include "controller/view_port.h"
#include "platform/clock.h"
#include "utils/instances/wechat_instances.h"

class QMenu;
class QTabWidget;

namespace korvane::controller {
class WeixinController;
}

namespace korvane::platform::memory {
class MemoryDesktop;
}

namespace korvane::view {

class DesktopLiveView;
class GeneralTab;
class RunStatusBar;
class OperatorNotice;
class MonitoringTab;
class OperationsTab;
class MassMessageTab;
class TerminalTab;
class JournalTab;
class SettingsBinding;
class MessageLogFile;
class InstanceTable;
class MomentsTable;
struct WaitCursor;

class WeixinView : public QMainWindow, public controller::ViewPort {
    Q_OBJECT
public:
    // log_file may be null (no file for this run).
    WeixinView(controller::WeixinController& controller, MessageLogFile* log_file, platform::Clock& clock);
    ~WeixinView() override;

    // ViewPort
    void show_window() override;
    void connect_late_signals() override;
    void set_current_tab(int index) override;
    void set_start_automation_enabled(bool enabled) override;
    void set_start_operations_enabled(bool enabled) override;
    void set_stop_enabled(bool enabled) override;
    void show_information(const QString& title, const QString& text) override;
    void show_warning(const QString& title, const QString& text) override;
    void show_action(const QString& text) override;
    bool ask(const QString& title, const QString& text) override;
    std::vector<std::int64_t> ticked_task_ids() const override;
    void set_jump_page(int page) override;
    void set_mass_message_stop_enabled(bool enabled) override;
    settings::SettingsForm& settings_form() override;
    controller::FleetFields fleet_fields() const override;
    void set_fleet_fields(const controller::FleetFields& fields) override;
    int instance_count() const override;

    QTabWidget* tab_widget = nullptr;
    GeneralTab* general_tab = nullptr;
    MonitoringTab* monitoring_tab = nullptr;
    OperationsTab* operations_tab = nullptr;
    MomentsTable* moments_table = nullptr;
    MassMessageTab* mass_message_tab = nullptr;
    TerminalTab* terminal_tab = nullptr;
    JournalTab* journal_tab = nullptr;
    RunStatusBar* run_status_bar = nullptr;
    OperatorNotice* operator_notice = nullptr;

    InstanceTable& instance_table() { return *instance_table_; }
    // The live view of the simulated desktop, made on first use (null before).
    DesktopLiveView* live_view() const { return live_view_; }
    void show_live_view(platform::memory::MemoryDesktop& desktop);
    // 查看 → 模拟情况 on the simulated desktop: a locked session, clients not answering, another
    // program taking the clipboard, clients running as administrator.
    void add_desktop_situations(QMenu& menu, platform::memory::MemoryDesktop& desktop);
    // Information boxes go through here; tests replace it to answer them.
    std::function<void(const QString& title, const QString& text)> information_box;
    std::function<void(const QString& title, const QString& text)> warning_box;
    std::function<bool(const QString& title, const QString& text)> question_box;

public slots:
    // Stamps the message with the local time and writes it to the terminal box, the run's
    // log file and standard output.
    void update_terminal_output(const QString& message);

    void refresh_wechat_processes() { refresh_instances(true); }
    // 多开, with its progress and outcome in the status bar; the list is read again after it.
    void launch_multiple_wechat();
    void update_export_options_state();
    void update_start_button_state();

    void open_config_directory();
    void open_config_file();
    void clear_chromedriver();
    void open_log_directory();
    void open_latest_log();
    void clean_log_directory();
    void set_current_time();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void init_ui();
    void setup_tab01();
    void setup_tab02();
    void setup_tab03();
    void setup_tab04();
    void setup_tab05();
    void bind_settings();
    void create_menubar();
    void fit_to_window();
    // After a tick change or a refresh: the selection keys of LiveSettings.
    void publish_selection();
    // The rows of a finished refresh.
    // Reads the clients into the instance table. Announced (the button): progress and outcome
    // in the status bar and a box; else (after 多开) only the rows change.
    void refresh_instances(bool announce);
    void show_instances(const instances::InstanceListing& listing, bool announce);
    QString log_directory() const;

    controller::WeixinController& controller_;
    MessageLogFile* log_file_;
    platform::Clock& clock_;
    std::unique_ptr<SettingsBinding> settings_;
    std::unique_ptr<InstanceTable> instance_table_;
    DesktopLiveView* live_view_ = nullptr;  // owned by this window (Qt parent)
    bool refreshing_ = false;  // a refresh runs; its rows have not come yet
    std::unique_ptr<WaitCursor> busy_;  // while a refresh reads the clients
};

}  // namespace korvane::view
