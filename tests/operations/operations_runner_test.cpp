// The operations run's window choice and its end, against two simulated clients.

#include "utils/operations/operations_runner.h"

#include <gtest/gtest.h>

#include "two_clients_fixture.h"
#include "utils/settings/settings_table.h"

namespace korvane::testing {
namespace {

class OperationsRunnerTest : public TwoClientsTest {
protected:
    LiveSettings settings;
    std::atomic<bool> stop{false};
    flow::FlowContext context{desktop, settings, stop, sink};
};

TEST_F(OperationsRunnerTest, TheTickedClientOrTheFirstMainWindowIsWorkedOn) {
    struct Case {
        const char* name;
        std::optional<long> ticked_pid;
        bool stop;
        bool goes_on;
        const sim::SimClient* chosen;  // null: no window
        std::vector<std::string> lines;
        const char* console;  // a console line that must be there, or null
    };
    const long none = 999999;
    const Case cases[] = {
        {"nothing ticked: the window in front", std::nullopt, false, true, &second,
         {"⚠️ 未选择微信进程，启用默认的微信客户端", "✅ 已使用桌面上的微信窗口，PID: " + std::to_string(second.pid())},
         nullptr},
        {"the ticked client behind the other", first.pid(), false, true, &first,
         {"✅ 已选择微信 PID: " + std::to_string(first.pid())},
         "✅ 已找到 PID 为 "},
        {"a ticked client that has ended", none, false, true, nullptr,
         {"✅ 已选择微信 PID: " + std::to_string(none)}, "⚠️ 未找到有效的微信窗口"},
        {"stopped before the walk", first.pid(), true, false, nullptr,
         {"✅ 已选择微信 PID: " + std::to_string(first.pid()), "🔚 微信监控已停止!"}, nullptr},
        {"stopped, nothing ticked", std::nullopt, true, false, nullptr,
         {"⚠️ 未选择微信进程，启用默认的微信客户端", "🔚 微信监控已停止!"}, nullptr},
    };
    for (const Case& c : cases) {
        log.clear();
        console.clear();
        if (c.ticked_pid)
            settings.set_int(settings::kSelectedPidKey, *c.ticked_pid);
        else
            settings.clear(settings::kSelectedPidKey);
        stop = c.stop;
        context.served_window = {};
        EXPECT_EQ(operations::choose_window(context), c.goes_on) << c.name;
        const platform::UiElement& chosen = context.served_window;
        EXPECT_EQ(log, c.lines) << c.name;
        if (c.chosen)
            EXPECT_TRUE(!chosen.is_empty() && chosen.node()->same_as(*c.chosen->main_window())) << c.name;
        else
            EXPECT_TRUE(chosen.is_empty()) << c.name;
        if (c.console) {
            const auto lines = console.lines();
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                    [&](const std::string& l) { return l.rfind(c.console, 0) == 0; }))
                << c.name;
        }
    }
}

TEST_F(OperationsRunnerTest, TheRunCompletesOnlyWhenTheBodyDoes) {
    struct Case {
        const char* name;
        operations::OperationsBody body;
        bool completes;
        std::string last_line;
    };
    const Case cases[] = {
        {"a body that ran", [](flow::FlowContext&) { return true; }, true, "微信运营任务操作完成..."},
        {"no body", {}, false, "错误发生在: 运营任务未接入"},
        {"a body that answered a stop", [](flow::FlowContext&) { return false; }, false,
         "✅ 已选择微信 PID: " + std::to_string(first.pid())},
        {"a body that failed",
         [](flow::FlowContext& ctx) -> bool {
             throw platform::ElementNotFound("element not found: " + ctx.served_window.Name());
         },
         false, "错误发生在: element not found: 微信"},
    };
    settings.set_int(settings::kSelectedPidKey, first.pid());
    for (const Case& c : cases) {
        log.clear();
        EXPECT_EQ(operations::run_operations_worker(context, c.body), c.completes) << c.name;
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), c.last_line) << c.name;
    }
}

}  // namespace
}  // namespace korvane::testing
