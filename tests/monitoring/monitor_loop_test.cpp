// The monitoring loop on the virtual clock against simulated clients: cadence, the order
// of the passes, the window counter, the stop answers and the catch-all.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/clock.h"
#include "platform/memory/memory_desktop.h"
#include "sim/client.h"
#include "sim/scenario.h"
#include "utils/core/console.h"
#include "utils/automation/weixin_surface.h"
#include "utils/core/live_settings.h"
#include "utils/monitoring/monitor_loop.h"
#include "utils/monitoring/monitor_steps.h"
#include "utils/settings/setting_keys.h"

namespace korvane::monitoring {
namespace {

using platform::UiElement;

// A virtual clock that counts the loop's 1 s tick sleeps and runs a callback after each.
class TickClock final : public platform::Clock {
public:
    double steady_seconds() const override { return inner.steady_seconds(); }
    platform::LocalTime local_now() const override { return inner.local_now(); }
    void sleep(double seconds) override {
        inner.sleep(seconds);
        if (seconds == MonitorLoop::kTickSleepSeconds) {
            ++ticks;
            if (after_tick) after_tick(ticks);
        }
    }
    platform::VirtualClock inner;
    int ticks = 0;
    std::function<void(int)> after_tick;
};

struct Event {
    int tick;
    std::string kind;  // "fast" or "slow"
    long pid;
    int t;
    bool operator==(const Event& o) const { return tick == o.tick && kind == o.kind && pid == o.pid && t == o.t; }
};

std::ostream& operator<<(std::ostream& os, const Event& e) {
    return os << "{" << e.tick << "," << e.kind << "," << e.pid << ",t=" << e.t << "}";
}

class MonitorLoopTest : public ::testing::Test {
protected:
    TickClock clock;
    platform::memory::MemoryDesktop desktop{clock};
    LiveSettings settings;
    std::atomic<bool> stop{false};
    std::vector<std::string> lines;
    std::vector<Event> events;
    int* last_counter = nullptr;  // the loop's window counter, as the fast body saw it
    ConsoleCapture console;
    std::vector<std::unique_ptr<sim::SimClient>> clients;

    void SetUp() override {
        settings.set_int("timer_task_fast", 3);
        settings.set_int("timer_task_slow", 5);
        settings.set_bool("auto_reply", true);
        settings.set_bool("auto_like", true);
        for (const char* nick : {"甲", "乙"})
            clients.push_back(std::make_unique<sim::SimClient>(desktop, sim::scenario::account(nick, nick), 300, 200));
    }

    int current_tick() const { return clock.ticks + 1; }

    MonitorLoop make_loop() {
        // Monitoring's own steps, with bodies that record instead of acting.
        MonitorSteps steps = standard_steps();
        for (MonitorStep& step : steps.steps) step.body = nullptr;
        steps.at(settings::keys::auto_reply).body = [this](flow::FlowContext& ctx, const UiElement& w, int& window_counter) {
            EXPECT_TRUE(ctx.served_window.same_element(w));
            events.push_back({current_tick(), "fast", w.ProcessId(), window_counter});
            last_counter = &window_counter;
            return StepOutcome::Continue;
        };
        steps.at(settings::keys::auto_like).body = [this](flow::FlowContext& ctx, const UiElement& w, int&) {
            EXPECT_TRUE(ctx.served_window.same_element(w));
            events.push_back({current_tick(), "slow", w.ProcessId(), last_counter ? *last_counter : 0});
            return StepOutcome::Continue;
        };
        return MonitorLoop(flow::FlowContext(desktop, settings, stop, [this](const std::string& l) { lines.push_back(l); }),
                           std::move(steps));
    }

    void stop_after_tick(int n) {
        clock.after_tick = [this, n](int ticks) {
            if (ticks == n) stop = true;
        };
    }

    long pid(int i) const { return clients[i]->pid(); }
};

TEST_F(MonitorLoopTest, FastEveryThirdSlowEveryFifthTickAndFastPassFirstOnTick15) {
    stop_after_tick(15);
    MonitorLoop loop = make_loop();
    loop.run();

    // Raising a window puts it in front, so the order of the windows changes between passes;
    // every pass serves both, the fast pass of a tick before its slow pass.
    std::vector<Event> expected;
    for (int tick = 1; tick <= 15; ++tick) {
        if (tick % 3 == 0) {
            expected.push_back({tick, "fast", 0, 1});
            expected.push_back({tick, "fast", 0, 2});
        }
        if (tick % 5 == 0) {
            // The slow pass leaves the window counter as the fast pass left it.
            const int t = tick % 3 == 0 ? 2 : 0;
            expected.push_back({tick, "slow", 0, t});
            expected.push_back({tick, "slow", 0, t});
        }
    }
    std::vector<Event> seen = events;
    for (Event& e : seen) e.pid = 0;
    EXPECT_EQ(seen, expected);
    for (std::size_t i = 0; i + 1 < events.size(); i += 2) {
        EXPECT_NE(events[i].pid, events[i + 1].pid) << "pass " << i / 2 << " served one window twice";
        EXPECT_TRUE(events[i].pid == pid(0) || events[i].pid == pid(1));
    }
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "开始监控微信...");
    EXPECT_EQ(lines.back(), flow::kStoppedLine);
    EXPECT_EQ(clock.ticks, 15);
}

TEST_F(MonitorLoopTest, PassLinesAndPlacementOfEachWindow) {
    settings.set_int("timer_task_fast", 1);
    settings.set_int("timer_task_slow", 1);
    stop_after_tick(1);
    MonitorLoop loop = make_loop();
    loop.run();
    const std::string p1 = std::to_string(pid(1)), p0 = std::to_string(pid(0));
    const std::vector<std::string> expected{
        "开始监控微信...",
        "***开始执行微信窗口: " + p1 + "快速任务***",
        "已执行快速监控任务，1秒后再次执行。",
        "***开始执行微信窗口: " + p0 + "快速任务***",
        "已执行快速监控任务，1秒后再次执行。",
        "***开始执行微信窗口: " + p1 + "慢速任务***",
        ">> 未勾选自动验证好友，跳过...",
        ">> 未勾选定时发朋友圈，跳过检查...",
        ">>未勾选朋友圈跟圈，跳过检查...",
        "已执行慢速监控任务，1秒后再次执行。",
        "***开始执行微信窗口: " + p0 + "慢速任务***",
        ">> 未勾选自动验证好友，跳过...",
        ">> 未勾选定时发朋友圈，跳过检查...",
        ">>未勾选朋友圈跟圈，跳过检查...",
        "已执行慢速监控任务，1秒后再次执行。",
        flow::kStoppedLine,
    };
    EXPECT_EQ(lines, expected);
    for (const auto& c : clients) {
        EXPECT_EQ(c->main_window()->bounding_rectangle(), (platform::Rect{0, 0, 692, 758}));
        EXPECT_TRUE(desktop.is_topmost(c->main_window()->native_window_handle()));
    }
}

TEST_F(MonitorLoopTest, StopAnswers) {
    struct Case {
        const char* name;
        int stop_after_tick;        // 0: not by tick
        int stop_in_fast_body;      // index of the fast body that sets the flag, -1: none
        bool stop_before_run;
        std::vector<std::string> expected_tail;  // the last lines of the run ("{p0}": client 0's PID)
        long fast_bodies;
        long slow_bodies;
    };
    // Fast and slow passes every tick; {p0} is the window served second in the first pass.
    const std::vector<Case> cases{
        {"during the sleep: answered at the start of the next tick", 1, -1, false,
         {"已执行慢速监控任务，1秒后再次执行。", flow::kStoppedLine}, 2, 2},
        {"during the first window's fast task: answered before the next window is raised", 0, 0, false,
         {"已执行快速监控任务，1秒后再次执行。", flow::kStoppedLine}, 1, 0},
        {"during the last window's fast task: answered between the passes", 0, 1, false,
         {"***开始执行微信窗口: {p0}快速任务***", "已执行快速监控任务，1秒后再次执行。", flow::kStoppedLine}, 2, 0},
        {"before the run: no line at all", 0, -1, true, {}, 0, 0},
    };
    settings.set_int("timer_task_fast", 1);
    settings.set_int("timer_task_slow", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stop = c.stop_before_run;
        lines.clear();
        events.clear();
        clock.ticks = 0;
        clock.after_tick = nullptr;
        if (c.stop_after_tick) stop_after_tick(c.stop_after_tick);
        const long second_pid = weixin::main_windows(desktop).at(1).ProcessId();
        MonitorLoop loop = make_loop();
        StepBody& fast = loop.steps().at(settings::keys::auto_reply).body;
        fast = [&, record = fast](flow::FlowContext& ctx, const UiElement& w, int& window_counter) {
            record(ctx, w, window_counter);
            if (static_cast<int>(events.size()) == c.stop_in_fast_body + 1) stop = true;
            return StepOutcome::Continue;
        };
        loop.run();

        std::vector<std::string> tail;
        for (std::string l : c.expected_tail) {
            const std::string key = "{p0}";
            if (auto at = l.find(key); at != std::string::npos) l.replace(at, key.size(), std::to_string(second_pid));
            tail.push_back(l);
        }
        ASSERT_GE(lines.size(), tail.size());
        EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(tail.size()), lines.end()), tail);
        if (tail.empty()) {
            EXPECT_TRUE(lines.empty());
        }
        const auto count = [&](const char* kind) {
            return std::count_if(events.begin(), events.end(), [&](const Event& e) { return e.kind == kind; });
        };
        EXPECT_EQ(count("fast"), c.fast_bodies);
        EXPECT_EQ(count("slow"), c.slow_bodies);
    }
}

// A stop that the last window's slow task finished its work through (a post left to finish
// its upload) is answered when the pass ends, not after the tick's sleep.
TEST_F(MonitorLoopTest, AStopTheLastSlowTaskFinishedThroughIsAnsweredBeforeTheTick) {
    settings.set_int("timer_task_fast", 1);
    settings.set_int("timer_task_slow", 1);
    MonitorLoop loop = make_loop();
    StepBody& slow = loop.steps().at(settings::keys::auto_like).body;
    slow = [&, record = slow](flow::FlowContext& ctx, const UiElement& w, int& window_counter) {
        record(ctx, w, window_counter);
        if (std::count_if(events.begin(), events.end(), [](const Event& e) { return e.kind == "slow"; }) == 2)
            stop = true;
        return StepOutcome::Continue;
    };
    loop.run();
    EXPECT_EQ(clock.ticks, 0);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
              (std::vector<std::string>{"已执行慢速监控任务，1秒后再次执行。", flow::kStoppedLine}));
}

TEST_F(MonitorLoopTest, AFailingStepStopsWithItsLineAndTheOtherStepsAndWindowsGoOn) {
    settings.set_int("timer_task_fast", 1);
    settings.set_int("timer_task_slow", 1);
    stop_after_tick(2);
    MonitorLoop loop = make_loop();
    loop.steps().at(settings::keys::auto_reply).body = [this](flow::FlowContext&, const UiElement& w, int&) -> StepOutcome {
        events.push_back({current_tick(), "fast", w.ProcessId(), 0});
        if (w.ProcessId() == pid(1)) throw platform::ElementNotFound("List named \"会话\"");
        return StepOutcome::Continue;
    };
    loop.run();
    // Raising a window changes the desktop's order, so each tick's windows are compared as a set.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return std::tie(a.tick, a.kind, a.pid) < std::tie(b.tick, b.kind, b.pid);
    });
    const long low = std::min(pid(0), pid(1)), high = std::max(pid(0), pid(1));
    const std::vector<Event> expected = {{1, "fast", low, 0}, {1, "fast", high, 0}, {1, "slow", low, 0},
                                         {1, "slow", high, 0}, {2, "fast", low, 0}, {2, "fast", high, 0},
                                         {2, "slow", low, 0}, {2, "slow", high, 0}};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Error: List named \"会话\""), 2);
    // The failing window's pass still ends with its line.
    const auto error = std::find(lines.begin(), lines.end(), "Error: List named \"会话\"");
    ASSERT_NE(error, lines.end());
    EXPECT_EQ(*(error + 1), "已执行快速监控任务，1秒后再次执行。");
    EXPECT_EQ(lines.back(), "🔚 微信监控已停止!");
}

TEST_F(MonitorLoopTest, UnreadableIntervalEndsTheLoop) {
    settings.set_text("timer_task_slow", "abc");
    MonitorLoop loop = make_loop();
    loop.run();
    EXPECT_EQ(lines, (std::vector<std::string>{"开始监控微信...", "❌ 时间间隔输入有误，请输入整数！"}));
}

TEST_F(MonitorLoopTest, OnlyWindowsNamedExactlyWeixinAreServedAndAutoReplyOffSkipsTheBody) {
    clients[0]->main_window()->set_name("微信 ");
    settings.set_int("timer_task_fast", 1);
    settings.set_int("timer_task_slow", 100);
    stop_after_tick(2);
    MonitorLoop loop = make_loop();
    clock.after_tick = [this](int ticks) {
        settings.set_bool("auto_reply", false);  // the second tick's bodies are switched off
        if (ticks == 2) stop = true;
    };
    loop.run();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].pid, pid(1));
    // With auto-reply off the window is still raised and its pass lines written.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "已执行快速监控任务，1秒后再次执行。"), 2);
}

TEST_F(MonitorLoopTest, SlowStepThatEndsTheSlowTaskSkipsTheLaterSteps) {
    settings.set_bool("timed_post", true);
    settings.set_bool("follow_friend", true);
    bool follow_ran = false;
    MonitorLoop loop = make_loop();
    loop.steps().at(settings::keys::timed_post).body = [](flow::FlowContext&, const UiElement&, int&) {
        return StepOutcome::EndSlowTask;
    };
    loop.steps().at(settings::keys::follow_friend).body = [&](flow::FlowContext&, const UiElement&, int&) {
        follow_ran = true;
        return StepOutcome::Continue;
    };
    loop.check_for_target_feature_slow(UiElement(desktop, clients[0]->main_window()));
    EXPECT_FALSE(follow_ran);
    EXPECT_EQ(lines, (std::vector<std::string>{">> 未勾选自动验证好友，跳过..."}));
    EXPECT_EQ(events.size(), 1u);  // auto-like ran
}

TEST_F(MonitorLoopTest, AStopInsideASlowStepEndsThePassBeforeTheNextStep) {
    // The step itself carries on (Continue); the stop must still keep every later step and
    // its skip line out.
    settings.set_bool("auto_like", true);
    MonitorLoop loop = make_loop();
    loop.steps().at(settings::keys::auto_like).body = [this](flow::FlowContext&, const UiElement&, int&) {
        stop = true;
        return StepOutcome::Continue;
    };
    loop.check_for_target_feature_slow(UiElement(desktop, clients[0]->main_window()));
    EXPECT_EQ(lines, (std::vector<std::string>{">> 未勾选自动验证好友，跳过..."}));
}

// A pass runs the steps its registry declares, in their order, each behind its own check box
// and with its own line when off.
TEST_F(MonitorLoopTest, APassRunsTheRegistrysStepsWithTheirOffLines) {
    std::vector<std::string> ran;
    const auto record = [&](const char* name) {
        return [&ran, name](flow::FlowContext&, const UiElement&, int&) {
            ran.push_back(name);
            return StepOutcome::Continue;
        };
    };
    MonitorSteps steps;
    steps.steps = {
        {Cadence::Slow, &settings::keys::follow_friend, "跟圈", "跟圈关", {}, "moments", {}, record("follow")},
        {Cadence::Fast, &settings::keys::auto_reply, "自动回复", "", {}, "监控", {}, record("reply")},
        {Cadence::Slow, &settings::keys::timed_post, "定时发圈", "定时关", {}, "moments", {}, record("timed")},
        {Cadence::Slow, &settings::keys::auto_like, "自动点赞", "点赞关", {}, "moments", {}, record("like")},
    };
    settings.set_bool("timed_post", true);
    settings.set_bool("auto_like", false);
    MonitorLoop loop(flow::FlowContext(desktop, settings, stop, [this](const std::string& l) { lines.push_back(l); }),
                     std::move(steps));
    const UiElement window(desktop, clients[0]->main_window());
    loop.check_for_target_feature_slow(window);
    EXPECT_EQ(ran, (std::vector<std::string>{"timed"}));
    EXPECT_EQ(lines, (std::vector<std::string>{"跟圈关", "点赞关"}));
    loop.check_for_target_feature_fast(window);
    EXPECT_EQ(ran, (std::vector<std::string>{"timed", "reply"}));
}

}  // namespace
}  // namespace korvane::monitoring
