// The demo clients misbehave while the monitoring loop answers their chats: each kind of
// fault, at the moment the case sets, is met by the loop as the app runs it. Whatever happens,
// no input reaches a window that is not a client's, no chat gets its answer twice, and a step
// that cannot go on says so in a line.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include <unistd.h>

#include "platform/clock.h"
#include "sim/chat/chat_page.h"
#include "sim/demo_scenario.h"
#include "sim/scenario.h"
#include "utils/core/console.h"
#include "utils/journal/journal.h"
#include "utils/massmsg/chat_bridge.h"
#include "utils/massmsg/task_executor.h"
#include "utils/massmsg/task_file.h"
#include "utils/monitoring/monitor_loop.h"
#include "utils/monitoring/monitor_steps.h"

namespace korvane::testing {
namespace {

using platform::memory::InputEvent;
using sim::FaultKind;

class FaultsE2e : public ::testing::Test {
protected:
    ConsoleCapture console;
    platform::VirtualClock clock;
    std::unique_ptr<sim::DemoScenario> demo;
    LiveSettings settings;
    std::atomic<bool> stop{false};
    std::vector<std::string> log;
    std::vector<flow::RunStatus> statuses;

    void SetUp() override {
        sim::DemoOptions options;
        // No schedule of its own: each case injects its fault when it wants it.
        options.faults = sim::FaultPlan{600, 1, {}};
        demo = std::make_unique<sim::DemoScenario>(clock, options);
        settings.set_int("timer_task_fast", 1);
        settings.set_int("timer_task_slow", 36000);
        settings.set_bool("auto_reply", true);
        settings.set_text("reply_message_file", KORVANE_SOURCE_DIR "/demo/自动回复响应设置.csv");
    }

    sim::FaultSchedule& faults() { return *demo->faults(); }
    sim::SimClient& first() { return demo->client_at(0); }

    // Runs the monitoring loop as the app does until `seconds` of the clock have passed.
    void monitor_for(double seconds) {
        const double until = clock.steady_seconds() + seconds;
        flow::FlowContext context(demo->desktop(), settings, stop, [&](const std::string& line) {
            log.push_back(line);
            if (clock.steady_seconds() >= until) stop = true;
        });
        context.status_sink = [&](const flow::RunStatus& s) { statuses.push_back(s); };
        monitoring::MonitorLoop loop(std::move(context), monitoring::standard_steps());
        loop.run();
    }

    // Injects the fault on the first client at the n-th click into its windows.
    void inject_at_click(FaultKind kind, int n) {
        auto clicks = std::make_shared<int>(0);
        const long pid = first().pid();
        demo->memory().on_input([this, kind, n, clicks, pid](const InputEvent& e) {
            if (e.kind != InputEvent::Kind::Click) return;
            const auto window = demo->memory().window_by_handle(e.window);
            if (!window || window->process_id() != pid || ++*clicks != n) return;
            faults().inject(kind, first());
        });
    }

    // The client now signed in with the account (a restarted one replaces the ended one).
    sim::SimClient& latest(const std::string& wechat_id) {
        sim::SimClient* found = nullptr;
        for (sim::SimClient* c : demo->clients())
            if (c->account().wechat_id == wechat_id) found = c;
        return *found;
    }

    int count(const std::string& line) const { return static_cast<int>(std::count(log.begin(), log.end(), line)); }
    int starting(const std::string& prefix) const {
        return static_cast<int>(
            std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }
    std::string text() const {
        std::string out;
        for (const auto& l : log) out += l + "\n";
        out += "-- console --\n";
        for (const auto& l : console.lines()) out += l + "\n";
        return out;
    }

    // Clicks, keys and typing that reached no window or a window of another program.
    int inputs_outside_the_clients() const {
        const platform::NativeHandle mine = demo->faults()->operator_window();
        int n = 0;
        for (const InputEvent& e : demo->memory().inputs())
            if (e.kind != InputEvent::Kind::Move && (e.window == 0 || (mine && e.window == mine))) ++n;
        return n;
    }

    // Every demo chat that gets an answer got it exactly once; the others got none. With
    // `invite_may_fail` the invitation may instead have stopped with a line naming what failed.
    void expect_each_answer_once(bool invite_may_fail = false) {
        sim::SimClient& one = latest("wxid_korvane_demo1");
        sim::SimClient& two = latest("wxid_korvane_demo2");
        EXPECT_EQ(one.chat("张三")->sent().size(), 1u);
        EXPECT_EQ(one.chat("李四")->sent().size(), 1u);
        if (invite_may_fail && one.chat("客户交流群")->invited.empty())
            EXPECT_GE(starting("Error: "), 1);
        else
            EXPECT_EQ(one.chat("客户交流群")->invited, std::vector<std::string>{"王五"});
        EXPECT_TRUE(one.chat("科技日报")->sent().empty());
        EXPECT_EQ(two.chat("孙八")->sent().size(), 1u);
        EXPECT_TRUE(two.chat("钱七")->sent().empty());
    }
};

// The client's own dialogs are closed by the button that changes nothing, whether they stand
// there when the window's turn comes or open in the middle of a reply.
TEST_F(FaultsE2e, DialogsTheClientOpensByItselfAreClosedAndTheChatsAnswered) {
    const struct {
        FaultKind kind;
        int at_click;  // 0: before the run
        const char* closed_line;
    } cases[] = {
        {FaultKind::UpdatePrompt, 0, "⚠️ 已关闭微信自行弹出的窗口：微信更新"},
        {FaultKind::UpdatePrompt, 3, "⚠️ 已关闭微信自行弹出的窗口：微信更新"},
        {FaultKind::NetworkBanner, 0, "⚠️ 已关闭微信自行弹出的窗口：网络连接已断开"},
        {FaultKind::NetworkBanner, 3, "⚠️ 已关闭微信自行弹出的窗口：网络连接已断开"},
        {FaultKind::FileTransferWindow, 0, "⚠️ 已关闭微信自行弹出的窗口：文件传输"},
        {FaultKind::FileTransferWindow, 3, "⚠️ 已关闭微信自行弹出的窗口：文件传输"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(sim::fault_name(c.kind)) + " at click " + std::to_string(c.at_click));
        SetUp();
        log.clear();
        stop = false;
        const long pid = first().pid();
        if (c.at_click == 0) {
            faults().inject(c.kind, first());
            clock.advance(1);
        } else {
            inject_at_click(c.kind, c.at_click);
        }
        monitor_for(120);
        SCOPED_TRACE(text());
        EXPECT_EQ(count(c.closed_line), 1);
        // "立即更新" was never pressed: the same client still runs.
        EXPECT_TRUE(first().running());
        EXPECT_EQ(first().pid(), pid);
        expect_each_answer_once();
        EXPECT_EQ(inputs_outside_the_clients(), 0);
    }
}

// A dialog that one client opens while the pass serves the other is met before that client is
// served in the same pass: the windows listed at the pass's start no longer stand by then.
TEST_F(FaultsE2e, ADialogOpenedWhileTheOtherClientIsServedIsClosedInTheSamePass) {
    auto opened = std::make_shared<bool>(false);
    demo->memory().on_input([this, opened](const InputEvent& e) {
        if (e.kind != InputEvent::Kind::Click || *opened) return;
        const auto window = demo->memory().window_by_handle(e.window);
        if (!window) return;
        for (sim::SimClient* c : demo->clients())
            if (c->running() && c->pid() != window->process_id()) {
                faults().inject(FaultKind::UpdatePrompt, *c);
                *opened = true;
                return;
            }
    });
    flow::FlowContext context(demo->desktop(), settings, stop, [&](const std::string& line) { log.push_back(line); });
    monitoring::MonitorLoop loop(std::move(context), monitoring::standard_steps());
    loop.run_pass(monitoring::Pass::Fast, 1);
    SCOPED_TRACE(text());
    ASSERT_TRUE(*opened);
    EXPECT_EQ(count("⚠️ 已关闭微信自行弹出的窗口：微信更新"), 1);
}

// Faults that pass by themselves: the loop waits, looks again or brings the window back, and
// every chat is answered once.
TEST_F(FaultsE2e, SlownessAMissingButtonAndAMinimisedWindowAreSurvived) {
    for (FaultKind kind : {FaultKind::SlowReactions, FaultKind::MissingElement, FaultKind::Minimised}) {
        SCOPED_TRACE(sim::fault_name(kind));
        SetUp();
        log.clear();
        stop = false;
        faults().inject(kind, first());
        monitor_for(120);
        SCOPED_TRACE(text());
        // Slowed three times, the group search of the invitation finds no results list within
        // its wait: that step stops with its line (element not found), nothing is sent twice.
        expect_each_answer_once(kind == FaultKind::SlowReactions);
        EXPECT_EQ(inputs_outside_the_clients(), 0);
        EXPECT_FALSE(demo->memory().minimised(first().main_window()->native_window_handle()));
    }
}

// The operator works in Notepad over the client for a minute: nothing reaches Notepad, the
// covered client waits with a line while the other is served, and is answered afterwards.
TEST_F(FaultsE2e, AWindowCoveredByTheOperatorWaitsAndNothingReachesTheOperatorsWindow) {
    faults().inject(FaultKind::Covered, first());
    monitor_for(150);
    SCOPED_TRACE(text());
    EXPECT_GT(count("⚠️ 微信窗口不在前台（操作员正在使用其他窗口），本轮跳过窗口: " + std::to_string(first().pid())), 0);
    EXPECT_EQ(inputs_outside_the_clients(), 0);
    expect_each_answer_once();
}

// The client ends in the middle of a reply: the step says what went wrong, and once the
// client is back the loop finds it and answers what was left, nothing twice.
TEST_F(FaultsE2e, AClientEndingMidReplyIsFoundAgainWhenItComesBack) {
    const long ended = first().pid();
    inject_at_click(FaultKind::Restart, 3);
    monitor_for(150);
    SCOPED_TRACE(text());
    EXPECT_FALSE(first().running());
    EXPECT_NE(latest("wxid_korvane_demo1").pid(), ended);
    EXPECT_TRUE(latest("wxid_korvane_demo1").running());
    EXPECT_GE(starting("Error: "), 1);
    expect_each_answer_once();
    EXPECT_EQ(inputs_outside_the_clients(), 0);
}

// A signed-out client: one line and a status name it, the other client is served meanwhile,
// and once signed in again its chats are answered.
TEST_F(FaultsE2e, ASignedOutClientIsSaidOnceAndTheOtherGoesOn) {
    const long pid = first().pid();
    faults().inject(FaultKind::LoggedOut, first());
    const std::string line = "❌ 微信已退出登录（进程 " + std::to_string(pid) + "），该窗口的监控任务已停止，请重新登录微信";
    monitor_for(60);
    {
        SCOPED_TRACE(text());
        // Once in the run, though every tick sees it.
        EXPECT_EQ(count(line), 1);
        EXPECT_TRUE(std::any_of(statuses.begin(), statuses.end(), [&](const flow::RunStatus& s) {
            return s.doing == "进程 " + std::to_string(pid) + " 的微信已退出登录";
        }));
        EXPECT_EQ(demo->client_at(1).chat("孙八")->sent().size(), 1u);
        EXPECT_TRUE(first().chat("张三")->sent().empty());
    }
    // A new run says it again, and serves the client once it is signed in.
    stop = false;
    log.clear();
    monitor_for(200);
    SCOPED_TRACE(text());
    EXPECT_EQ(count(line), 1);
    expect_each_answer_once();
    EXPECT_EQ(inputs_outside_the_clients(), 0);
}

// The operator copies something right after the reply went onto the clipboard (the chat input
// takes pasted text only): the reply is not pasted, the operator's text is never sent and is
// still theirs to paste, and the step names what happened.
TEST_F(FaultsE2e, TheOperatorTakingTheClipboardBeforeThePasteNeverSendsTheirText) {
    for (sim::SimClient* c : demo->clients()) c->chat_page().chat_input()->set_value_pattern(false);
    faults().inject(FaultKind::ClipboardTaken, first());
    monitor_for(30);
    SCOPED_TRACE(text());
    EXPECT_EQ(starting("Error: 剪贴板在粘贴前被其他程序改写，已跳过粘贴（"), 1);
    for (sim::SimClient* c : demo->clients())
        for (const sim::SimChat& chat : c->chats())
            for (const sim::SimMessage& m : chat.sent()) EXPECT_EQ(m.text.find("操作员刚复制的文字"), std::string::npos) << chat.name;
    EXPECT_EQ(demo->memory().clipboard_text(), std::optional<std::string>("操作员刚复制的文字"));
    EXPECT_EQ(inputs_outside_the_clients(), 0);
}

// A followed friend the search cannot find (a friend without a chat): the search is emptied, so
// its results no longer lie over the chat list, where the next pass would click its entries.
TEST_F(FaultsE2e, AFailedFollowSearchLeavesNoResultsOverTheChatList) {
    settings.set_bool("auto_reply", false);
    settings.set_int("timer_task_slow", 1);
    settings.set_bool("follow_friend", true);
    settings.set_text("follow_friend_edit", "陈一");
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("korvane-follow-search-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    settings.set_text("circle_database", (dir / "朋友圈数据库文件.xlsx").string());
    settings.set_text("image_save", dir.string());
    monitor_for(10);
    std::filesystem::remove_all(dir);
    SCOPED_TRACE(text());
    EXPECT_GT(count("❌ 未找到 陈一 的朋友圈，请检查"), 0);
    for (sim::SimClient* c : demo->clients()) {
        for (const auto& node : c->main_window()->memory_children()) {
            EXPECT_NE(node->class_name(), "mmui::SearchResultView");
            if (node->name() == "搜索") {
                EXPECT_EQ(node->value(), "");
            }
        }
    }
}


// The sending client ends in the middle of a mass-message task: the sends it cannot make say
// so, and once it is back the task pressed again sends only to whoever still lacks the
// message; nobody gets it twice and the journal has one done row per recipient.
TEST_F(FaultsE2e, AMassMessageTaskWhoseClientEndsIsFinishedOnceItIsBack) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("korvane-faults-mass-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::vector<std::string> names;
    std::vector<massmsg::ContactRecord> recipients;
    for (int i = 1; i <= 12; ++i) {
        names.push_back((i < 10 ? "客户0" : "客户") + std::to_string(i));  // no name within another
        first().add_chat(sim::scenario::person(names.back(), {}, {}));
        recipients.push_back({names.back(), "", "", "", "", "", "", ""});
    }
    const std::string file = (dir / "mass_message_tasks.json").string();
    massmsg::save_mass_message_tasks(
        file, {massmsg::make_task(1, recipients, {{"文本", "新品上架"}}, "", 5, 60, "wxid_korvane_demo1")});
    auto journal = journal::open_journal((dir / "journal.sqlite").string());
    // Ends at the client's 12th click: in the middle of the task.
    inject_at_click(FaultKind::Restart, 12);
    const auto run = [&] {
        flow::FlowContext context(demo->desktop(), settings, stop, [&](const std::string& line) { log.push_back(line); });
        context.journal = journal.get();
        sim::SimClient& sender = latest("wxid_korvane_demo1");
        massmsg::TaskExecutor executor(context, massmsg::chat_bridge(context, {{"wxid_korvane_demo1", sender.pid()}}), {},
                                       file);
        executor.run({1});
    };
    run();
    {
        SCOPED_TRACE(text());
        EXPECT_GE(starting("❌ "), 1);
    }
    demo->memory().on_input(nullptr);
    demo->desktop().clock().sleep(30);  // the client comes back
    ASSERT_TRUE(latest("wxid_korvane_demo1").running());
    log.clear();
    run();
    SCOPED_TRACE(text());
    EXPECT_EQ(count("✅ 所有任务执行完成"), 1);
    for (const auto& name : names) EXPECT_EQ(latest("wxid_korvane_demo1").chat(name)->sent().size(), 1u) << name;
    journal::Filter done;
    done.kind = journal::kind::kMassMessage;
    done.outcome = journal::Outcome::Done;
    EXPECT_EQ(journal->page(done, std::nullopt, 100).size(), names.size());
    EXPECT_EQ(inputs_outside_the_clients(), 0);
    journal.reset();
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace korvane::testing
