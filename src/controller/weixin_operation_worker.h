#pragma once
// The operations worker: one pass that picks the chat client to work on (the ticked
// instance, or the first main window), runs the ticked operations and, when it completes,
// asks the controller to run stop_tasks.

#include <QString>
#include <QThread>
#include <atomic>
#include <functional>

#include "platform/ui_element.h"
#include "utils/core/console.h"
#include "utils/flow/flow_context.h"

namespace korvane::controller {

class WeixinController;

// An operations body works in the chosen window (the context's served window; empty when the
// ticked PID matched none). It gives false when the run ended early (a stop answered), so no
// normal end follows.
using OperationsBody = std::function<bool(flow::FlowContext&)>;

class WeixinOperationWorker : public QThread {
    Q_OBJECT
public:
    explicit WeixinOperationWorker(WeixinController* controller, QObject* parent = nullptr);
    ~WeixinOperationWorker() override;

    void stop();
    bool stop_requested() const { return stop_flag_.load(); }

    // The main window of that process, or an empty handle; a found one becomes current.
    platform::UiElement set_current_weixin_win(long pid);

signals:
    void output_signal(const QString& line);
    void stop_tasks_requested();

protected:
    void run() override;

private:
    void emit_line(const std::string& line) { emit output_signal(QString::fromStdString(line)); }
    // Step one of the run; false when the run ends there.
    bool choose_window();

    WeixinController* controller_;
    std::atomic<bool> stop_flag_{false};
    platform::UiElement current_window_;
};

}  // namespace korvane::controller
