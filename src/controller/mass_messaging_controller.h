#pragma once
// Mass messaging's Qt adapter: the 群发消息 tab's requests on the contacts book and the task
// queue (utils/massmsg), and the run of ticked tasks as a job of the desktop runner, whose
// reports come back as signals. GUI thread only.

#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controller/desktop_runner.h"
#include "controller/run_status_meta.h"
#include "controller/task_file_writer.h"
#include "controller/view_port.h"
#include "utils/core/live_settings.h"
#include "utils/journal/journal.h"
#include "utils/massmsg/chat_bridge.h"
#include "utils/massmsg/mass_messaging.h"

namespace korvane::fleet {
class FleetStore;
struct FleetRow;
}

namespace korvane::controller {

class FleetQueue;

class MassMessagingController : public QObject {
    Q_OBJECT
public:
    // `view` gives the main window once it exists; `log` writes a message-log line.
    MassMessagingController(DesktopRunner& runner, platform::Desktop& desktop, LiveSettings& settings,
                            std::string task_file, journal::Journal* journal, std::function<ViewPort*()> view,
                            LineSink log, QObject* parent = nullptr);
    // Writes what the queue's file still waits for.
    ~MassMessagingController() override;

    massmsg::MassMessaging& model() { return *model_; }
    LiveSettings& settings() { return settings_; }
    ViewPort* view() { return view_(); }
    void log(const QString& line) { log_(line.toStdString()); }

    QList<QStringList> get_selected_contacts_data() const;
    bool has_selected_contacts() const { return !model_->book().selection().empty(); }
    // The queue's file is written on a thread of its own (tests hold a write through it).
    TaskFileWriter& task_file_writer() { return *writer_; }
    // The queue as the task table shows it.
    QList<QVariantMap> task_list() const;
    // A run is queued or running.
    bool is_running() const;

    // The fleet's shared queue, which the tab shows and works instead of the task file while
    // it names a database; it outlives this controller.
    void set_fleet(FleetQueue* fleet) { fleet_ = fleet; }
    bool fleet_mode() const;
    // The fleet's settings were applied: the tab turns to the queue or back to the file.
    void fleet_changed();
    // How often the tab reads the shared queue again while in fleet mode.
    static constexpr int kFleetRefreshMs = 2000;
    // Runs the tasks in this order as a job of the desktop runner. False (with a box) while a
    // run is queued or running.
    bool execute(const std::vector<std::int64_t>& task_ids);

    // 加载通讯录 reads the workbook on a job of its own; the book is taken on this thread.
    bool loading_contacts() const { return loading_contacts_; }
    // Every read of the shared queue asked for so far has been shown (tests wait for it).
    bool fleet_read_settled() const { return !fleet_reading_ && fleet_shown_ == fleet_asked_; }
    // The shared journal's newest rows (`pc` empty: every PC's), read on the fleet lane and
    // handed to `done` on this thread with the failure's text ("" when read). False when the
    // fleet is off or a read of it is queued already.
    bool read_fleet_journal(const std::string& pc, int limit,
                            std::function<void(std::vector<fleet::FleetRow> rows, const std::string& error)> done);
    // 加入队列, 删除 or 清理 works on the shared queue (one at a time; the tab's buttons wait).
    bool fleet_request_running() const { return fleet_request_; }

public slots:
    // The workbook is read off this thread (contacts_loading_signal before and after); a
    // second load while one reads is refused with a line.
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
    // `account`: the account (wxid) that sends it; empty: the client in front when it runs.
    void add_mass_message_task(const QList<QStringList>& contacts, const QList<QStringList>& messages,
                               const QString& start_time, int send_count, int rest_time,
                               const QString& account = {});
    // 加入队列: a task to the contacts ticked in the book, taken from it without a copy to Qt.
    void add_selected_contacts_task(const QList<QStringList>& messages, const QString& start_time, int send_count,
                                    int rest_time, const QString& account = {});
    // The running clients' accounts and processes, as the last refresh of the list found them.
    void set_account_processes(const massmsg::AccountProcesses& accounts) { accounts_ = accounts; }
    void delete_selected_tasks();
    void delete_completed_tasks();
    // Writes the file at once, after the saves still under way (closing the window). False
    // when it could not be written (the failure is logged).
    bool save_mass_message_tasks();
    void stop_all_mass_message_tasks();
    // Reads the fleet's tasks, holders and progress and the accounts its PCs report, on a job
    // of its own with a connection of its own; what it read is shown on this thread. A request
    // while a read is under way is read again once that one has ended.
    void refresh_fleet();

signals:
    void filter_options_signal(const QMap<QString, QStringList>& options);
    void filtered_contacts_signal(const QList<QStringList>& records, const QSet<QString>& selected);
    void pagination_info_signal(int page, int total_pages, int page_size);
    void selected_count_signal(int count);
    void update_message_content_table_signal(const QList<QStringList>& items);
    void update_task_list_signal(const QList<QVariantMap>& tasks);
    // A run's reports on a task, after the queue took them.
    void task_status_signal(qint64 task_id, const QString& status);
    void task_progress_signal(qint64 task_id, const QString& progress);
    void run_status_signal(const korvane::flow::RunStatus& status);
    // What the queue's file is doing ("加入队列：正在保存任务 3（100000 个联系人）…").
    void task_file_status_signal(const QString& text);
    // Fleet mode on or off, and what the last look at the shared queue found (`failed`: the
    // server did not answer or refused; `text` says so in the operator's words).
    void fleet_mode_signal(bool on);
    void fleet_state_signal(bool failed, const QString& text);
    // The accounts the fleet's live PCs report: the accounts a queued task can be sent from.
    void fleet_accounts_signal(const QStringList& accounts);
    // 加载通讯录 reads a workbook (true) or has shown what it read (false); `text` says so for
    // the status bar.
    void contacts_loading_signal(bool busy, const QString& text);
    // The shared queue is being read (true) or what was read is shown (false).
    void fleet_reading_signal(bool busy);
    // 加入队列, 删除 or 清理 works on the shared queue (true) or has shown its result (false);
    // `text` says so for the status bar.
    void fleet_request_signal(bool busy, const QString& text);

private:
    massmsg::MassMessagingEvents events();
    // Fleet mode's 加入队列, 删除 and 清理 on the shared queue.
    void add_fleet_task(const std::vector<massmsg::ContactRecord>& contacts,
                        const std::vector<massmsg::MessageItem>& messages, const QString& start_time, int send_count,
                        int rest_time, const QString& account);
    void delete_fleet_tasks(const std::vector<std::int64_t>& ids);
    void delete_finished_fleet_tasks();
    // This PC works the shared queue as an agent does, until 停止.
    bool execute_fleet();
    // A read of the shared queue as a job of the runner's fleet lane, and what it read shown.
    void start_fleet_read();
    struct FleetRead;
    void show_fleet_read(const FleetRead& read);
    // A request on the shared queue failed: said in the log, the tab and a box.
    void fleet_failed(const QString& title, const QString& doing, const std::string& why);
    // Runs `work` on the shared queue as a job of the fleet lane, on the reads' connection;
    // `done` gets, on this thread, the failure ("" when it worked). False (said in the log)
    // while another request runs.
    bool start_fleet_request(const char* key, const QString& busy_text,
                             std::function<void(fleet::FleetStore&)> work, std::function<void(const std::string& error)> done);
    // A run's flow context on its job's thread: lines and status reach this thread.
    flow::FlowContext run_context(JobScope& scope);
    // The run's body on its job's thread.
    void run_tasks(JobScope& scope, const std::vector<std::int64_t>& task_ids, const massmsg::AccountProcesses& accounts);

    DesktopRunner& runner_;
    platform::Desktop& desktop_;
    LiveSettings& settings_;
    journal::Journal* journal_;  // none: nothing recorded, no exactly-once
    std::function<ViewPort*()> view_;
    LineSink log_;
    std::unique_ptr<massmsg::MassMessaging> model_;
    massmsg::AccountProcesses accounts_;  // GUI thread; a run takes a copy
    std::unique_ptr<TaskFileWriter> writer_;
    FleetQueue* fleet_ = nullptr;
    QList<QVariantMap> fleet_rows_;  // the shared queue as last read
    QTimer fleet_timer_;
    bool fleet_failing_ = false;  // the last look at the shared queue failed
    bool loading_contacts_ = false;
    // The reads' own connection, used on their lane only.
    std::shared_ptr<FleetQueue> fleet_reader_;
    bool fleet_reading_ = false;
    bool fleet_read_again_ = false;
    bool fleet_request_ = false;  // a request of the tab is queued or running
    std::uint64_t fleet_asked_ = 0;  // reads asked for
    std::uint64_t fleet_shown_ = 0;  // the newest read shown: the count asked when it began
    std::uint64_t fleet_settings_ = 0;  // how often the fleet's settings were applied
};

}  // namespace korvane::controller
