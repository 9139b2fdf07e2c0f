#pragma once
// The controller: owns the main window, the workers, the settings mirror and the state of
// mass messaging, and relays every text line of the program to the message log. All of
// its operations run on the GUI thread.

#include <QList>
#include <QMap>
#include <QObject>

#include "threads/run_status_meta.h"
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>

#include "controller/instance_refresh.h"
#include "controller/view_port.h"
#include "controller/weixin_operation_worker.h"
#include "model/weixin_model.h"
#include "platform/credential_store.h"
#include "platform/ui_element.h"
#include "utils/core/live_settings.h"
#include "threads/task_executor_thread.h"
#include "utils/massmsg/mass_messaging.h"
#include "utils/monitoring/monitor_loop.h"
#include "utils/instances/wechat_instances.h"
#include "utils/journal/journal.h"
#include "utils/operations/operations_runner.h"
#include "utils/settings/config_file.h"
#include "utils/settings/password_keeper.h"
#include "utils/updates/update_launcher.h"

namespace korvane::controller {

class WeixinAutomationWorker;
class WeixinController;

struct ControllerServices {
    platform::Desktop* desktop = nullptr;
    platform::CredentialStore* credentials = nullptr;
    // Starts update.exe; the production starter is start_detached_program().
    updates::DetachedStarter start_detached;
    // The folder holding config/, log/ and update.exe.
    QString working_directory;
};

using ViewFactory = std::function<std::unique_ptr<ViewPort>(WeixinController&)>;

// Starts a program as an independent process through QProcess.
std::optional<long> start_detached_program(const std::string& path, std::string& error);

class WeixinController : public QObject {
    Q_OBJECT
public:
    static constexpr int COL_WXID_IN_DATA = 2;
    static constexpr int kTerminalTab = 4;

    // Runs the start-up sequence: fields, the window (built by make_view), show, signal
    // connections, the update launcher, the empty contacts book, the configuration load.
    WeixinController(ControllerServices services, ViewFactory make_view, QObject* parent = nullptr);
    ~WeixinController() override;

    platform::Desktop& desktop() { return *services_.desktop; }
    LiveSettings& settings() { return settings_; }
    // The journal of actions (config/journal.sqlite); one that could not be opened records nothing.
    journal::Journal* journal() { return journal_.get(); }
    ViewPort* view() { return view_.get(); }
    QString config_path() const;

    monitoring::MonitorSteps monitor_tasks() const { return monitor_tasks_; }
    void set_monitor_tasks(monitoring::MonitorSteps tasks) { monitor_tasks_ = std::move(tasks); }
    const operations::OperationsBody& operations_body() const { return operations_body_; }
    void set_operations_body(operations::OperationsBody body) { operations_body_ = std::move(body); }

    // Fields.
    model::WeixinModel model;
    std::unique_ptr<WeixinAutomationWorker> worker;  // never started; lends its chat actions
    std::unique_ptr<WeixinAutomationWorker> automation_thread;
    std::unique_ptr<WeixinOperationWorker> operations_thread;
    // The run of mass-message tasks now or last; empty before the first run.
    std::unique_ptr<threads::TaskExecutorThread> task_execution_thread;

    // Logs one message line (stamped and written by the window).
    void log(const QString& line) { emit message_signal(line); }
    void log(const std::string& line) { emit message_signal(QString::fromStdString(line)); }
    LineSink log_sink() {
        return [this](const std::string& line) { log(line); };
    }

    // What a worker's flows use to show a warning box: asks this (the GUI) thread to show it
    // and waits until the operator closed it, or until the worker's stop flag is set.
    std::function<void(const std::string& title, const std::string& text)> warning_box_for(
        const std::atomic<bool>& stop_flag);

    // Publishes one Moments post through the first main window on this (the GUI) thread; a
    // control that does not appear throws.
    void publish_to_wechat(const QString& text, const QString& images, const QString& key);

    // Mass messaging: the contacts book and the task queue.
    massmsg::MassMessaging& mass_messaging() { return *mass_messaging_; }
    QList<QStringList> get_selected_contacts_data() const;
    // The queue as the task table shows it.
    QList<QVariantMap> task_list() const;
    bool is_mass_message_task_running() const;
    // Makes the run the current one, connects its reports to the queue and starts it.
    void start_task_execution(std::unique_ptr<threads::TaskExecutorThread> run);
    // What a run needs: the desktop, the settings, the task file and the chat bridges below.
    threads::ExecutorServices executor_services();

    // Bridges to the chat actions of the idle worker, on the calling thread. The idle
    // worker's lines go nowhere, so a run's log shows only its own lines.
    std::optional<bool> open_chat(const std::string& name);
    void send_message(const std::string& text);
    void send_attachment(const std::string& path, const std::string& name);
    std::vector<std::string> last_messages(int count);

public slots:
    void check_for_updates();
    void start_automation();
    void start_operations();
    void stop_tasks();
    void handle_output(const QString& message);
    void load_config();
    void save_config();
    // 多开: what it ended and started, for the window to show.
    instances::LaunchOutcome launch_multiple_wechat();
    // 刷新微信列表: reads every running client with its account and head image, in desktop
    // order, on a thread of its own; the events arrive on this (the GUI) thread. False while
    // a refresh still runs.
    bool refresh_wechat_instances(InstanceRefresh::Events events);
    // Reads the running clients (no click, no key) and logs per flow whether the controls
    // it looks for are there.
    void check_weixin_surface();
    // The window's close handler; the window closes after it.
    void handle_close();

    // Mass messaging (the tab's controls).
    void load_contacts_from_excel(const QString& file_path, int page_size_input);
    void filter_contacts(const QString& text_filters, const QMap<QString, QString>& dropdown_filters);
    void go_to_page(const QString& page_num);
    void go_first_page();
    void go_previous_page();
    void go_next_page();
    void go_last_page();
    void set_all_filtered_contacts_selection(bool select_all);
    void toggle_contact_selection(const QString& wxid, bool is_selected);
    void load_group_message_content();
    void load_group_message_template(const QString& file_path);
    void load_mass_message_tasks();
    void add_mass_message_task(const QList<QStringList>& contacts, const QList<QStringList>& messages,
                               const QString& start_time, int send_count, int rest_time);
    void delete_selected_tasks();
    void delete_completed_tasks();
    // False when the file could not be written (the failure is logged).
    bool save_mass_message_tasks();
    void on_update_task_status(qint64 task_id, const QString& status);
    void on_update_task_progress(qint64 task_id, const QString& progress);
    void stop_all_mass_message_tasks();

signals:
    void message_signal(const QString& message);
    void filter_options_signal(const QMap<QString, QStringList>& options);
    void filtered_contacts_signal(const QList<QStringList>& records, const QSet<QString>& selected);
    void pagination_info_signal(int page, int total_pages, int page_size);
    void selected_count_signal(int count);
    void update_message_content_table_signal(const QList<QStringList>& items);
    void update_task_list_signal(const QList<QVariantMap>& tasks);
    // What each activity does now, for the status bar (GUI thread).
    void run_status_signal(const korvane::flow::RunStatus& status);

private:
    void stop_workers_at_exit();
    massmsg::MassMessagingEvents mass_messaging_events();
    // config/config.ini, kept across loads and saves: a file that failed to load is copied
    // aside before the first save replaces it.
    settings::ConfigFile& config_file();

    ControllerServices services_;
    LiveSettings settings_;
    std::unique_ptr<settings::PasswordKeeper> passwords_;
    monitoring::MonitorSteps monitor_tasks_;
    operations::OperationsBody operations_body_;
    std::unique_ptr<massmsg::MassMessaging> mass_messaging_;
    std::unique_ptr<journal::Journal> journal_;
    std::unique_ptr<ViewPort> view_;
    std::unique_ptr<settings::ConfigFile> config_file_;
    std::unique_ptr<InstanceRefresh> instance_refresh_;
    bool stopping_ = false;
};

}  // namespace korvane::controller
