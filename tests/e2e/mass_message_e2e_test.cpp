// A run of mass-message tasks against simulated clients: the executor reads the task file,
// waits for each task's time of day on the virtual clock, opens each recipient's chat and
// sends the messages through the chat actions, rests after every batch, and answers a stop
// at each point where it looks. Then two runners on one client under the desktop lease.

#include <mutex>
#include <set>
#include <thread>

#include "chat_scenario.h"
#include "utils/flow/desktop_lease.h"
#include "utils/formats/file_io.h"
#include "utils/massmsg/chat_bridge.h"
#include "utils/massmsg/mass_messaging.h"
#include "utils/massmsg/task_executor.h"

namespace korvane::testing {
namespace {

using massmsg::Task;

std::vector<std::string> texts_sent(const SimChat& chat) {
    std::vector<std::string> out;
    for (const auto& m : chat.sent()) out.push_back(m.text);
    return out;
}

massmsg::ContactRecord contact(const std::string& name) { return {name, "", "wxid_" + name, "", "", "", "", ""}; }

class ExecutorE2e : public ChatScenarioTest {
protected:
    SimClient* client = nullptr;
    std::string task_file;
    std::vector<std::string> searched;
    std::vector<std::string> statuses;  // "{id} {status}"
    std::vector<std::string> progress;  // "{id} {progress}"
    // Test hooks: called as the run reaches these points.
    std::function<void(const std::string& text)> on_send_message;
    std::function<void(const std::string& status)> on_status;
    std::function<void(const std::string& line)> on_line;
    std::function<void(massmsg::SendPoint, const std::string& name)> on_point;

    void SetUp() override {
        ChatScenarioTest::SetUp();
        client = &open_client();
        for (const char* name : {"张三", "李四", "王五", "赵六 "}) client->add_chat(person(name, {}));
        task_file = (dir / "mass_message_tasks.json").string();
        flow_context.log_sink = [this](const std::string& line) {
            log.push_back(line);
            if (on_line) on_line(line);
        };
    }

    // Where the run finds each account's client.
    massmsg::AccountProcesses accounts;

    // The run's own bridge, with hooks where a test looks in.
    massmsg::ChatBridge bridge() {
        massmsg::ChatBridge b = massmsg::chat_bridge(flow_context, accounts);
        b.open_chat = [this, open = b.open_chat](const std::string& name) {
            searched.push_back(name);
            return open(name);
        };
        b.send_message = [this, send = b.send_message](const std::string& text) {
            if (on_send_message) on_send_message(text);
            send(text);
        };
        return b;
    }

    void write_tasks(const std::vector<Task>& tasks) { massmsg::save_mass_message_tasks(task_file, tasks); }

    Task task(std::int64_t id, const std::vector<std::string>& names,
              const std::vector<massmsg::MessageItem>& messages = {{"文本", "早上好"}}, const std::string& start = "",
              std::int64_t batch = 10, std::int64_t rest = 60) {
        std::vector<massmsg::ContactRecord> contacts;
        for (const auto& n : names) contacts.push_back(contact(n));
        return massmsg::make_task(id, contacts, messages, start, batch, rest);
    }

    void run(const std::vector<std::int64_t>& ids) {
        massmsg::ExecutorReports reports;
        reports.status = [this](std::int64_t id, const std::string& s) {
            statuses.push_back(std::to_string(id) + " " + s);
            if (on_status) on_status(s);
        };
        reports.progress = [this](std::int64_t id, const std::string& p) {
            progress.push_back(std::to_string(id) + " " + p);
        };
        reports.checkpoint = [this](massmsg::SendPoint point, const std::string& name) {
            if (on_point) on_point(point, name);
        };
        massmsg::TaskExecutor executor(flow_context, bridge(), reports, task_file);
        executor.run(ids);
    }

    std::vector<std::string> sent(const std::string& name) { return sent_texts(*client->chat(name)); }
    int lines_starting(const std::string& prefix) const {
        return static_cast<int>(std::count_if(log.begin(), log.end(),
                                              [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }
};

TEST_F(ExecutorE2e, EachRecipientReceivesTheMessagesWithARestAfterEveryBatch) {
    clock.set_local_time({2024, 3, 5, 9, 0, 10, 0, 2});
    Task t = task(1, {"张三", "  ", "李四", "王五"}, {{"文本", " 早上好 "}, {"附件", "D:\\资料\\价目表.pdf"}, {"其他", "x"}},
                  "9:00", 2, 30);
    t["messages"].push_back(Task::array({"文本"}));  // not a pair: passed over
    write_tasks({t});
    const double slept_before = clock.slept_seconds();
    run({1});
    SCOPED_TRACE(log_text());

    for (const char* name : {"张三", "李四", "王五"})
        EXPECT_EQ(sent(name), (std::vector<std::string>{"早上好", "file:价目表.pdf"})) << name;
    EXPECT_EQ(searched, (std::vector<std::string>{"张三", "李四", "王五"}));  // the blank name is left out
    EXPECT_EQ(statuses, (std::vector<std::string>{"1 进行中", "1 已完成"}));
    EXPECT_EQ(progress, (std::vector<std::string>{"1 0/3", "1 1/3", "1 2/3", "1 3/3"}));
    EXPECT_EQ(log, (std::vector<std::string>{"任务 1 开始执行... 9:00, 发送 2 次, 间隔 30 秒",
                                             "2024-03-05 09:00:10 ⏳ 距离任务 1 开始还有 0 秒...",
                                             "🗣️ 打开 张三 对话窗口...", "🗣️ 打开 李四 对话窗口...",
                                             "😴 已发送 2 个，休息 30 秒...", "🗣️ 打开 王五 对话窗口...",
                                             "任务 1 完成：发送 3/3", "✅ 所有任务执行完成"}));
    EXPECT_GE(clock.slept_seconds() - slept_before, 30.0);
    // The task file is read, never written.
    EXPECT_EQ(formats::read_file(task_file), massmsg::render_task_file({t}));
}

// A task written without its pace (a file from an earlier version, or edited by hand) sends
// 10 a batch and rests 60 s.
TEST_F(ExecutorE2e, ATaskWithoutItsPaceSendsTenABatchAndRestsAMinute) {
    std::vector<std::string> names;
    for (const char* letter : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K"}) {
        names.push_back(std::string("客户") + letter);
        client->add_chat(person(names.back(), {}));
    }
    Task t = task(1, names);
    t.erase("send_count");
    t.erase("rest_time");
    write_tasks({t});
    double at_rest = -1, after_rest = -1;
    on_line = [&](const std::string& line) {
        if (line.rfind("😴 ", 0) == 0) at_rest = clock.slept_seconds();
        if (line == "🗣️ 打开 客户K 对话窗口...") after_rest = clock.slept_seconds();
    };
    run({1});
    SCOPED_TRACE(log_text());
    EXPECT_EQ(log.front(), "任务 1 开始执行... , 发送 10 次, 间隔 60 秒");
    EXPECT_EQ(lines_starting("😴 "), 1);
    EXPECT_TRUE(std::find(log.begin(), log.end(), "😴 已发送 10 个，休息 60 秒...") != log.end());
    ASSERT_GE(at_rest, 0);
    EXPECT_GE(after_rest - at_rest, 60.0);
    for (const auto& name : names) EXPECT_EQ(sent(name), std::vector<std::string>{"早上好"}) << name;
}

TEST_F(ExecutorE2e, UnsentContactsNeitherCountNorRest) {
    // Batch 2 over A, B, C: C is not found, D's send fails with an error.
    write_tasks({task(1, {"张三", "李四", "不存在的人", "王五"}, {{"文本", "你好"}}, "", 2, 5)});
    on_send_message = [this](const std::string&) {
        if (client->open_chat_name() == "王五") throw std::runtime_error("输入框不见了");
    };
    run({1});
    SCOPED_TRACE(log_text());
    EXPECT_EQ(progress, (std::vector<std::string>{"1 0/4", "1 1/4", "1 2/4"}));
    EXPECT_EQ(lines_starting("😴"), 1);
    EXPECT_TRUE(logged("❌ 发送失败 王五: 输入框不见了"));
    EXPECT_FALSE(logged("🗣️ 打开 不存在的人 对话窗口..."));
    EXPECT_EQ(statuses.back(), "1 已完成");
}

// A task whose recipients none could be reached (another client's contacts, a chat that fails)
// is 失败, not 已完成, and the run's last line says so instead of claiming success.
TEST_F(ExecutorE2e, ATaskThatReachedNobodyFailsAndTheRunSaysSo) {
    struct Case {
        const char* title;
        std::vector<std::string> recipients;
        std::string task_line;
    };
    const Case cases[] = {
        {"not in this client", {"别的客户端的甲", "别的客户端的乙"},
         "❌ 任务 1 未送达任何联系人：发送 0/2，未找到 2 个：别的客户端的甲、别的客户端的乙"},
        {"every send fails", {"王五"}, "❌ 任务 1 未送达任何联系人：发送 0/1，发送失败 1 个：王五"},
    };
    on_send_message = [this](const std::string&) {
        if (client->open_chat_name() == "王五") throw std::runtime_error("输入框不见了");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        log.clear();
        statuses.clear();
        write_tasks({task(1, c.recipients, {{"文本", "你好"}}), task(2, {"张三"}, {{"文本", "你好"}})});
        run({1, 2});
        SCOPED_TRACE(log_text());
        EXPECT_TRUE(logged(c.task_line));
        EXPECT_EQ(statuses, (std::vector<std::string>{"1 进行中", "1 失败", "2 进行中", "2 已完成"}));
        EXPECT_EQ(log.back(), "⚠️ 群发任务执行结束：任务 1 未送达任何联系人");
        EXPECT_FALSE(logged("✅ 所有任务执行完成"));
    }
    on_send_message = {};
}

TEST_F(ExecutorE2e, NoMessagesStillOpensAndCountsEveryChat) {
    write_tasks({task(1, {"张三", "赵六 "}, {})});
    run({1});
    EXPECT_EQ(searched, (std::vector<std::string>{"张三", "赵六 "}));  // the trailing blank is searched
    EXPECT_EQ(progress.back(), "1 2/2");
    EXPECT_TRUE(client->chat("张三")->sent().empty());
}

// A start time that passed a minute or more ago is tomorrow's, and the run says so first.
TEST_F(ExecutorE2e, StartTimeWaitsUntilTodayOrTomorrow) {
    const std::string moved = "⏰ 任务 1 的开始时间 6:18 今天已过，改在明天 06:18 开始（不想等待请停止，把开始时间改为现在后重新加入队列）";
    struct Case {
        platform::LocalTime now;
        std::string start;
        std::string line;
        double wait;
        bool tomorrow;
    };
    const Case cases[] = {
        {{2024, 3, 5, 6, 18, 40, 0, 2}, "06:18", "2024-03-05 06:18:40 ⏳ 距离任务 1 开始还有 0 秒...", 0, false},
        {{2024, 3, 5, 6, 19, 5, 0, 2}, "6:18", "2024-03-05 06:19:05 ⏳ 距离任务 1 开始还有 86335 秒...", 86335, true},
        {{2024, 3, 5, 23, 59, 0, 0, 2}, "6:18", "2024-03-05 23:59:00 ⏳ 距离任务 1 开始还有 22740 秒...", 22740, true},
        {{2024, 3, 5, 6, 0, 0, 0, 2}, "06:18", "2024-03-05 06:00:00 ⏳ 距离任务 1 开始还有 1080 秒...", 1080, false},
        {{2024, 3, 5, 6, 17, 3, 250000, 2}, "06:18", "2024-03-05 06:17:03.250000 ⏳ 距离任务 1 开始还有 56 秒...", 56, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        log.clear();
        clock.set_local_time(c.now);
        write_tasks({task(1, {}, {{"文本", "x"}}, c.start)});
        const double before = clock.slept_seconds();
        run({1});
        EXPECT_TRUE(logged(c.line)) << log_text();
        EXPECT_EQ(logged(moved), c.tomorrow) << log_text();
        EXPECT_DOUBLE_EQ(clock.slept_seconds() - before, c.wait);
        EXPECT_EQ(massmsg::first_send_text(c.now, c.start),
                  c.tomorrow ? "明天 06:18" : c.wait > 0 ? "今天 06:18" : "立即");
    }
    const platform::LocalTime now{2024, 3, 5, 9, 0, 0, 0, 2};
    EXPECT_EQ(massmsg::first_send_text(now, ""), "立即");
    EXPECT_EQ(massmsg::first_send_text(now, "25:99"), "开始时间无效");
    EXPECT_EQ(massmsg::first_send_text(now, "6"), "开始时间无效");
}

TEST_F(ExecutorE2e, StopIsHonouredWhereverTheRunLooks) {
    enum class When { Waiting, Sending, SendingLast, Resting, BetweenTasks };
    struct Case {
        const char* title;
        When when;
        std::vector<std::string> task1;
        std::vector<std::string> statuses;
        std::vector<std::string> zhang_san;  // what 张三 received
        bool final_line;
    };
    const Case cases[] = {
        {"waiting", When::Waiting, {"张三", "李四"}, {"1 进行中", "1 已取消"}, {}, false},
        // The contact being sent gets all its messages and counts; the next one never starts.
        {"sending", When::Sending, {"张三", "李四"}, {"1 进行中", "1 已取消"}, {"早上好", "再见"}, false},
        {"sending the last", When::SendingLast, {"张三"}, {"1 进行中", "1 已完成"}, {"早上好", "再见"}, true},
        {"resting", When::Resting, {"张三", "李四"}, {"1 进行中", "1 已取消"}, {"早上好", "再见"}, false},
        {"between tasks", When::BetweenTasks, {"张三"}, {"1 进行中", "1 已完成"}, {"早上好", "再见"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        close_clients();
        client = &open_client();
        for (const char* name : {"张三", "李四", "王五"}) client->add_chat(person(name, {}));
        log.clear();
        statuses.clear();
        stop = false;
        clock.set_local_time({2024, 3, 5, 6, 0, 0, 0, 2});
        const std::string start = c.when == When::Waiting ? "06:18" : "";
        const std::int64_t batch = c.when == When::Resting ? 1 : 10;
        write_tasks({task(1, c.task1, {{"文本", "早上好"}, {"文本", "再见"}}, start, batch, 5),
                     task(2, {"王五"}, {{"文本", "早上好"}})});
        on_line = [&](const std::string& line) {
            if ((c.when == When::Waiting && line.find("⏳") != std::string::npos) ||
                (c.when == When::Resting && line.rfind("😴", 0) == 0))
                stop = true;
        };
        on_send_message = [&](const std::string&) {
            if (c.when == When::Sending || c.when == When::SendingLast) stop = true;
        };
        on_status = [&](const std::string& s) {
            if (c.when == When::BetweenTasks && s == "已完成") stop = true;
        };
        run({1, 2});
        EXPECT_EQ(statuses, c.statuses) << log_text();
        EXPECT_EQ(sent("张三"), c.zhang_san);
        EXPECT_TRUE(client->chat("李四")->sent().empty());
        EXPECT_TRUE(client->chat("王五")->sent().empty());  // task 2 never begins
        EXPECT_EQ(logged("⏹️ 任务 2 已中止"), c.final_line) << log_text();
        EXPECT_EQ(logged("✅ 所有任务执行完成"), c.final_line);
        if (c.when == When::Waiting) {
            EXPECT_EQ(clock.local_now().minute, 0);  // within a second of the stop
            EXPECT_LE(clock.local_now().second, 1);
        }
    }
    on_line = {};
    on_send_message = {};
    on_status = {};
}

TEST_F(ExecutorE2e, BadFileUnknownIdsAndBadStartTimes) {
    run({1});
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("❌ 加载任务文件失败: ", 0), 0u) << log[0];
    EXPECT_TRUE(statuses.empty());

    log.clear();
    write_tasks({task(1, {"张三"}, {{"文本", "x"}}, "6:"), task(2, {"李四"}, {{"文本", "到了"}})});
    run({9, 1, 2});
    EXPECT_EQ(log, (std::vector<std::string>{"❌ 未找到任务 ID: 9", "❌ 任务 1 的开始时间无效：6:，已跳过。",
                                             "任务 2 开始执行... , 发送 10 次, 间隔 60 秒",
                                             "🗣️ 打开 李四 对话窗口...", "任务 2 完成：发送 1/1",
                                             "⚠️ 群发任务执行结束：未找到任务 ID 9"}));
    EXPECT_EQ(statuses, (std::vector<std::string>{"2 进行中", "2 已完成"}));  // task 1 keeps its status
    EXPECT_EQ(sent("李四"), std::vector<std::string>{"到了"});
}

// What a killed process leaves: the run is abandoned at that point, nothing after it runs.
struct Killed {};

// The run is killed at each point of one recipient's send, then run again from a reopened
// journal: every recipient holds the task's messages exactly once, and the second run's
// progress starts from what the journal says was sent. Each contact once wrote 早上好 itself,
// so a check that took any 早上好 in the chat for ours would leave 李四 without it.
TEST_F(ExecutorE2e, ARunKilledAtAnyPointAndRunAgainSendsEachRecipientExactlyOnce) {
    using P = massmsg::SendPoint;
    struct Case {
        const char* title;
        P point;
        const char* resumed_from;  // the second run's first progress
    };
    const Case cases[] = {
        {"before the intent", P::BeforeIntent, "1 1/3"},
        {"between intent and send", P::AfterIntent, "1 1/3"},
        {"between two messages", P::BetweenMessages, "1 1/3"},
        {"between send and outcome", P::AfterSend, "1 1/3"},
        {"after the outcome", P::AfterOutcome, "1 2/3"},
    };
    const std::vector<std::string> both = {"早上好", "再见"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        close_clients();
        client = &open_client();
        for (const char* name : {"张三", "李四", "王五"}) client->add_chat(person(name, {"在吗"}));
        const std::string journal_path = (dir / (std::string("journal_") + c.title + ".sqlite")).string();
        write_tasks({task(1, {"张三", "李四", "王五"}, {{"文本", "早上好"}, {"文本", "再见"}})});
        {
            auto journal = journal::open_journal(journal_path);
            flow_context.journal = journal.get();
            on_point = [&](P point, const std::string& name) {
                if (point == c.point && name == "李四") throw Killed{};
            };
            EXPECT_THROW(run({1}), Killed);
            flow_context.journal = nullptr;
        }
        on_point = {};
        log.clear();
        progress.clear();
        auto journal = journal::open_journal(journal_path);
        flow_context.journal = journal.get();
        run({1});
        flow_context.journal = nullptr;
        SCOPED_TRACE(log_text());
        for (const char* name : {"张三", "李四", "王五"}) EXPECT_EQ(sent(name), both) << name;
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.front(), c.resumed_from);
        EXPECT_EQ(progress.back(), "1 3/3");
        EXPECT_TRUE(logged("任务 1 完成：发送 3/3"));
        const auto rows = journal->task_rows(massmsg::task_journal_key(1, task(1, {"张三", "李四", "王五"}, {{"文本", "早上好"}, {"文本", "再见"}})));
        ASSERT_EQ(rows.size(), 3u);
        for (const auto& [name, row] : rows) EXPECT_EQ(row.outcome, journal::Outcome::Done) << name;
    }
}

// A recipient whose chat cannot be opened is recorded failed with its reason and named at
// the task's end; running the task again tries only that one.
TEST_F(ExecutorE2e, RecipientsNotReachedAreRecordedNamedAndTriedAgainAlone) {
    auto journal = journal::open_journal((dir / "journal.sqlite").string());
    flow_context.journal = journal.get();
    write_tasks({task(1, {"张三", "不存在的人", "李四"}, {{"文本", "新品到店"}})});
    run({1});
    EXPECT_TRUE(logged("任务 1 完成：发送 2/3，未找到 1 个：不存在的人")) << log_text();
    EXPECT_EQ(statuses.back(), "1 已完成");
    journal::Filter failed;
    failed.outcome = journal::Outcome::Failed;
    const auto rows = journal->page(failed, std::nullopt, 10);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].target, "不存在的人");
    EXPECT_EQ(rows[0].kind, journal::kind::kMassMessage);
    EXPECT_FALSE(rows[0].reason.empty());

    searched.clear();
    run({1});
    flow_context.journal = nullptr;
    EXPECT_EQ(searched, std::vector<std::string>{"不存在的人"});
    EXPECT_EQ(sent("张三"), std::vector<std::string>{"新品到店"});
    EXPECT_EQ(sent("李四"), std::vector<std::string>{"新品到店"});
}

// A journal that cannot be opened records nothing and the run sends as before.
TEST_F(ExecutorE2e, AJournalThatCannotBeOpenedLeavesTheRunWorking) {
    const auto bad = dir / "journal.sqlite";
    std::ofstream(bad, std::ios::binary) << std::string(4096, 'x');
    auto journal = journal::open_journal(bad.string());
    ASSERT_FALSE(journal->is_open());
    flow_context.journal = journal.get();
    write_tasks({task(1, {"张三", "李四"}, {{"文本", "早上好"}})});
    run({1});
    flow_context.journal = nullptr;
    EXPECT_EQ(sent("张三"), std::vector<std::string>{"早上好"});
    EXPECT_EQ(sent("李四"), std::vector<std::string>{"早上好"});
    EXPECT_EQ(statuses.back(), "1 已完成");
}

// Each task goes to the client of its account, whichever client is in front; a task whose
// account's client is not running sends nothing from another; a task without an account (a
// file from before accounts) goes to the client in front.
TEST_F(ExecutorE2e, ATaskSendsFromItsAccountsClientOnly) {
    SimClient& second = open_client();  // now in front
    second.add_chat(person("孙七", {}));
    second.add_chat(person("张三", {}));  // a namesake in the other account
    accounts = {{"wxid_e2e_1", client->pid()}, {"wxid_e2e_2", second.pid()}, {"wxid_gone", 99999}};
    record_into_journal();
    Task legacy = task(4, {"孙七"}, {{"文本", "旧任务"}});
    legacy.erase(massmsg::kTaskAccountKey);
    std::vector<Task> tasks{
        massmsg::make_task(1, {contact("张三"), contact("李四")}, {{"文本", "早上好"}}, "", 10, 60, "wxid_e2e_1"),
        massmsg::make_task(2, {contact("张三")}, {{"文本", "晚上好"}}, "", 10, 60, "wxid_e2e_2"),
        massmsg::make_task(3, {contact("张三")}, {{"文本", "不该发"}}, "", 10, 60, "wxid_gone"),
        massmsg::make_task(5, {contact("张三")}, {{"文本", "不该发"}}, "", 10, 60, "wxid_never_listed"),
        legacy,
    };
    write_tasks(tasks);
    run({4, 1, 3, 5, 2});
    SCOPED_TRACE(log_text());

    EXPECT_EQ(sent_texts(*second.chat("孙七")), std::vector<std::string>{"旧任务"});
    EXPECT_EQ(sent("张三"), std::vector<std::string>{"早上好"});
    EXPECT_EQ(sent("李四"), std::vector<std::string>{"早上好"});
    EXPECT_EQ(sent_texts(*second.chat("张三")), std::vector<std::string>{"晚上好"});
    EXPECT_EQ(statuses, (std::vector<std::string>{"4 进行中", "4 已完成", "1 进行中", "1 已完成", "3 进行中", "3 失败",
                                                  "5 进行中", "5 失败", "2 进行中", "2 已完成"}));
    EXPECT_TRUE(logged("❌ 任务 3 的发送账号 wxid_gone 未在运行，未发送"));
    EXPECT_TRUE(logged("❌ 任务 5 的发送账号 wxid_never_listed 未在运行，未发送"));
    EXPECT_EQ(log.back(),
              "⚠️ 群发任务执行结束：任务 3 的发送账号 wxid_gone 未在运行；任务 5 的发送账号 wxid_never_listed 未在运行");

    // The journal names the account each send went from.
    std::vector<std::string> rows;
    for (const journal::Row& r : journal_rows(journal::kind::kMassMessage))
        if (r.outcome == journal::Outcome::Done) rows.push_back(std::to_string(r.task_id.value_or(0)) + " " + r.target + " " + r.account);
    EXPECT_EQ(rows, (std::vector<std::string>{"4 孙七 " + flow_context.account(), "1 张三 wxid_e2e_1",
                                              "1 李四 wxid_e2e_1", "2 张三 wxid_e2e_2"}));
}

// Two runners on one client: the monitoring loop answering unread chats and a run sending
// to other contacts, each on its own thread. Every read of the desktop by either runner
// happens while that runner holds the lease, so no click or key of one lands inside the
// other's unit, and every chat receives exactly what its runner meant.
TEST(DesktopLeaseE2e, MonitoringAndARunInterleaveWithoutOverlapping) {
    platform::VirtualClock clock;
    platform::memory::MemoryDesktop desktop{clock};
    ConsoleCapture console;
    LiveSettings settings;
    settings.set_bool("auto_reply", true);
    settings.set_bool("strict_matching", false);
    settings.set_bool("sync_group", false);
    settings.set_int("timer_task_fast", 1);
    settings.set_int("timer_task_slow", 1000000);
    const auto dir = std::filesystem::temp_directory_path() / ("korvane_lease_e2e_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto reply_file = dir / "replies.csv";
    std::ofstream(reply_file, std::ios::binary) << "你好,回复|您好，请问有什么可以帮您？\n";
    settings.set_text("reply_message_file", reply_file.string());

    sim::SimClient client(desktop, sim::scenario::account("客服", "wxid_lease"));
    const std::vector<std::string> askers = {"甲一", "乙二", "丙三", "丁四", "戊五", "己六"};
    const std::vector<std::string> recipients = {"张三", "李四", "王五", "赵六", "钱七", "孙八"};
    for (const auto& n : askers) client.add_chat(person(n, {"你好"}));
    for (const auto& n : recipients) client.add_chat(person(n, {}));

    std::mutex mutex;
    std::map<std::thread::id, std::string> runner;  // runner threads by name
    int reads_outside_own_unit = 0;
    int monitor_reads = 0;
    int run_reads = 0;
    desktop.on_read([&](const platform::memory::MemoryNode&) {
        std::lock_guard<std::mutex> lock(mutex);
        const auto it = runner.find(std::this_thread::get_id());
        if (it == runner.end()) return;
        (it->second == "monitor" ? monitor_reads : run_reads)++;
        if (flow::DesktopLease::process().holder() != std::this_thread::get_id()) ++reads_outside_own_unit;
    });
    const auto join = [&](const char* name) {
        std::lock_guard<std::mutex> lock(mutex);
        runner[std::this_thread::get_id()] = name;
    };

    std::atomic<bool> monitor_stop{false};
    std::atomic<bool> run_stop{false};
    std::vector<std::string> monitor_log;
    std::vector<std::string> run_log;
    const std::string task_file = (dir / "tasks.json").string();
    std::vector<massmsg::ContactRecord> contacts;
    for (const auto& n : recipients) contacts.push_back(contact(n));
    massmsg::save_mass_message_tasks(task_file,
                                     {massmsg::make_task(1, contacts, {{"文本", "新品到店"}, {"文本", "欢迎光临"}}, "", 100, 1)});

    // Both runners record into the one journal, each from its own thread.
    auto journal = journal::open_journal((dir / "journal.sqlite").string());
    std::thread monitor([&] {
        join("monitor");
        flow::FlowContext monitor_context(desktop, settings, monitor_stop,
                                          [&](const std::string& l) { monitor_log.push_back(l); });
        monitor_context.journal = journal.get();
        monitoring::MonitorLoop loop(std::move(monitor_context),
                                     monitoring::standard_steps(monitoring::seeded_uniform_int(7)));
        loop.monitor_weixin();
    });
    std::thread run([&] {
        join("run");
        flow::FlowContext context(desktop, settings, run_stop, [&](const std::string& l) { run_log.push_back(l); });
        context.journal = journal.get();
        massmsg::TaskExecutor(context, massmsg::chat_bridge(context), {}, task_file).run({1});
    });
    run.join();
    // Let the loop answer whatever is left, then stop it.
    for (int i = 0; i < 2000; ++i) {
        bool answered = true;
        {
            std::lock_guard<std::recursive_mutex> tree(desktop.mutex());
            for (const auto& n : askers) answered = answered && !client.chat(n)->sent().empty();
        }
        if (answered) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    monitor_stop = true;
    monitor.join();
    journal::Filter replies;
    replies.kind = journal::kind::kReply;
    journal::Filter sends;
    sends.kind = journal::kind::kMassMessage;
    sends.outcome = journal::Outcome::Done;
    std::set<std::string> replied, reached;
    for (const auto& r : journal->page(replies, std::nullopt, 100)) replied.insert(r.target);
    for (const auto& r : journal->page(sends, std::nullopt, 100)) reached.insert(r.target);
    journal.reset();
    std::filesystem::remove_all(dir);
    EXPECT_EQ(replied, std::set<std::string>(askers.begin(), askers.end()));
    EXPECT_EQ(reached, std::set<std::string>(recipients.begin(), recipients.end()));

    std::string trace;
    for (const auto& l : run_log) trace += "run: " + l + "\n";
    SCOPED_TRACE(trace);
    EXPECT_GT(monitor_reads, 0);
    EXPECT_GT(run_reads, 0);
    EXPECT_EQ(reads_outside_own_unit, 0);
    for (const auto& n : recipients)
        EXPECT_EQ(texts_sent(*client.chat(n)), (std::vector<std::string>{"新品到店", "欢迎光临"})) << n;
    for (const auto& n : askers)
        EXPECT_EQ(texts_sent(*client.chat(n)), std::vector<std::string>{"您好，请问有什么可以帮您？"})
            << n;
    EXPECT_EQ(run_log.back(), "✅ 所有任务执行完成");
}

}  // namespace
}  // namespace korvane::testing
