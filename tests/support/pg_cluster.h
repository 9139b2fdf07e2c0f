#pragma once
// A PostgreSQL server of the test process's own, started once in a temporary folder by
// scripts/postgres-local.sh (on a unix socket, as an unprivileged user when the tests run as
// root) and stopped when the process ends. Each test takes a fresh database on it. A process
// that crashed leaves its server running: the next start stops every server whose owning
// process is gone.

#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

#include "utils/fleet/pg.h"

namespace korvane::testing {

class PgCluster {
public:
    static PgCluster& shared() {
        static PgCluster cluster;
        return cluster;
    }

    bool up() const { return !conninfo_.empty(); }
    // Why the server could not be started (the script's last line).
    const std::string& why_not() const { return why_not_; }

    // A new, empty database; its connection string.
    std::string fresh_database() {
        std::lock_guard<std::mutex> lock(mutex_);
        const std::string name = "t" + std::to_string(::getpid()) + "_" + std::to_string(++databases_);
        fleet::Pg admin(conninfo_);
        admin.exec("CREATE DATABASE " + name);
        return with_database(name);
    }
    void stop() { run(std::string("bash ") + script() + " stop " + folder_.string()); }
    // Starts it again on the same folder and socket.
    void start() { run(std::string("bash ") + script() + " start " + folder_.string()); }

    ~PgCluster() {
        if (folder_.empty()) return;
        stop();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    // Stops and removes the servers of test processes that ended without stopping them: a
    // folder of ours whose owner file names a process that is gone. A folder without the file
    // is being set up by a live process and is left alone. The folders removed.
    static int sweep_stale() {
        int removed = 0;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path(), ec)) {
            const std::filesystem::path folder = entry.path();
            if (folder.filename().string().rfind(kPrefix, 0) != 0) continue;
            std::ifstream owner(folder / kOwnerFile);
            long pid = 0;
            if (!(owner >> pid) || pid <= 0) continue;
            if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
            run(std::string("bash ") + script() + " stop " + folder.string() + " 2>&1");
            std::filesystem::remove_all(folder, ec);
            if (!std::filesystem::exists(folder)) ++removed;
        }
        return removed;
    }
    static constexpr const char* kPrefix = "korvane-pg-";
    static constexpr const char* kOwnerFile = "owner.pid";

private:
    PgCluster() {
        sweep_stale();
        std::string templ = (std::filesystem::temp_directory_path() / (std::string(kPrefix) + "XXXXXX")).string();
        if (::mkdtemp(templ.data()) == nullptr) {
            why_not_ = "no temporary folder";
            return;
        }
        folder_ = templ;
        std::ofstream(folder_ / kOwnerFile) << ::getpid() << '\n';
        const std::string out = run(std::string("bash ") + script() + " start " + folder_.string() + " 2>&1");
        const std::string key = "KORVANE_FLEET_DB=";
        const auto at = out.find(key);
        if (at == std::string::npos) {
            why_not_ = out.empty() ? "scripts/postgres-local.sh printed nothing" : out;
            return;
        }
        std::string line = out.substr(at + key.size());
        line = line.substr(0, line.find('\n'));
        base_ = line.substr(0, line.rfind("dbname="));
        conninfo_ = line;
    }

    static const char* script() { return KORVANE_SOURCE_DIR "/scripts/postgres-local.sh"; }

    std::string with_database(const std::string& name) const { return base_ + "dbname=" + name; }

    static std::string run(const std::string& command) {
        std::string out;
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
        if (!pipe) return out;
        std::array<char, 512> buf{};
        while (std::fgets(buf.data(), static_cast<int>(buf.size()), pipe.get()) != nullptr) out += buf.data();
        return out;
    }

    std::mutex mutex_;
    std::filesystem::path folder_;
    std::string conninfo_;
    std::string base_;
    std::string why_not_;
    int databases_ = 0;
};

// Skips the test, saying why, when this machine cannot run a PostgreSQL server.
#define KORVANE_REQUIRE_POSTGRES()                                                                      \
    do {                                                                                                \
        if (!::korvane::testing::PgCluster::shared().up())                                              \
            GTEST_SKIP() << "no PostgreSQL server: " << ::korvane::testing::PgCluster::shared().why_not(); \
    } while (0)

}  // namespace korvane::testing
