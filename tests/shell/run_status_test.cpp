// The status bar follows what the runners report: texts, the progress bar where a total is
// known, a count where it is not, and "正在停止…" until a stopped worker has really ended.

#include <QProgressBar>

#include "shell_fixture.h"
#include "view/monitoring_tab.h"
#include "view/run_status_bar.h"
#include "view/terminal_tab.h"

namespace korvane::testing {
namespace {

using flow::Activity;
using flow::RunStatus;

TEST(RunStatusBar, ShowsEachActivitysStateProgressAndNextPass) {
    view::RunStatusBar bar;
    struct Case {
        RunStatus status;
        QString text;
        int bar_value;  // -1: no bar shown
    };
    RunStatus serving{Activity::Monitoring, RunStatus::State::Running, "窗口 2/3 · 快速任务", 1, 3};
    RunStatus waiting{Activity::Monitoring, RunStatus::State::Running, "等待下一轮"};
    waiting.next_in_seconds = 3;
    RunStatus exported{Activity::Operations, RunStatus::State::Running, "导出联系人", 120};
    RunStatus sending{Activity::MassMessaging, RunStatus::State::Running, "任务 T1 · 张三", 4, 10};
    const Case cases[] = {
        {serving, "监控：运行中 · 窗口 2/3 · 快速任务", 1},
        {waiting, "监控：运行中 · 等待下一轮（3 秒后）", -1},
        {exported, "运营：运行中 · 导出联系人 · 已完成 120", -1},
        {sending, "群发：运行中 · 任务 T1 · 张三", 4},
        {{Activity::MassMessaging, RunStatus::State::Stopping, "x", 5, 10}, "群发：正在停止…", -1},
    };
    for (const Case& c : cases) {
        bar.show_status(c.status);
        EXPECT_EQ(bar.text_of(c.status.activity), c.text);
        const QProgressBar& progress = bar.progress_of(c.status.activity);
        EXPECT_EQ(!progress.isHidden(), c.bar_value >= 0) << c.text.toStdString();
        if (c.bar_value >= 0) {
            EXPECT_EQ(progress.value(), c.bar_value);
            EXPECT_EQ(progress.maximum(), c.status.total);
        }
    }
    // Other activities keep their own text.
    EXPECT_EQ(bar.text_of(Activity::Monitoring), "监控：运行中 · 等待下一轮（3 秒后）");
}

TEST_F(ShellTest, StatusBarFollowsAMonitoringRunUntilItHasReallyStopped) {
    start_app();
    EXPECT_EQ(view->run_status_bar->text_of(Activity::Monitoring), "监控：空闲");
    std::vector<QString> seen;
    QObject::connect(controller.get(), &controller::WeixinController::run_status_signal, view,
                     [&](const RunStatus& s) {
                         if (s.activity == Activity::Monitoring)
                             seen.push_back(view->run_status_bar->text_of(Activity::Monitoring));
                     });
    view->monitoring_tab->timer_task_fast_edit->setValue(1);
    view->monitoring_tab->timer_task_slow_edit->setValue(2);
    view->monitoring_tab->start_automation_button->click();
    const auto saw = [&](const QString& text) { return std::find(seen.begin(), seen.end(), text) != seen.end(); };
    ASSERT_TRUE(wait_until([&] { return saw("监控：运行中 · 窗口 2/2 · 慢速任务"); }));
    EXPECT_TRUE(saw("监控：运行中 · 启动中"));
    EXPECT_TRUE(saw("监控：运行中 · 窗口 1/2 · 快速任务"));
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const QString& t) { return t.contains("秒后"); }));
    view->terminal_tab->stop_button->click();
    ASSERT_TRUE(wait_until([&] { return saw("监控：空闲 · 已停止"); }));
    const auto stopping = std::find(seen.begin(), seen.end(), "监控：正在停止…");
    const auto idle = std::find(seen.begin(), seen.end(), "监控：空闲 · 已停止");
    ASSERT_NE(stopping, seen.end());
    EXPECT_LT(stopping, idle);
}

}  // namespace
}  // namespace korvane::testing
