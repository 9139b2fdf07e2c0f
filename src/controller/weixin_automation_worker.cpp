#include "controller/weixin_automation_worker.h"

#include "controller/weixin_controller.h"

namespace korvane::controller {

WeixinAutomationWorker::WeixinAutomationWorker(WeixinController* controller, QObject* parent)
    : QThread(parent),
      controller_(controller),
      loop_(flow::FlowContext(
                controller->desktop(), controller->settings(), stop_flag_,
                [this](const std::string& line) { emit output_signal(QString::fromStdString(line)); },
                [this] { emit stop_tasks_requested(); }),
            controller->monitor_tasks()) {
    loop_.context().status_sink = [this](const flow::RunStatus& status) { emit status_signal(status); };
    loop_.context().warning_box = controller->warning_box_for(stop_flag_);
    loop_.context().journal = controller->journal();
    loop_.context().run_id = journal::run_id("监控", controller->desktop().clock().local_now());
}

WeixinAutomationWorker::~WeixinAutomationWorker() {
    stop();
    wait();
}

void WeixinAutomationWorker::stop() { stop_flag_.store(true); }

void WeixinAutomationWorker::run() { loop_.run(); }

}  // namespace korvane::controller
