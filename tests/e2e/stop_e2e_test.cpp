// 停止 ends every run within 2 s, wherever it comes: each activity runs on the demo clients
// once to see how long it waits in all, then again with the stop flag set at points spread
// over that run (at a wait, the flow's state between two steps), and the virtual time from
// the stop to the run's end is measured.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "locked_workbook.h"
#include "virtual_seconds.h"
#include "platform/clock.h"
#include "sim/chat/chat_page.h"
#include "sim/demo_scenario.h"
#include "utils/core/console.h"
#include "utils/flow/flow_context.h"
#include "utils/massmsg/chat_bridge.h"
#include "utils/massmsg/task_executor.h"
#include "utils/massmsg/task_file.h"
#include "utils/moments/moments_database.h"
#include "utils/moments/publish.h"
#include "utils/monitoring/monitor_loop.h"
#include "utils/monitoring/monitor_steps.h"
#include "utils/operations/operations_run.h"
#include "utils/operations/operations_runner.h"

namespace korvane::testing {
namespace {

namespace fs = std::filesystem;

constexpr double kStopWithin = 2.0;

// The virtual clock, with the stop flag set at the n-th wait of the run.
class StoppingClock final : public platform::Clock {
public:
    explicit StoppingClock(std::atomic<bool>& stop) : stop_(stop) {}
    double steady_seconds() const override { return inner.steady_seconds(); }
    platform::LocalTime local_now() const override { return inner.local_now(); }
    void sleep(double seconds) override {
        if (++sleeps == stop_at && !stop_) {
            stop_ = true;
            stopped_at = inner.steady_seconds();
            if (on_stop) on_stop();
        }
        if (stopped_at >= 0 && seconds > 0) after_stop.push_back("(" + std::to_string(seconds).substr(0, 4) + " s)");
        inner.sleep(seconds);
    }
    // What the run did after the stop: its waits and its lines, in order.
    std::vector<std::string> after_stop;
    platform::VirtualClock inner{platform::LocalTime{2024, 3, 5, 9, 0, 0, 0, 2}};
    std::atomic<long> sleeps{0};
    long stop_at = -1;
    double stopped_at = -1;
    std::function<void()> on_stop;

private:
    std::atomic<bool>& stop_;
};

// One run of an activity on fresh demo clients in a folder of its own.
struct Trial {
    explicit Trial(const fs::path& folder) : dir(folder), clock(stop), demo(clock) {
        // The demo's files name their pictures from the repository's root.
        fs::current_path(KORVANE_SOURCE_DIR);
        fs::remove_all(dir);
        fs::create_directories(dir / "dl");
        fs::copy_file(KORVANE_SOURCE_DIR "/demo/朋友圈数据库文件.xlsx", dir / "朋友圈数据库文件.xlsx");
        settings.set_int("timer_task_fast", 1);
        settings.set_int("timer_task_slow", 2);
        settings.set_text("circle_database", (dir / "朋友圈数据库文件.xlsx").string());
        settings.set_text("image_save", (dir / "dl").string());
        settings.set_int("collect_contacts_period", 2);
        // A post that went out is waited for until the client has uploaded it (closing its
        // window would lose it), however long that takes: the clients here upload in 1 s, so
        // what is measured is the run's own answer.
        for (sim::SimClient* c : demo.clients()) c->account().upload_seconds = 1.0;
        clock.on_stop = [this] { sent_at_stop = sent_messages(); };
    }
    ~Trial() { fs::remove_all(dir); }

    flow::FlowContext context() {
        return flow::FlowContext(demo.desktop(), settings, stop,
                                 [this](const std::string& line) {
                                     log.push_back(line);
                                     if (clock.stopped_at >= 0) clock.after_stop.push_back(line);
                                 },
                                 {}, [](const std::string&) {});
    }
    bool logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
    // Messages and files the clients show sent, in all their chats.
    std::size_t sent_messages() {
        std::size_t n = 0;
        for (sim::SimClient* c : demo.clients())
            for (const sim::SimChat& chat : c->account().chats) n += chat.sent().size();
        return n;
    }
    // Text typed into a chat's input and left there, to go out with the next send.
    std::string left_typed() {
        std::string left;
        for (sim::SimClient* c : demo.clients())
            if (const auto input = c->chat_page().chat_input()) left += input->value();
        return left;
    }

    fs::path dir;
    std::atomic<bool> stop{false};
    StoppingClock clock;
    sim::DemoScenario demo;
    LiveSettings settings;
    std::vector<std::string> log;
    std::size_t sent_at_stop = 0;
};

struct Activity {
    const char* name;
    // Runs the activity to its end, or for a monitoring run until the virtual time given.
    std::function<void(Trial&)> run;
    // The undisturbed run did the work the sweep stops.
    std::function<bool(Trial&)> did_work;
};

void monitor_for(Trial& r, double seconds) {
    flow::FlowContext context = r.context();
    const LineSink inner = context.log_sink;
    context.log_sink = [&r, inner, seconds](const std::string& line) {
        inner(line);
        if (r.clock.steady_seconds() >= seconds) r.stop = true;
    };
    monitoring::MonitorLoop(std::move(context), monitoring::standard_steps(monitoring::seeded_uniform_int(3))).run();
}

void operate(flow::FlowContext context) {
    operations::run_operations_worker(context, [steps = operations::standard_operations()](flow::FlowContext& c) {
        return operations::run_operations(c, steps);
    });
}

void operate(Trial& r) { operate(r.context()); }

const std::string kDemoPicture = KORVANE_SOURCE_DIR "/demo/朋友圈图片/spring1.png";

const Activity kActivities[] = {
    {"monitoring: replies, friend requests, likes, timed posting",
     [](Trial& r) {
         r.settings.set_bool("auto_reply", true);
         r.settings.set_text("reply_message_file", KORVANE_SOURCE_DIR "/demo/自动回复响应设置.csv");
         r.settings.set_bool("auto_friend", true);
         r.settings.set_text("auto_pass_friend", KORVANE_SOURCE_DIR "/demo/自动验证规则配置.csv");
         r.settings.set_bool("auto_like", true);
         r.settings.set_int("auto_like_pages", 1);
         r.settings.set_bool("timed_post", true);
         r.settings.set_text("post_time", "09:00|09:01|09:02");
         monitor_for(r, 240);
     },
     [](Trial& r) { return r.logged("本次定时发朋友圈任务完成...") && r.logged("👨已修改好友详细信息..."); }},
    {"monitoring: follow-posting",
     [](Trial& r) {
         r.settings.set_bool("follow_friend", true);
         r.settings.set_text("follow_friend_edit", "钱七|赵六");
         monitor_for(r, 240);
     },
     [](Trial& r) { return r.logged("🔨 开始转发这条新圈"); }},
    {"operations: album collection",
     [](Trial& r) {
         r.settings.set_bool("collect_data", true);
         r.settings.set_text("collect_object", "钱七");
         r.settings.set_int("collect_mount", 2);
         operate(r);
     },
     [](Trial& r) { return r.logged("朋友圈数据收集完成"); }},
    {"operations: album collection while the workbook is held open",
     [](Trial& r) {
         // Each post's write is refused and tried again after 30 s and 60 s.
         LockedWorkbook workbook;
         r.settings.set_bool("collect_data", true);
         r.settings.set_text("collect_object", "钱七");
         r.settings.set_int("collect_mount", 2);
         operate(r);
     },
     [](Trial& r) { return r.logged("朋友圈数据收集完成") && r.clock.steady_seconds() > 2 * 90; }},
    {"operations: contact and tag export",
     [](Trial& r) {
         fs::current_path(r.dir);
         r.settings.set_bool("collect_contacts", true);
         r.settings.set_bool("export_contact_tags", true);
         r.settings.set_bool("export_contact_list", true);
         r.settings.set_text("selected_wechat_account", "wxid_korvane_demo1");
         operate(r);
     },
     [](Trial& r) { return fs::exists(r.dir / "exports" / "好友_wxid_korvane_demo1.xlsx"); }},
    {"mass messaging: two batches with a rest",
     [](Trial& r) {
         const std::string file = (r.dir / "tasks.json").string();
         massmsg::save_mass_message_tasks(
             file, {massmsg::make_task(1, {{"孙八", "", "", "", "", "", "", ""}, {"钱七", "", "", "", "", "", "", ""}},
                                       {{"文本", "新品到店"}, {"附件", kDemoPicture}}, "", 1, 30)});
         flow::FlowContext context = r.context();
         massmsg::TaskExecutor(context, massmsg::chat_bridge(context, {}), {}, file).run({1});
     },
     [](Trial& r) { return r.logged("✅ 所有任务执行完成"); }},
    {"publishing a row of the Moments table",
     [](Trial& r) {
         // The first row of the demo's table, as the table hands it to the publishing job.
         const std::string path = r.settings.get_text("circle_database");
         const auto rows = moments::MomentsDatabase(path, r.clock).read_rows(path);
         flow::FlowContext context = r.context();
         try {
             moments::CirclePublisher(context).publish_circle(rows.at(1).at(2), kDemoPicture, rows.at(1).at(6));
         } catch (const flow::Stopped&) {
             // The publishing job ends there, as a stop it noticed itself.
         }
     },
     [](Trial& r) {
         const std::string path = r.settings.get_text("circle_database");
         std::size_t published = 0;
         for (sim::SimClient* c : r.demo.clients()) published += c->account().record.published.size();
         return published == 1 && !moments::MomentsDatabase(path, r.clock).read_rows(path).at(1).at(5).empty();
     }},
};

TEST(StopE2e, EveryActivityEndsWithin2SecondsOfAStopWhereverItComes) {
    ConsoleCapture console;
    const fs::path base = fs::temp_directory_path() / ("korvane_stop_e2e_" + std::to_string(::getpid()));
    const fs::path cwd = fs::current_path();
    for (const Activity& activity : kActivities) {
        SCOPED_TRACE(activity.name);
        long waits = 0;
        {
            Trial whole(base);
            activity.run(whole);
            fs::current_path(cwd);
            std::string text;
            for (const std::string& l : whole.log) text += l + "\n";
            ASSERT_TRUE(activity.did_work(whole)) << text;
            waits = whole.clock.sleeps;
        }
        constexpr long kPoints = 24;
        for (long point = 1; point <= kPoints; ++point) {
            const long at = std::max(1L, waits * point / (kPoints + 1));
            Trial r(base);
            r.clock.stop_at = at;
            activity.run(r);
            fs::current_path(cwd);
            // Every run is the same as the whole one up to the stop.
            ASSERT_GE(r.clock.stopped_at, 0) << "the run ended before wait " << at;
            const double took = virtual_span(r.clock.stopped_at, r.clock.steady_seconds());
            std::string before;
            const std::size_t after = static_cast<std::size_t>(std::count_if(
                r.clock.after_stop.begin(), r.clock.after_stop.end(), [](const std::string& e) { return e[0] != '('; }));
            for (std::size_t i = r.log.size() - after >= 3 ? r.log.size() - after - 3 : 0; i < r.log.size() - after; ++i)
                before += r.log[i] + "\n";
            std::string since;
            for (const std::string& e : r.clock.after_stop) since += e + "\n";
            EXPECT_LE(took, kStopWithin) << "stopped at wait " << at << " of " << waits << ", ended " << took
                                         << " s later, after:\n" << before << "-- stop --\n" << since;
            // A send under way when the stop came is finished, none begins after it, and no
            // typed text is left to go out with a later one.
            EXPECT_LE(r.sent_messages(), r.sent_at_stop + 1) << "stopped at wait " << at << ":\n" << since;
            EXPECT_EQ(r.left_typed(), "") << "stopped at wait " << at;
            // A wait the stop ended says so with the stop line, not as a failure of its step.
            for (const std::string& e : r.clock.after_stop)
                EXPECT_TRUE(e.rfind("❌", 0) != 0 && e.rfind("⚠️", 0) != 0)
                    << "stopped at wait " << at << ", then: " << e << "\n" << before << "-- stop --\n" << since;
        }
    }
}

// 停止 pressed while the held workbook's write waits to be tried again ends the collection with
// the run's stop line, the post not stored and the retries not run out.
TEST(StopE2e, AStopDuringTheHeldWorkbooksRetryEndsTheCollectionWithItsStopLine) {
    const fs::path base = fs::temp_directory_path() / ("korvane_stop_held_" + std::to_string(::getpid()));
    const fs::path cwd = fs::current_path();
    LockedWorkbook workbook;
    Trial r(base);
    const std::string path = r.settings.get_text("circle_database");
    const std::size_t rows = moments::MomentsDatabase(path, r.clock).read_rows(path).size();
    r.settings.set_bool("collect_data", true);
    r.settings.set_text("collect_object", "钱七");
    r.settings.set_int("collect_mount", 1);
    // The operator stops the run when the first wait is announced.
    ConsoleCapture console;
    flow::FlowContext context = r.context();
    const LineSink inner = context.log_sink;
    context.log_sink = [&r, inner](const std::string& line) {
        inner(line);
        if (line.rfind("⚠️ 请关闭占用的 Excel 文件", 0) == 0 && !r.stop) {
            r.stop = true;
            r.clock.stopped_at = r.clock.steady_seconds();
        }
    };
    operate(std::move(context));
    fs::current_path(cwd);
    ASSERT_GE(r.clock.stopped_at, 0) << "the write was never refused";
    EXPECT_LE(virtual_span(r.clock.stopped_at, r.clock.steady_seconds()), kStopWithin);
    EXPECT_TRUE(r.logged("⚠️ 请关闭占用的 Excel 文件，正在等待 30 秒后重试..."));
    EXPECT_TRUE(console.contains("⏹️ 已停止，未写入 EXCEL"));
    EXPECT_FALSE(r.logged("⚠️ 请关闭占用的 Excel 文件，正在等待 60 秒后重试..."));
    EXPECT_FALSE(r.logged("❌ 重试次数超过限制，操作失败。"));
    EXPECT_TRUE(r.logged(flow::kStoppedLine));
    EXPECT_FALSE(r.logged("朋友圈数据收集完成"));
    workbook.locked = false;
    EXPECT_EQ(moments::MomentsDatabase(path, r.clock).read_rows(path).size(), rows);
}

}  // namespace
}  // namespace korvane::testing
