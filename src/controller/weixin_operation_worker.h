#pragma once
// The operations worker: a thread that runs one operations run (utils/operations) and, when
// the run completes, asks the controller to run stop_tasks.

#include <QString>
#include <QThread>
#include <atomic>

#include "controller/run_status_meta.h"
#include "utils/operations/operations_runner.h"

namespace korvane::controller {

class WeixinController;

class WeixinOperationWorker : public QThread {
    Q_OBJECT
public:
    explicit WeixinOperationWorker(WeixinController* controller, QObject* parent = nullptr);
    ~WeixinOperationWorker() override;

    void stop();
    bool stop_requested() const { return stop_flag_.load(); }

signals:
    void output_signal(const QString& line);
    void status_signal(const korvane::flow::RunStatus& status);
    void stop_tasks_requested();

protected:
    void run() override;

private:
    WeixinController* controller_;
    std::atomic<bool> stop_flag_{false};
};

}  // namespace korvane::controller
