// The test harness's own server: one left running by a test process that crashed is stopped
// and removed when the next test process starts its server; a live process's is left alone.

#include "pg_cluster.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

namespace korvane::testing {
namespace {

// A process id that no process has any more.
long dead_pid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

std::filesystem::path our_folder() {
    std::string templ = (std::filesystem::temp_directory_path() / (std::string(PgCluster::kPrefix) + "XXXXXX")).string();
    if (::mkdtemp(templ.data()) == nullptr) return {};
    return templ;
}

void own(const std::filesystem::path& folder, long owner) {
    std::ofstream(folder / PgCluster::kOwnerFile) << owner << '\n';
}

long server_pid(const std::filesystem::path& folder) {
    std::ifstream in(folder / "data" / "postmaster.pid");
    long pid = 0;
    in >> pid;
    return pid;
}

TEST(PgClusterTest, AServerLeftByACrashedProcessIsStoppedAtTheNextStart) {
    KORVANE_REQUIRE_POSTGRES();
    // The owner files are written once the server runs: test processes starting meanwhile
    // sweep too, and must not take the folder while the server is being set up.
    const std::filesystem::path left = our_folder();
    const std::filesystem::path live = our_folder();
    ASSERT_FALSE(left.empty());
    ASSERT_FALSE(live.empty());
    own(live, ::getpid());
    const std::string out =
        [&] {
            std::string text;
            std::unique_ptr<FILE, int (*)(FILE*)> pipe(
                ::popen(("bash " KORVANE_SOURCE_DIR "/scripts/postgres-local.sh start " + left.string() + " 2>&1").c_str(), "r"),
                ::pclose);
            char buf[512];
            while (pipe && std::fgets(buf, sizeof buf, pipe.get()) != nullptr) text += buf;
            return text;
        }();
    ASSERT_NE(out.find("KORVANE_FLEET_DB="), std::string::npos) << out;
    const long postmaster = server_pid(left);
    ASSERT_GT(postmaster, 0);
    ASSERT_EQ(::kill(static_cast<pid_t>(postmaster), 0), 0);
    own(left, dead_pid());

    // Another test process starting now may sweep it first and still be removing it when our
    // sweep passes over the folder (its owner file already gone); either way it goes.
    PgCluster::sweep_stale();
    const auto within_5s = [](const auto& done) {
        for (int i = 0; i < 100 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return done();
    };
    EXPECT_TRUE(within_5s([&] { return !std::filesystem::exists(left); })) << "the crashed process's folder is kept";
    EXPECT_TRUE(std::filesystem::exists(live));
    // pg_ctl stop waits for the server to end; its process is gone or a zombie of nobody here.
    EXPECT_TRUE(within_5s([&] { return ::kill(static_cast<pid_t>(postmaster), 0) != 0; }))
        << "the crashed process's server still runs";
    std::filesystem::remove_all(live);
}

}  // namespace
}  // namespace korvane::testing
