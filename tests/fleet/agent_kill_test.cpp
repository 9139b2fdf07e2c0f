// Two `korvane --agent` processes, each in its own folder with its own demo clients and
// accounts, share one queue on a real server. One dies with SIGKILL in the middle of a task
// (at a chosen point, or whenever the test kills it) and is started again.
//
// How a dead agent's sends are seen: the demo clients keep what they sent in a history folder
// (one file per account, appended as each message lands), and a client started again shows it
// in its chats, as a real client's history survives its PC. So the restarted agent finds the
// earlier sends when it checks a chat, and the test counts every message a recipient got.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "pg_cluster.h"
#include "utils/fleet/fleet_store.h"
#include "utils/massmsg/task_file.h"

namespace korvane::fleet {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Each account sends two tasks to the demo clients' two chats.
const std::vector<std::string> kRecipients = {"孙八", "钱七"};
const std::vector<std::vector<massmsg::MessageItem>> kTasks = {{{"文本", "你好"}, {"文本", "新品到店"}},
                                                               {{"文本", "周末特价"}}};

class Agent {
public:
    Agent(fs::path folder, const std::string& db, const std::string& pc, int first_account, fs::path history)
        : folder_(std::move(folder)), first_account_(first_account), history_(std::move(history)) {
        fs::create_directories(folder_ / "config");
        std::ofstream(folder_ / "config" / "fleet.ini") << "[Fleet]\ndatabase = " << db << "\npc_name = " << pc
                                                        << "\nclaim_timeout = 10\n";
    }
    ~Agent() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    void start(int power_cut = 0) {
        pid_ = ::fork();
        if (pid_ != 0) return;
        if (::chdir(folder_.c_str()) != 0) ::_exit(126);
        const int out = ::open("agent.out", O_WRONLY | O_CREAT | O_APPEND, 0644);
        ::dup2(out, 1);
        ::dup2(out, 2);
        const std::string first = "--demo-first-account=" + std::to_string(first_account_);
        const std::string history = "--demo-history=" + history_.string();
        const std::string cut = "--demo-power-cut=" + std::to_string(power_cut);
        ::execl(KORVANE_BINARY, KORVANE_BINARY, "--agent", first.c_str(), history.c_str(), cut.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Waits for the process to end; its wait status.
    int wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
        return status;
    }
    void signal(int sig) { ::kill(pid_, sig); }
    std::string output() const {
        std::ifstream in(folder_ / "agent.out");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    fs::path folder_;
    int first_account_;
    fs::path history_;
    pid_t pid_ = 0;
};

// Every text each recipient got from an account, in order, from the clients' history.
std::map<std::string, std::vector<std::string>> received(const fs::path& history, const std::string& account) {
    std::map<std::string, std::vector<std::string>> out;
    std::ifstream in(history / (account + ".history"));
    std::string line;
    while (std::getline(in, line)) {
        const auto a = line.find('\t');
        const auto b = line.find('\t', a + 1);
        out[line.substr(0, a)].push_back(line.substr(b + 1));
    }
    return out;
}

std::size_t lines_in(const fs::path& file) {
    std::ifstream in(file);
    std::size_t n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
}

struct KillCase {
    const char* name;
    int power_cut;          // the agent dies right after this many messages left it; 0: the test kills it
    std::size_t kill_after;  // the test kills it once this many messages left it
    const char* restart_line;  // what the restarted agent says when it checks the chat; empty: any
};

class AgentKillTest : public ::testing::TestWithParam<KillCase> {};

TEST_P(AgentKillTest, EveryRecipientGetsTheTaskOnceAndTheJournalHasEverySend) {
    KORVANE_REQUIRE_POSTGRES();
    const KillCase c = GetParam();
    const std::string db = testing::PgCluster::shared().fresh_database();
    Pg pg(db);
    FleetStore store(pg, "operator", 10s);
    store.migrate();
    const fs::path root = fs::temp_directory_path() / ("korvane-agents-" + std::to_string(::getpid()) + "-" + c.name);
    fs::remove_all(root);
    const fs::path history = root / "history";
    fs::create_directories(history);

    // Agent A has demo accounts 3 and 4, agent B 5 and 6.
    const std::vector<std::string> accounts = {"wxid_korvane_demo3", "wxid_korvane_demo4", "wxid_korvane_demo5",
                                               "wxid_korvane_demo6"};
    std::vector<massmsg::ContactRecord> contacts;
    for (const auto& n : kRecipients) contacts.push_back({n, "", "", "", "", "", "", ""});
    std::map<std::int64_t, std::string> task_account;
    for (const auto& messages : kTasks)
        for (const std::string& account : accounts)
            task_account[store.add_task(account, massmsg::make_task(0, contacts, messages, "", 100, 0, account).dump(),
                                        2)] = account;
    const std::int64_t orphan =
        store.add_task("wxid_nobody", massmsg::make_task(0, contacts, kTasks[0], "", 100, 0).dump(), 2);

    Agent a(root / "a", db, "pc-a", 2, history);
    Agent b(root / "b", db, "pc-b", 4, history);
    a.start(c.power_cut);
    b.start();
    if (c.power_cut > 0) {
        const int status = a.wait();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << a.output();
    } else {
        const auto until = std::chrono::steady_clock::now() + 120s;
        while (lines_in(history / "wxid_korvane_demo3.history") < c.kill_after) {
            ASSERT_LT(std::chrono::steady_clock::now(), until) << a.output();
            std::this_thread::sleep_for(20ms);
        }
        a.signal(SIGKILL);
        a.wait();
    }
    a.start();
    const std::string before_restart = a.output();

    const auto until = std::chrono::steady_clock::now() + 240s;
    for (;;) {
        std::size_t finished = 0;
        for (const FleetTask& t : store.tasks())
            if (task_account.count(t.id) && t.status != "待执行" && t.status != "进行中") ++finished;
        if (finished == task_account.size()) break;
        ASSERT_LT(std::chrono::steady_clock::now(), until) << a.output() << b.output();
        std::this_thread::sleep_for(200ms);
    }
    a.signal(SIGTERM);
    b.signal(SIGTERM);
    for (Agent* agent : {&a, &b}) {
        const int status = agent->wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << agent->output();
        EXPECT_NE(agent->output().find("🔚 本机已停止领取群发任务"), std::string::npos);
    }

    if (*c.restart_line != '\0') {
        EXPECT_NE(a.output().find(c.restart_line, before_restart.size()), std::string::npos) << a.output();
    }
    for (const std::string& account : accounts) {
        const auto got = received(history, account);
        for (const std::string& n : kRecipients)
            EXPECT_EQ(got.count(n) ? got.at(n) : std::vector<std::string>{},
                      (std::vector<std::string>{"你好", "新品到店", "周末特价"}))
                << account << " → " << n;
    }
    for (const FleetTask& t : store.tasks()) {
        if (t.id == orphan) {
            EXPECT_EQ(t.status, "待执行");
            EXPECT_EQ(t.holder, "");
            continue;
        }
        EXPECT_EQ(t.status, "已完成") << t.id;
        EXPECT_EQ(t.sent, 2) << t.id;
        // One settled row per recipient, done, from the PC that has the account.
        std::vector<std::string> rows;
        for (const FleetRow& r : store.recent("", 1000))
            if (r.row.task_id == t.id) rows.push_back(r.row.target + " " + journal::outcome_code(r.row.outcome) + " " + r.pc);
        std::sort(rows.begin(), rows.end());
        const std::string pc = t.account <= "wxid_korvane_demo4" ? "pc-a" : "pc-b";
        std::vector<std::string> expected;
        for (const std::string& n : kRecipients) expected.push_back(n + " done " + pc);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(rows, expected) << "task " << t.id;
    }
    fs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(Kills, AgentKillTest,
                         ::testing::Values(KillCase{"between_two_messages", 3, 0, "🔎 钱七 上次发送未确认，聊天中已有 1/2 条，只发其余的"},
                                           KillCase{"whenever", 0, 4, ""}),
                         [](const ::testing::TestParamInfo<KillCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvane::fleet
