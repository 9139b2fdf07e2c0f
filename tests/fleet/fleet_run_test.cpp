// PCs working one queue through the same runner the agent runs, each with its own simulated
// client on its own in-memory desktop, against a real server: every recipient gets the task
// once from the PC that has its account, a task for an account no PC has waits, and a server
// stopped and started in the middle of a run loses no send and repeats none.

#include "utils/fleet/fleet_runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "pg_cluster.h"
#include "platform/clock.h"
#include "platform/memory/memory_desktop.h"
#include "sim/client.h"
#include "utils/core/console.h"
#include "sim/scenario.h"
#include "utils/massmsg/chat_bridge.h"
#include "utils/massmsg/mass_messaging.h"
#include "utils/massmsg/task_file.h"

namespace korvane::fleet {
namespace {

using namespace std::chrono_literals;

// One PC: a desktop with one client signed in with `account`, and the runner on a thread.
class Pc {
public:
    Pc(std::string name, const std::string& account, const std::vector<std::string>& chats)
        : name_(std::move(name)), account_(account), client_(desktop_, sim::scenario::account(name_, account)) {
        for (const std::string& c : chats) client_.add_chat(sim::scenario::person(c, {}));
    }
    ~Pc() { stop(); }

    // Called on the runner's thread before each text goes out.
    std::function<void(const std::string& text)> before_send;

    void start(const std::string& conninfo) {
        thread_ = std::thread([this, conninfo] {
            flow::FlowContext ctx(desktop_, settings_, stop_, [this](const std::string& line) {
                std::lock_guard<std::mutex> lock(mutex_);
                log_.push_back(line);
            });
            massmsg::ChatBridge bridge = massmsg::chat_bridge(ctx, {{account_, client_.pid()}});
            bridge.send_message = [this, send = bridge.send_message](const std::string& text) {
                if (before_send) before_send(text);
                send(text);
            };
            FleetSettings fs{conninfo, "", name_, 60s, 0.05};
            FleetRunner runner(ctx, bridge, fs, [this] { return std::vector<std::string>{account_}; });
            runner.run();
        });
    }
    void stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    // The texts sent into a chat, oldest first (read after stop()).
    std::vector<std::string> sent(const std::string& chat) {
        std::vector<std::string> out;
        for (const sim::SimMessage& m : client_.chat(chat)->sent()) out.push_back(m.text);
        return out;
    }
    std::vector<std::string> log() {
        std::lock_guard<std::mutex> lock(mutex_);
        return log_;
    }

private:
    std::string name_;
    std::string account_;
    platform::VirtualClock clock_;
    platform::memory::MemoryDesktop desktop_{clock_};
    sim::SimClient client_;
    LiveSettings settings_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> log_;
};

class FleetRunTest : public ::testing::Test {
protected:
    ConsoleCapture console;
    void SetUp() override {
        KORVANE_REQUIRE_POSTGRES();
        db = testing::PgCluster::shared().fresh_database();
        pg = std::make_unique<Pg>(db);
        store = std::make_unique<FleetStore>(*pg, "operator", 60s);
        store->migrate();
    }
    std::int64_t queue(const std::string& account, const std::vector<std::string>& names,
                       const std::vector<massmsg::MessageItem>& messages) {
        std::vector<massmsg::ContactRecord> contacts;
        for (const auto& n : names) contacts.push_back({n, "", "wxid_" + n, "", "", "", "", ""});
        const massmsg::Task t = massmsg::make_task(0, contacts, messages, "", 100, 0, account);
        return store->add_task(account, t.dump(), static_cast<std::int64_t>(names.size()));
    }
    // Waits (real time, a guard against a hang only) until these tasks are finished.
    void wait_finished(const std::vector<std::int64_t>& ids) {
        const auto until = std::chrono::steady_clock::now() + 120s;
        for (;;) {
            std::size_t finished = 0;
            try {
                for (const FleetTask& t : store->tasks())
                    if (std::find(ids.begin(), ids.end(), t.id) != ids.end() && t.status != "待执行" &&
                        t.status != "进行中")
                        ++finished;
            } catch (const PgError&) {
                pg->reconnect();
            }
            if (finished == ids.size()) return;
            ASSERT_LT(std::chrono::steady_clock::now(), until) << "the tasks did not finish";
            std::this_thread::sleep_for(100ms);
        }
    }
    std::map<std::string, FleetTask> by_id() {
        std::map<std::string, FleetTask> out;
        for (const FleetTask& t : store->tasks()) out[std::to_string(t.id)] = t;
        return out;
    }
    // "task target outcome pc" of every journal row, oldest first.
    std::vector<std::string> journal_lines() {
        std::vector<std::string> out;
        for (const FleetRow& r : store->recent("", 1000))
            out.insert(out.begin(), std::to_string(r.row.task_id.value_or(0)) + " " + r.row.target + " " +
                                        journal::outcome_code(r.row.outcome) + " " + r.pc);
        return out;
    }

    std::string db;
    std::unique_ptr<Pg> pg;
    std::unique_ptr<FleetStore> store;
};

TEST_F(FleetRunTest, TwoPcsShareOneQueueAndATaskForAnAbsentAccountWaits) {
    Pc a("pc-a", "wxid_fa", {"张三", "李四", "王五"});
    Pc b("pc-b", "wxid_fb", {"张三", "赵六"});
    const std::int64_t t1 = queue("wxid_fa", {"张三", "李四", "王五"}, {{"文本", "早上好"}, {"文本", "新品到店"}});
    const std::int64_t t2 = queue("wxid_fb", {"张三", "赵六"}, {{"文本", "晚上好"}});
    const std::int64_t t3 = queue("wxid_gone", {"张三"}, {{"文本", "不该发出"}});
    const std::int64_t t4 = queue("wxid_fa", {"李四", "不存在的人"}, {{"文本", "第二条"}});
    a.start(db);
    b.start(db);
    wait_finished({t1, t2, t4});
    a.stop();
    b.stop();

    EXPECT_EQ(a.sent("张三"), (std::vector<std::string>{"早上好", "新品到店"}));
    EXPECT_EQ(a.sent("李四"), (std::vector<std::string>{"早上好", "新品到店", "第二条"}));
    EXPECT_EQ(a.sent("王五"), (std::vector<std::string>{"早上好", "新品到店"}));
    EXPECT_EQ(b.sent("张三"), std::vector<std::string>{"晚上好"});
    EXPECT_EQ(b.sent("赵六"), std::vector<std::string>{"晚上好"});

    auto tasks = by_id();
    EXPECT_EQ(tasks[std::to_string(t1)].status, "已完成");
    EXPECT_EQ(tasks[std::to_string(t1)].sent, 3);
    EXPECT_EQ(tasks[std::to_string(t2)].status, "已完成");
    // Sent to one of two: done, and the journal says who was not found.
    EXPECT_EQ(tasks[std::to_string(t4)].status, "已完成");
    EXPECT_EQ(tasks[std::to_string(t4)].holder, "");
    // Nobody has wxid_gone: the task waits, unclaimed.
    EXPECT_EQ(tasks[std::to_string(t3)].status, "待执行");
    EXPECT_EQ(tasks[std::to_string(t3)].holder, "");

    const std::string s1 = std::to_string(t1), s2 = std::to_string(t2), s4 = std::to_string(t4);
    std::vector<std::string> rows = journal_lines();
    std::sort(rows.begin(), rows.end());
    std::vector<std::string> expected = {s1 + " 张三 done pc-a", s1 + " 李四 done pc-a",     s1 + " 王五 done pc-a",
                                         s2 + " 张三 done pc-b", s2 + " 赵六 done pc-b",     s4 + " 李四 done pc-a",
                                         s4 + " 不存在的人 failed pc-a"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows, expected);
}

TEST_F(FleetRunTest, AServerStoppedAndStartedDuringARunLosesNoSendAndRepeatsNone) {
    const std::vector<std::string> names = {"甲", "乙", "丙", "丁", "戊", "己"};
    Pc a("pc-a", "wxid_fa", names);
    std::atomic<int> sends{0};
    std::atomic<bool> stopped{false};
    std::thread restart;
    // The server goes away while the third recipient's text goes out, and comes back later.
    a.before_send = [&](const std::string&) {
        if (++sends != 3) return;
        testing::PgCluster::shared().stop();
        restart = std::thread([] {
            std::this_thread::sleep_for(1500ms);
            testing::PgCluster::shared().start();
        });
        stopped = true;
    };
    const std::int64_t t = queue("wxid_fa", names, {{"文本", "你好"}});
    a.start(db);
    // The runner pauses before the next intent; the task finishes after the restart.
    while (!stopped) std::this_thread::sleep_for(50ms);
    restart.join();
    wait_finished({t});
    a.stop();

    for (const std::string& n : names) EXPECT_EQ(a.sent(n), std::vector<std::string>{"你好"}) << n;
    std::vector<std::string> rows = journal_lines();
    ASSERT_EQ(rows.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(rows[i], std::to_string(t) + " " + names[i] + " done pc-a");
    const auto log = a.log();
    EXPECT_NE(std::find(log.begin(), log.end(), "⏸️ 队列数据库连接中断，暂停领取任务和写入运行记录，正在重连…"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "▶️ 队列数据库已重新连接"), log.end());
    EXPECT_EQ(by_id()[std::to_string(t)].status, "已完成");
}

}  // namespace
}  // namespace korvane::fleet
