#include "view/run_status_bar.h"

#include <QLabel>
#include <QLayout>
#include <QProgressBar>

namespace korvane::view {

using flow::Activity;
using flow::RunStatus;

namespace {

QString name_of(Activity activity) {
    switch (activity) {
        case Activity::Monitoring: return QStringLiteral("监控");
        case Activity::Operations: return QStringLiteral("运营");
        case Activity::MassMessaging: return QStringLiteral("群发");
    }
    return {};
}

std::size_t index_of(Activity activity) { return static_cast<std::size_t>(activity); }

}  // namespace

RunStatusBar::RunStatusBar(QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(false);
    for (Activity a : {Activity::Monitoring, Activity::Operations, Activity::MassMessaging}) {
        Segment& s = segments_[index_of(a)];
        s.label = new QLabel(name_of(a) + QStringLiteral("：空闲"), this);
        // A long text (a contact's name, a countdown) is cut, never widening the window.
        s.label->setMinimumWidth(1);
        s.bar = new QProgressBar(this);
        s.bar->setMaximumWidth(90);
        s.bar->setMaximumHeight(14);
        s.bar->setTextVisible(true);
        s.bar->hide();
        addWidget(s.label);
        addWidget(s.bar);
    }
    action_ = new QLabel(this);
    action_->setObjectName("action_label");
    action_->setMinimumWidth(1);
    addPermanentWidget(action_);
}

void RunStatusBar::show_action(const QString& text) {
    action_->setText(text);
    action_->setToolTip(text);
    // Lay the bar out now: the caller holds the GUI thread, so no later pass would.
    if (layout()) layout()->activate();
    action_->repaint();
}

QString RunStatusBar::action_text() const { return action_->text(); }

QString RunStatusBar::describe(const RunStatus& status) {
    QString text = name_of(status.activity) + QStringLiteral("：");
    switch (status.state) {
        case RunStatus::State::Idle: text += QStringLiteral("空闲"); break;
        case RunStatus::State::Stopping: text += QStringLiteral("正在停止…"); return text;
        case RunStatus::State::Running: text += QStringLiteral("运行中"); break;
    }
    if (!status.doing.empty()) text += QStringLiteral(" · ") + QString::fromStdString(status.doing);
    if (status.done >= 0 && status.total < 0) text += QStringLiteral(" · 已完成 %1").arg(status.done);
    if (status.next_in_seconds >= 0)
        text += QStringLiteral("（%1 秒后）").arg(static_cast<long>(status.next_in_seconds + 0.5));
    return text;
}

void RunStatusBar::show_status(const RunStatus& status) {
    Segment& s = segments_[index_of(status.activity)];
    // Reports the worker sent before it saw the stop arrive after "stopping…"; they do not
    // take it back. Only the end of the thread (idle) does.
    if (s.state == RunStatus::State::Stopping && status.state == RunStatus::State::Running) return;
    s.state = status.state;
    s.label->setText(describe(status));
    const bool bar = status.state == RunStatus::State::Running && status.total > 0 && status.done >= 0;
    if (bar) {
        s.bar->setRange(0, static_cast<int>(status.total));
        s.bar->setValue(static_cast<int>(std::min(status.done, status.total)));
        s.bar->setFormat(QStringLiteral("%v/%m"));
    }
    s.bar->setVisible(bar);
}

QString RunStatusBar::text_of(Activity activity) const { return segments_[index_of(activity)].label->text(); }

const QProgressBar& RunStatusBar::progress_of(Activity activity) const { return *segments_[index_of(activity)].bar; }

}  // namespace korvane::view
