#include "controller/weixin_operation_worker.h"

#include "controller/weixin_controller.h"

namespace korvane::controller {

WeixinOperationWorker::WeixinOperationWorker(WeixinController* controller, QObject* parent)
    : QThread(parent), controller_(controller) {}

WeixinOperationWorker::~WeixinOperationWorker() {
    stop();
    wait();
}

void WeixinOperationWorker::stop() { stop_flag_.store(true); }

void WeixinOperationWorker::run() {
    auto scope = controller_->desktop().enter_thread();
    flow::FlowContext context(
        controller_->desktop(), controller_->settings(), stop_flag_,
        [this](const std::string& line) { emit output_signal(QString::fromStdString(line)); },
        [this] { emit stop_tasks_requested(); });
    context.status_sink = [this](const flow::RunStatus& status) { emit status_signal(status); };
    context.warning_box = controller_->warning_box_for(stop_flag_);
    context.journal = controller_->journal();
    context.run_id = journal::run_id("运营", controller_->desktop().clock().local_now());
    if (operations::run_operations_worker(context, controller_->operations_body())) emit stop_tasks_requested();
}

}  // namespace korvane::controller
