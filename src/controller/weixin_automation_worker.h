#pragma once
// The monitoring worker: a thread that runs the monitoring loop and carries its lines to the
// GUI thread on output_signal. A new worker is made for every start and never restarted.

#include <QString>
#include <QThread>
#include <atomic>

#include "threads/run_status_meta.h"
#include "utils/monitoring/monitor_loop.h"

namespace korvane::controller {

class WeixinController;

class WeixinAutomationWorker : public QThread {
    Q_OBJECT
public:
    explicit WeixinAutomationWorker(WeixinController* controller, QObject* parent = nullptr);
    ~WeixinAutomationWorker() override;

    // Sets the stop flag; the loop answers it at its next stop test.
    void stop();
    bool stop_requested() const { return stop_flag_.load(); }

    WeixinController* controller() const { return controller_; }
    // The loop's state: the served window (weixin_win) and the window counter (t).
    flow::FlowContext& context() { return loop_.context(); }
    monitoring::MonitorLoop& loop() { return loop_; }

signals:
    void output_signal(const QString& line);
    void status_signal(const korvane::flow::RunStatus& status);
    // Asks the controller to run stop_tasks on the GUI thread (queued, never waited for).
    void stop_tasks_requested();

protected:
    void run() override;

private:
    WeixinController* controller_;
    std::atomic<bool> stop_flag_{false};
    monitoring::MonitorLoop loop_;
};

}  // namespace korvane::controller
