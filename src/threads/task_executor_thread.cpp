#include "threads/task_executor_thread.h"

#include <exception>

namespace korvane::threads {

TaskExecutorThread::TaskExecutorThread(std::vector<std::int64_t> task_ids, ExecutorServices services, QObject* parent)
    : QThread(parent), task_ids_(std::move(task_ids)), services_(std::move(services)) {}

TaskExecutorThread::~TaskExecutorThread() {
    stop();
    wait();
}

void TaskExecutorThread::run() {
    flow::FlowContext context(*services_.desktop, *services_.settings, stop_flag_,
                              [this](const std::string& line) { emit log_signal(QString::fromStdString(line)); });
    context.status_sink = [this](const flow::RunStatus& status) { emit status_signal(status); };
    context.journal = services_.journal;
    context.run_id = journal::run_id("群发", services_.desktop->clock().local_now());
    massmsg::ExecutorReports reports;
    reports.status = [this](std::int64_t id, const std::string& status) {
        emit update_status_signal(id, QString::fromStdString(status));
    };
    reports.progress = [this](std::int64_t id, const std::string& progress) {
        emit update_progress_signal(id, QString::fromStdString(progress));
    };
    massmsg::TaskExecutor executor(context, services_.chat, std::move(reports), services_.task_file);
    try {
        executor.run(task_ids_);
    } catch (const std::exception& e) {
        emit log_signal(QStringLiteral("Error: %1").arg(QString::fromStdString(e.what())));
    }
}

}  // namespace korvane::threads
