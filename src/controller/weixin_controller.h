#pragma once
// The controller: builds the main window, turns its requests into desktop jobs (monitoring,
// operations, 刷新微信列表, the surface check, publishing Moments rows) and their reports into
// signals, loads and saves the configuration, and relays every text line of the program to
// the message log. Its operations run on the GUI thread and never wait for a job.

#include <QObject>
#include <QStringList>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "controller/desktop_runner.h"
#include "controller/fleet_queue.h"
#include "controller/mass_messaging_controller.h"
#include "controller/run_status_meta.h"
#include "controller/view_port.h"
#include "platform/credential_store.h"
#include "platform/ui_element.h"
#include "utils/core/live_settings.h"
#include "utils/instances/wechat_instances.h"
#include "utils/journal/journal.h"
#include "utils/monitoring/monitor_loop.h"
#include "utils/operations/operations_runner.h"
#include "utils/settings/config_file.h"
#include "utils/settings/password_keeper.h"
#include "utils/updates/update_launcher.h"

namespace korvane::controller {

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

// One row of the Moments table to publish.
struct MomentsRow {
    QString text;
    QString images;
    QString key;
};

class WeixinController : public QObject {
    Q_OBJECT
public:
    static constexpr int kTerminalTab = 4;

    // What the window hears of a refresh, on the GUI thread, in this order: waiting (another
    // runner holds the desktop), reading (the clients are read now), done (the rows). Only
    // done is sure to come, and only for a refresh that was not stopped before it read.
    struct RefreshEvents {
        std::function<void()> waiting;
        std::function<void()> reading;
        std::function<void(const instances::InstanceListing&)> done;
    };
    // What the window hears of 多开, on the GUI thread: waiting (another runner holds the
    // desktop), then done with what it ended and started (`ran` false: stopped before it began).
    struct LaunchEvents {
        std::function<void()> waiting;
        std::function<void(bool ran, const instances::LaunchOutcome&)> done;
    };
    // What the window hears of publishing Moments rows, on the GUI thread.
    struct PublishEvents {
        std::function<void()> waiting;                 // another runner holds the desktop
        std::function<void(int published, bool failed)> done;
    };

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
    DesktopRunner& runner() { return *runner_; }
    MassMessagingController& mass_messaging() { return *mass_messaging_; }
    // The fleet's shared queue; off while config/fleet.ini names no database.
    FleetQueue& fleet() { return fleet_; }
    QString fleet_config_path() const;

    // The steps the monitoring run uses; tests put their own in before a start.
    monitoring::MonitorSteps monitor_tasks() const { return monitor_tasks_; }
    void set_monitor_tasks(monitoring::MonitorSteps tasks) { monitor_tasks_ = std::move(tasks); }
    const operations::OperationsBody& operations_body() const { return operations_body_; }
    void set_operations_body(operations::OperationsBody body) { operations_body_ = std::move(body); }

    // A run of that activity is queued or running.
    bool is_running(flow::Activity activity) const;
    // The operator's names of the runs that are queued or running now (closing stops them).
    QStringList active_runs() const;

    // Logs one message line (stamped and written by the window).
    void log(const QString& line) { emit message_signal(line); }
    void log(const std::string& line) { emit message_signal(QString::fromStdString(line)); }
    LineSink log_sink() {
        return [this](const std::string& line) { log(line); };
    }

    // Publishes the rows one after the other through the first main window, each row one
    // unit of the desktop lease; a row that fails ends the job ("❌ 发布朋友圈失败: …"). False
    // (nothing queued) while an earlier publishing job still waits or runs.
    bool publish_to_wechat(std::vector<MomentsRow> rows, PublishEvents events);

public slots:
    void check_for_updates();
    void start_automation();
    void start_operations();
    // Asks the monitoring and operations runs and the Moments table's publishing to stop; the
    // buttons come back and "任务已停止..." is written once all have ended (this thread does
    // not wait for them).
    void stop_tasks();
    void handle_output(const QString& message);
    void load_config();
    void save_config();
    // 多开: ends the running clients and starts the window's count of new ones, as a desktop
    // job (one unit of the lease). False while one waits or runs.
    bool launch_multiple_wechat(LaunchEvents events);
    // 刷新微信列表: reads every running client with its account and head image, in desktop
    // order, as a desktop job. False while a refresh still waits or runs.
    bool refresh_wechat_instances(RefreshEvents events);
    // Reads the running clients (no click, no key) and logs per flow whether the controls
    // it looks for are there. False while a check still waits or runs.
    bool check_weixin_surface();
    // The window's close handler; the window closes after it.
    void handle_close();

signals:
    void message_signal(const QString& message);
    // What each activity does now, for the status bar (GUI thread).
    void run_status_signal(const korvane::flow::RunStatus& status);

private:
    // A run's flow context on its job's thread: lines, status, stop requests and warning
    // boxes reach this thread through the runner.
    flow::FlowContext job_context(JobScope& scope, const char* run_name);
    // Starts the monitoring or the operations run as a job of its lane.
    void start_run(flow::Activity activity, std::function<void(flow::FlowContext&)> body, const char* idle_word);
    // Ends a stop request once neither run is left.
    void finish_stop_when_idle();
    // config/config.ini, kept across loads and saves: a file that failed to load is copied
    // aside before the first save replaces it.
    settings::ConfigFile& config_file();
    // config/fleet.ini and the database password into the form and the fleet.
    void load_fleet_settings();
    // The form's fleet section to config/fleet.ini and the password to the credential store;
    // applied to the fleet. False with `error` when the file could not be written;
    // `password_stored` false when the store did not take the password.
    bool save_fleet_settings(std::string& error, bool& password_stored);

    ControllerServices services_;
    LiveSettings settings_;
    // Declared before the runner: every job that writes to it has ended before it closes.
    std::unique_ptr<journal::Journal> journal_;
    std::unique_ptr<DesktopRunner> runner_;
    std::unique_ptr<settings::PasswordKeeper> passwords_;
    std::unique_ptr<settings::PasswordKeeper> fleet_password_;
    FleetQueue fleet_;
    monitoring::MonitorSteps monitor_tasks_;
    operations::OperationsBody operations_body_;
    std::unique_ptr<MassMessagingController> mass_messaging_;
    std::unique_ptr<ViewPort> view_;
    std::unique_ptr<settings::ConfigFile> config_file_;
    bool stopping_ = false;
    // A run was started and its end has not reached this thread yet.
    bool monitoring_active_ = false;
    bool operations_active_ = false;
    bool publishing_active_ = false;
};

}  // namespace korvane::controller
