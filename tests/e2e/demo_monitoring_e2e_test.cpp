// The Linux demo: one fast pass of the monitoring loop over the demo clients with the demo
// reply template answers their unread chats.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "platform/clock.h"
#include "sim/demo_scenario.h"
#include "utils/core/console.h"
#include "utils/monitoring/monitor_loop.h"
#include "utils/monitoring/monitor_steps.h"

namespace korvane::testing {
namespace {

std::vector<std::string> sent(const sim::SimChat& chat) {
    std::vector<std::string> out;
    for (const auto& m : chat.sent()) out.push_back((m.kind == sim::MessageKind::File ? "file:" : "") + m.text);
    return out;
}

TEST(DemoMonitoring, TheDemoTemplateAnswersTheDemoChats) {
    ConsoleCapture console;
    platform::VirtualClock clock;
    sim::DemoScenario demo(clock);
    LiveSettings settings;
    settings.set_int("timer_task_fast", 1);
    settings.set_int("timer_task_slow", 3600);
    settings.set_bool("auto_reply", true);
    settings.set_text("reply_message_file", KORVANE_SOURCE_DIR "/demo/自动回复响应设置.csv");
    std::atomic<bool> stop{false};
    std::vector<std::string> log;
    int passes = 0;
    flow::FlowContext context(demo.desktop(), settings, stop, [&](const std::string& line) {
        log.push_back(line);
        // Two windows served: stop at the next stop test.
        if (line.rfind("已执行快速监控任务", 0) == 0 && ++passes == 2) stop = true;
    });
    monitoring::MonitorLoop loop(std::move(context), monitoring::standard_steps());
    loop.run();

    std::string text;
    for (const auto& l : log) text += l + "\n";
    SCOPED_TRACE(text);
    sim::SimClient& first = demo.client_at(0);
    sim::SimClient& second = demo.client_at(1);
    EXPECT_EQ(sent(*first.chat("张三")), std::vector<std::string>{"您好，我是小柯助手，请问有什么可以帮您？"});
    EXPECT_EQ(sent(*first.chat("李四")), std::vector<std::string>{"file:产品介绍.pdf"});
    EXPECT_EQ(first.chat("客户交流群")->invited, std::vector<std::string>{"王五"});
    EXPECT_TRUE(first.chat("科技日报")->sent().empty());
    EXPECT_EQ(sent(*second.chat("孙八")), std::vector<std::string>{"您好，价格表稍后发您"});
    EXPECT_TRUE(second.chat("钱七")->sent().empty());
    EXPECT_EQ(log.back(), "🔚 微信监控已停止!");
}

// Every file the demo's templates send exists in the repository (paths are relative to the
// working directory the README runs the app in: the repository's root).
TEST(DemoMonitoring, EveryFileTheDemoSendsExists) {
    std::ifstream in(KORVANE_SOURCE_DIR "/demo/自动回复响应设置.csv");
    ASSERT_TRUE(in);
    int files = 0;
    for (std::string line; std::getline(in, line);) {
        const std::string marker = "附件|";
        const auto at = line.find(marker);
        if (at == std::string::npos) continue;
        std::string path = line.substr(at + marker.size());
        while (!path.empty() && (path.back() == '\r' || path.back() == ' ')) path.pop_back();
        ++files;
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(KORVANE_SOURCE_DIR) / path)) << path;
    }
    EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace korvane::testing
