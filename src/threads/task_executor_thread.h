#pragma once
// The thread of one mass-message run. Its reports reach the GUI thread as queued signals; it
// never touches widgets or the controller's queue. Made afresh for every run.

#include <QString>
#include <QThread>
#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/ui_element.h"
#include "threads/run_status_meta.h"
#include "utils/core/live_settings.h"
#include "utils/massmsg/task_executor.h"

namespace korvane::threads {

struct ExecutorServices {
    platform::Desktop* desktop = nullptr;
    LiveSettings* settings = nullptr;
    massmsg::ChatBridge chat;
    std::string task_file;
    journal::Journal* journal = nullptr;  // none: nothing recorded, no exactly-once
};

class TaskExecutorThread : public QThread {
    Q_OBJECT
public:
    TaskExecutorThread(std::vector<std::int64_t> task_ids, ExecutorServices services, QObject* parent = nullptr);
    ~TaskExecutorThread() override;

    // Clears the keep-running flag; the run ends at its next look at it.
    void stop() { stop_flag_.store(true); }
    const std::vector<std::int64_t>& task_ids() const { return task_ids_; }

signals:
    void log_signal(const QString& line);
    void update_status_signal(qint64 task_id, const QString& status);
    void update_progress_signal(qint64 task_id, const QString& progress);
    // What the run does now, for the status bar.
    void status_signal(const korvane::flow::RunStatus& status);

protected:
    void run() override;

private:
    std::vector<std::int64_t> task_ids_;
    ExecutorServices services_;
    std::atomic<bool> stop_flag_{false};
};

}  // namespace korvane::threads
