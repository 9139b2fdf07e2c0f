#pragma once
// The controller: owns the main window, the workers, the settings mirror and the state of
// mass messaging, and relays every text line of the program to the message log. All of
// its operations run on the GUI thread.

#include <QList>
#include <QMap>
#include <QObject>

#include "controller/run_status_meta.h"
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>

#include "controller/view_port.h"
#include "controller/weixin_operation_worker.h"
#include "model/weixin_model.h"
#include "platform/credential_store.h"
#include "platform/ui_element.h"
#include "utils/core/live_settings.h"
#include "utils/massmsg/task_file.h"
#include "utils/monitoring/monitor_loop.h"
#include "utils/instances/wechat_instances.h"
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
    ViewPort* view() { return view_.get(); }
    QString config_path() const;

    monitoring::MonitorTasks monitor_tasks() const { return monitor_tasks_; }
    void set_monitor_tasks(monitoring::MonitorTasks tasks) { monitor_tasks_ = std::move(tasks); }
    const operations::OperationsBody& operations_body() const { return operations_body_; }
    void set_operations_body(operations::OperationsBody body) { operations_body_ = std::move(body); }

    // Fields.
    model::WeixinModel model;
    std::unique_ptr<WeixinAutomationWorker> worker;  // never started; lends its chat actions
    std::unique_ptr<WeixinAutomationWorker> automation_thread;
    std::unique_ptr<WeixinOperationWorker> operations_thread;
    QList<QStringList> all_contacts_data;
    QList<QStringList> current_filtered_contacts;
    QSet<QString> selected_contacts_keys;
    int page_size = 50;
    int current_page = 1;
    int total_pages = 1;
    std::vector<massmsg::Task> mass_message_tasks;
    const QString TASK_DATA_FILE = QStringLiteral("config/mass_message_tasks.json");
    std::int64_t next_task_id = 1;

    // Logs one message line (stamped and written by the window).
    void log(const QString& line) { emit message_signal(line); }
    void log(const std::string& line) { emit message_signal(QString::fromStdString(line)); }
    LineSink log_sink() {
        return [this](const std::string& line) { log(line); };
    }

    // Brings the paging state up to date for the filtered contacts and announces it.
    void update_pagination();

    // What a worker's flows use to show a warning box: asks this (the GUI) thread to show it
    // and waits until the operator closed it, or until the worker's stop flag is set.
    std::function<void(const std::string& title, const std::string& text)> warning_box_for(
        const std::atomic<bool>& stop_flag);

    // Publishes one Moments post through the first main window on this (the GUI) thread; a
    // control that does not appear throws.
    void publish_to_wechat(const QString& text, const QString& images, const QString& key);

    // The task queue's file: loaded once while the window is built, saved when it closes.
    void load_mass_message_tasks();
    // False when the file could not be written (the failure is logged).
    bool save_mass_message_tasks();
    // The queue as the task table shows it.
    QList<QVariantMap> task_list() const;

public slots:
    void check_for_updates();
    void start_automation();
    void start_operations();
    void stop_tasks();
    void handle_output(const QString& message);
    void load_config();
    void save_config();
    void launch_multiple_wechat();
    // 刷新微信列表: every running client with its account and head image, in desktop order.
    instances::InstanceListing list_wechat_instances();
    // Reads the running clients (no click, no key) and logs per flow whether the controls
    // it looks for are there.
    void check_weixin_surface();
    // The window's close handler; the window closes after it.
    void handle_close();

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
    // config/config.ini, kept across loads and saves: a file that failed to load is copied
    // aside before the first save replaces it.
    settings::ConfigFile& config_file();

    ControllerServices services_;
    LiveSettings settings_;
    std::unique_ptr<settings::PasswordKeeper> passwords_;
    monitoring::MonitorTasks monitor_tasks_;
    operations::OperationsBody operations_body_;
    std::unique_ptr<ViewPort> view_;
    std::unique_ptr<settings::ConfigFile> config_file_;
    bool stopping_ = false;
};

}  // namespace korvane::controller
