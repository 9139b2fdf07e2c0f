#pragma once
// A PostgreSQL server of the test process's own, started once in a temporary folder by
// scripts/postgres-local.sh (on a unix socket, as an unprivileged user when the tests run as
// root) and stopped when the process ends. Each test takes a fresh database on it.

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

private:
    PgCluster() {
        std::string templ = (std::filesystem::temp_directory_path() / "korvane-pg-XXXXXX").string();
        if (::mkdtemp(templ.data()) == nullptr) {
            why_not_ = "no temporary folder";
            return;
        }
        folder_ = templ;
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
