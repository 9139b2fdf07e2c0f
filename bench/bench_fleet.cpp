// Many PCs on one queue: 40 processes, each a PC with its own connection and the runner the
// agent runs (its executor sending to a client that only counts), claim and work 20,000
// recipient sends from a PostgreSQL server of their own. Prints sends per second, the queue
// connection's round trips per send and the 99th percentile of the claim latency, and
// fails when any recipient got a task twice or not at all.
//   bench_fleet [pcs] [sends]        (KORVANE_FLEET_DB=<conninfo>: use that server instead)
// Processes rather than threads: the desktop lease is one per process, as on real PCs.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <vector>

#include "pg_cluster.h"
#include "platform/clock.h"
#include "platform/memory/memory_desktop.h"
#include "utils/fleet/fleet_runner.h"
#include "utils/massmsg/task_file.h"

using namespace korvane;
namespace fs = std::filesystem;

namespace {

constexpr int kRecipientsPerTask = 20;

// Half as many accounts as PCs, each PC holding two neighbouring ones: every account is on
// several PCs, so their claims meet.
int account_count(int pcs) { return std::max(1, pcs / 2); }

std::string account_name(int i) { return "wxid_bench_" + std::to_string(i); }

// One PC: works the queue until no task is open, then writes what it saw to `out`.
int run_pc(const std::string& db, int pc, int pcs, const fs::path& out) {
    platform::VirtualClock clock;
    platform::memory::MemoryDesktop desktop{clock};
    LiveSettings settings;
    std::atomic<bool> stop{false};
    flow::FlowContext ctx(desktop, settings, stop, [](const std::string&) {});
    std::vector<std::string> sends;
    std::string open_chat;
    massmsg::ChatBridge chat;
    chat.open_chat = [&](const std::string& name) {
        open_chat = name;
        return std::optional<bool>(true);
    };
    chat.send_message = [&](const std::string& text) { sends.push_back(text + "|" + open_chat); };
    chat.send_attachment = [](const std::string&, const std::string&) {};
    chat.serve = [](const std::string&) { return true; };
    const int n = account_count(pcs);
    const std::vector<std::string> accounts = {account_name(pc % n), account_name((pc + 1) % n)};
    fleet::FleetSettings fs_settings{db, "", "pc-" + std::to_string(pc), std::chrono::seconds(60), 0.02};
    fleet::FleetRunner runner(ctx, chat, fs_settings, [&] { return accounts; });
    std::vector<long long> claims;
    runner.on_claim_timed([&](std::chrono::nanoseconds t) { claims.push_back(static_cast<long long>(t.count())); });
    // Stops the runner once the queue has nothing open.
    std::thread watcher([&] {
        fleet::Pg own(db);
        while (!stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            try {
                if (own.query("SELECT 1 FROM fleet_tasks WHERE status IN ('待执行', '进行中') LIMIT 1").empty()) stop = true;
            } catch (const fleet::PgError&) {
            }
        }
    });
    runner.run();
    stop = true;
    watcher.join();
    std::ofstream f(out);
    f << runner.round_trips() << "\n" << claims.size() << "\n";
    for (long long c : claims) f << c << "\n";
    f << sends.size() << "\n";
    for (const std::string& s : sends) f << s << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int pcs = argc > 1 ? std::atoi(argv[1]) : 40;
    const int sends = argc > 2 ? std::atoi(argv[2]) : 20000;
    const int tasks = sends / kRecipientsPerTask;
    std::string db;
    if (const char* given = std::getenv("KORVANE_FLEET_DB")) {
        db = given;
    } else {
        auto& cluster = testing::PgCluster::shared();
        if (!cluster.up()) {
            std::printf("bench_fleet skipped: no PostgreSQL server: %s\n", cluster.why_not().c_str());
            return 0;
        }
        db = cluster.fresh_database();
    }
    {
        fleet::Pg pg(db);
        fleet::FleetStore store(pg, "operator", std::chrono::seconds(60));
        store.migrate();
        pg.exec("TRUNCATE fleet_tasks, fleet_journal, fleet_pcs");
        for (int t = 0; t < tasks; ++t) {
            std::vector<massmsg::ContactRecord> contacts;
            for (int r = 0; r < kRecipientsPerTask; ++r) contacts.push_back({"客户" + std::to_string(r), "", "", "", "", "", "", ""});
            const std::string account = account_name(t % account_count(pcs));
            store.add_task(account,
                           massmsg::make_task(0, contacts, {{"文本", "任务" + std::to_string(t)}}, "", 1000, 0, account).dump(),
                           kRecipientsPerTask);
        }
    }
    const fs::path dir = fs::temp_directory_path() / ("korvane-bench-fleet-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::fflush(stdout);
    const auto started = std::chrono::steady_clock::now();
    std::vector<pid_t> children;
    for (int pc = 0; pc < pcs; ++pc) {
        const pid_t child = ::fork();
        if (child == 0) ::_exit(run_pc(db, pc, pcs, dir / ("pc" + std::to_string(pc))));
        children.push_back(child);
    }
    bool all_ok = true;
    for (const pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        all_ok = all_ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    long long round_trips = 0;
    std::vector<long long> claims;
    std::map<std::string, int> times;
    for (int pc = 0; pc < pcs; ++pc) {
        std::ifstream f(dir / ("pc" + std::to_string(pc)));
        long long rt = 0;
        std::size_t n = 0;
        f >> rt >> n;
        round_trips += rt;
        for (std::size_t i = 0; i < n; ++i) {
            long long c = 0;
            f >> c;
            claims.push_back(c);
        }
        f >> n;
        std::string line;
        std::getline(f, line);
        for (std::size_t i = 0; i < n && std::getline(f, line); ++i) ++times[line];
    }
    fs::remove_all(dir);
    long long sent = 0;
    int duplicates = 0;
    for (const auto& [what, n] : times) {
        sent += n;
        if (n > 1) duplicates += n - 1;
    }
    std::sort(claims.begin(), claims.end());
    const double p99 = claims.empty() ? 0 : claims[std::min(claims.size() - 1, claims.size() * 99 / 100)] / 1e6;
    std::printf("bench_fleet: %d PCs, %lld sends to %zu recipients of %d tasks in %.2f s\n", pcs, sent, times.size(), tasks,
                seconds);
    std::printf("  sends/s: %.0f\n  round trips per send: %.2f\n  claim latency p99: %.2f ms (%zu claims)\n",
                static_cast<double>(sent) / seconds, sent ? static_cast<double>(round_trips) / static_cast<double>(sent) : 0.0,
                p99, claims.size());
    std::printf("  duplicate sends: %d, recipients missed: %lld\n", duplicates,
                static_cast<long long>(tasks) * kRecipientsPerTask - static_cast<long long>(times.size()));
    const bool good = all_ok && duplicates == 0 && static_cast<long long>(times.size()) == static_cast<long long>(tasks) * kRecipientsPerTask;
    return good ? 0 : 1;
}
