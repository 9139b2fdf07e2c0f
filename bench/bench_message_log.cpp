// How many message-log lines monitoring the Linux demo writes per second, on the virtual clock
// (the simulated clients take their time as real ones do, so a virtual second is about a
// second on an operator's PC): the lines the log file gets, and the entries the message log
// shows once repeated lines are folded. Every monitoring step that the demo files feed is on:
// auto-reply, friend verification, timed posting (outside its posting time) and auto-like.
//
// Run: build with scripts/build.sh --bench, then build/bench/bench_message_log [seconds]
// (300 by default); NO_LIKE=1 leaves auto-like off (its slow passes write few lines a second).
// Not a test.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "sim/demo_scenario.h"
#include "utils/core/console.h"
#include "utils/core/line_folding.h"
#include "utils/flow/flow_context.h"
#include "utils/monitoring/monitor_loop.h"
#include "utils/monitoring/monitor_steps.h"

int main(int argc, char** argv) {
    using namespace korvane;
    const double seconds = argc > 1 ? std::atof(argv[1]) : 300.0;
    ConsoleCapture console;
    platform::VirtualClock clock;
    sim::DemoScenario demo(clock);
    LiveSettings settings;
    settings.set_int("timer_task_fast", 1);
    settings.set_int("timer_task_slow", 10);
    settings.set_bool("auto_reply", true);
    settings.set_text("reply_message_file", KORVANE_SOURCE_DIR "/demo/自动回复响应设置.csv");
    settings.set_bool("auto_friend", true);
    settings.set_text("auto_pass_friend", KORVANE_SOURCE_DIR "/demo/自动验证规则配置.csv");
    settings.set_bool("timed_post", true);
    settings.set_text("post_time", "03:00");
    settings.set_text("circle_database", KORVANE_SOURCE_DIR "/demo/朋友圈数据库文件.xlsx");
    settings.set_bool("auto_like", std::getenv("NO_LIKE") == nullptr);
    settings.set_int("auto_like_pages", 1);

    std::atomic<bool> stop{false};
    const double start = clock.steady_seconds();
    long written = 0;
    LineFolder folder;
    std::map<std::string, long> repeats;
    flow::FlowContext context(demo.desktop(), settings, stop, [&](const std::string& line) {
        ++written;
        folder.add(line);
        ++repeats[line];
        if (clock.steady_seconds() - start >= seconds) stop = true;
    });
    monitoring::MonitorLoop(std::move(context), monitoring::standard_steps()).run();

    const double elapsed = clock.steady_seconds() - start;
    std::printf("monitoring the demo for %.0f virtual seconds\n", elapsed);
    std::printf("log file:    %ld lines, %.2f lines/s\n", written, static_cast<double>(written) / elapsed);
    std::printf("message log: %zu entries, %.2f entries/s\n", folder.entries(),
                static_cast<double>(folder.entries()) / elapsed);
    std::vector<std::pair<long, std::string>> most(repeats.size());
    std::transform(repeats.begin(), repeats.end(), most.begin(), [](const auto& p) { return std::make_pair(p.second, p.first); });
    std::sort(most.rbegin(), most.rend());
    std::printf("most written:\n");
    for (std::size_t i = 0; i < most.size() && i < 8; ++i) std::printf("  %6ld  %s\n", most[i].first, most[i].second.c_str());
    return 0;
}
