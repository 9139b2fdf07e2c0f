// The desktop runner: jobs of a lane in order, one copy per key, reports in the order they
// were sent, a stop that ends a job's wait and drops what was queued; and the whole program
// whose GUI thread keeps answering while every kind of job waits for the desktop.

#include <algorithm>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "controller/desktop_runner.h"
#include "platform/memory/memory_desktop.h"
#include "shell_fixture.h"
#include "utils/massmsg/mass_messaging.h"
#include "view/monitoring_tab.h"
#include "view/operations_tab.h"

namespace korvane::testing {
namespace {

using controller::DesktopRunner;
using controller::Job;
using controller::JobScope;
using controller::Lane;

// Runs the GUI thread's events until the condition holds (10 s at most).
bool pump_until(const std::function<bool()>& condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 10000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

class DesktopRunnerTest : public ::testing::Test {
protected:
    platform::VirtualClock clock;
    platform::memory::MemoryDesktop desktop{clock};
    std::vector<std::string> events;  // GUI thread only

    Job job(Lane lane, const std::string& key, std::function<void(JobScope&)> work) {
        Job j;
        j.lane = lane;
        j.key = key;
        j.work = std::move(work);
        j.finished = [this, key](bool ran) { events.push_back(key + (ran ? " finished" : " dropped")); };
        return j;
    }
};

TEST_F(DesktopRunnerTest, JobsOfALaneRunInOrderAndAKeyIsNeverQueuedTwice) {
    DesktopRunner runner(desktop);
    std::atomic<bool> go{false};
    ASSERT_TRUE(runner.submit(job(Lane::Actions, "a", [&](JobScope& scope) {
        while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        scope.post([this] { events.push_back("a says 1"); });
        scope.post([this] { events.push_back("a says 2"); });
    })));
    ASSERT_TRUE(runner.submit(job(Lane::Actions, "b", [&](JobScope& scope) {
        scope.post([this] { events.push_back("b says"); });
    })));
    EXPECT_FALSE(runner.submit(job(Lane::Actions, "a", [](JobScope&) {}))) << "a second copy of a running job";
    EXPECT_FALSE(runner.submit(job(Lane::Monitoring, "b", [](JobScope&) {}))) << "a second copy of a queued job";
    EXPECT_TRUE(runner.is_running(Lane::Actions));
    EXPECT_FALSE(runner.is_running(Lane::Monitoring));
    go = true;
    ASSERT_TRUE(pump_until([&] { return events.size() == 5; }));
    EXPECT_EQ(events, (std::vector<std::string>{"a says 1", "a says 2", "a finished", "b says", "b finished"}));
    EXPECT_FALSE(runner.is_running(Lane::Actions));
    EXPECT_TRUE(runner.submit(job(Lane::Actions, "a", [](JobScope&) {}))) << "a key is free again once its job ended";
    ASSERT_TRUE(pump_until([&] { return events.size() == 6; }));
}

TEST_F(DesktopRunnerTest, AStopEndsTheRunningJobsWaitAndDropsItsQueuedJobs) {
    DesktopRunner runner(desktop);
    std::atomic<int> answer{-1};
    std::atomic<bool> waiting{false};
    // The job asks the GUI thread for something; this test does not run the GUI's events, so
    // only the stop can end the wait.
    ASSERT_TRUE(runner.submit(job(Lane::Monitoring, "asks", [&](JobScope& scope) {
        waiting = true;
        answer = scope.call_and_wait([this] { events.push_back("asked"); }) ? 1 : 0;
        answer = answer + (scope.stop_requested() ? 10 : 0);
    })));
    ASSERT_TRUE(runner.submit(job(Lane::Monitoring, "queued", [this](JobScope& scope) {
        scope.post([this] { events.push_back("queued ran"); });
    })));
    while (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    runner.stop(Lane::Monitoring);
    while (answer == -1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(answer, 10) << "the wait ended by the stop, the job saw its flag";
    // The late call still runs and the job's end comes last. Whether the call or the queued
    // job's drop is reported first depends on whether the stop came before the job had handed
    // its call over, which this test cannot see.
    ASSERT_TRUE(pump_until([&] { return !runner.is_running(Lane::Monitoring) && events.size() == 3; }));
    EXPECT_EQ(events.back(), "asks finished");
    std::vector<std::string> earlier(events.begin(), events.end() - 1);
    std::sort(earlier.begin(), earlier.end());
    EXPECT_EQ(earlier, (std::vector<std::string>{"asked", "queued dropped"}));
}

TEST_F(DesktopRunnerTest, AWholeJobUnitWaitsForTheLeaseOffTheGuiThreadAndCanBeStoppedThere) {
    DesktopRunner runner(desktop);
    LeaseHolder other;
    Job j = job(Lane::Actions, "unit", [this](JobScope& scope) { scope.post([this] { events.push_back("worked"); }); });
    j.one_unit = true;
    j.waiting = [this] { events.push_back("waiting"); };
    ASSERT_TRUE(runner.submit(std::move(j)));
    ASSERT_TRUE(pump_until([&] { return !events.empty(); }));
    EXPECT_EQ(events, std::vector<std::string>{"waiting"});
    runner.stop(Lane::Actions);
    ASSERT_TRUE(pump_until([&] { return events.size() == 2; }));
    EXPECT_EQ(events.back(), "unit dropped") << "a job stopped before it held the desktop did not run";
    EXPECT_FALSE(other.expired());
}

TEST_F(DesktopRunnerTest, ShutdownStopsEveryLaneAndJoinsItsThreads) {
    auto runner = std::make_unique<DesktopRunner>(desktop);
    std::atomic<int> started{0};
    std::atomic<int> ended{0};
    for (Lane lane : {Lane::Monitoring, Lane::Operations, Lane::MassMessaging, Lane::Actions})
        ASSERT_TRUE(runner->submit(job(lane, std::to_string(static_cast<int>(lane)), [&](JobScope& scope) {
            ++started;
            while (!scope.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++ended;
        })));
    while (started < 4) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(runner->shutdown(5.0));
    EXPECT_EQ(ended, 4);
    EXPECT_FALSE(runner->submit(job(Lane::Actions, "late", [](JobScope&) {}))) << "nothing is taken after shutdown";
}

// The program's GUI thread never waits for the desktop: with another runner holding the lease,
// every button that starts desktop work returns at once, the window goes on handling its
// events, and each job runs once the lease is free.
TEST_F(ShellTest, TheWindowAnswersWhileEveryKindOfJobWaitsForTheDesktop) {
    start_app();
    view->monitoring_tab->timer_task_fast_edit->setValue(600);
    view->monitoring_tab->timer_task_slow_edit->setValue(36000);
    massmsg::MassMessaging& queue = controller->mass_messaging().model();
    queue.add_mass_message_task({{"张三", "", "wxid_zs", "", "", "", "", ""}}, {{"文本", "周末特惠"}}, "", 10, 0);
    const std::int64_t task = queue.tasks().back()["ID"].get<std::int64_t>();
    const auto boxes_before = boxes.size();
    {
        LeaseHolder other;
        view->general_tab->refresh_button->click();
        QAction* check = nullptr;
        for (QAction* menu : view->menuBar()->actions())
            for (QAction* a : menu->menu() ? menu->menu()->actions() : QList<QAction*>{})
                if (a->text() == "检查微信界面") check = a;
        ASSERT_TRUE(check);
        check->trigger();
        view->monitoring_tab->start_automation_button->click();
        view->operations_tab->start_operations_button->setEnabled(true);
        view->operations_tab->start_operations_button->click();
        ASSERT_TRUE(controller->mass_messaging().execute({task}));
        // A second click of each starts no second copy.
        EXPECT_FALSE(controller->refresh_wechat_instances({}));
        EXPECT_FALSE(controller->check_weixin_surface());
        EXPECT_FALSE(controller->mass_messaging().execute({task}));

        bool answered = false;
        QTimer::singleShot(0, [&] { answered = true; });
        ASSERT_TRUE(wait_until([&] { return answered; }));
        EXPECT_TRUE(controller->is_running(flow::Activity::Monitoring));
        EXPECT_TRUE(controller->is_running(flow::Activity::Operations));
        EXPECT_TRUE(controller->is_running(flow::Activity::MassMessaging));
        EXPECT_FALSE(has_line("开始监控微信...")) << "monitoring ran while another runner held the desktop";
        // Only the refusal of the second 执行 has shown a box yet.
        EXPECT_EQ(boxes.mid(boxes_before), QStringList{"任务执行中|已有群发任务正在执行，请先停止或等待其完成。"});
        EXPECT_FALSE(other.expired()) << "the GUI thread waited for the lease";
    }
    ASSERT_TRUE(wait_until([&] { return has_line("微信运营任务操作完成...") && has_line("任务已停止..."); }));
    ASSERT_TRUE(wait_until([&] { return !controller->mass_messaging().is_running(); }));
    // The run's last line, whichever it is, has come through the mailbox.
    ASSERT_TRUE(wait_until([&] {
        for (const auto& l : lines())
            if (l == "✅ 所有任务执行完成" || l.rfind("⚠️ 群发任务执行结束：", 0) == 0) return true;
        return false;
    }));
    ASSERT_TRUE(wait_until([&] { return boxes.size() >= boxes_before + 3; }));
    EXPECT_TRUE(boxes.contains("提示|刷新微信进程列表成功，共发现 2 个微信窗口。"));
    EXPECT_TRUE(boxes.contains("检查微信界面|各功能要找的界面元素都在。"));
    EXPECT_FALSE(controller->is_running(flow::Activity::Monitoring)) << "the completed operations run stopped it";
    // Whichever client is in front gets the message, once at most; the run's last line says
    // whether the task reached 张三.
    std::size_t sent = 0;
    for (auto* c : demo->running_clients())
        if (const auto* chat = c->chat("张三"))
            for (const auto& m : chat->sent()) sent += m.text == "周末特惠";
    EXPECT_LE(sent, 1u);
    EXPECT_TRUE(has_line(sent == 1 ? "✅ 所有任务执行完成"
                                   : "⚠️ 群发任务执行结束：任务 " + std::to_string(task) + " 未送达任何联系人"));
}

}  // namespace
}  // namespace korvane::testing
