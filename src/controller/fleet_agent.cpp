#include "controller/fleet_agent.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "utils/fleet/fleet_runner.h"
#include "utils/formats/file_io.h"
#include "utils/formats/ini.h"
#include "utils/instances/wechat_instances.h"
#include "utils/massmsg/chat_bridge.h"

namespace korvane::controller {

std::string default_pc_name() {
    char buf[256] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0 || buf[0] == '\0') return "pc";
    return buf;
}

FleetConfig read_fleet_config(const std::string& path, std::string& error) {
    FleetConfig config;
    error.clear();
    if (!formats::file_exists(path)) return config;
    try {
        const formats::IniDocument doc = formats::load_ini(path);
        config.database = doc.get("Fleet", "database").value_or("");
        config.pc_name = doc.get("Fleet", "pc_name").value_or("");
        if (doc.get("Fleet", "claim_timeout")) config.claim_timeout_seconds = doc.get_int("Fleet", "claim_timeout");
        if (config.claim_timeout_seconds < 5) config.claim_timeout_seconds = 5;
    } catch (const std::exception& e) {
        error = e.what();
    }
    return config;
}

void write_fleet_config(const std::string& path, const FleetConfig& config) {
    formats::IniDocument doc;
    if (formats::file_exists(path)) {
        try {
            doc = formats::load_ini(path);
        } catch (const formats::IniError&) {
            if (formats::keep_unreadable_copy(path).empty())
                throw std::runtime_error(path + " 无法读取，也无法另存一份，未改写");
            doc = formats::IniDocument();
        }
    }
    formats::IniSection* section = doc.section("Fleet");
    if (section == nullptr) section = &doc.add_section("Fleet");
    // The file's values are read with percent references: a literal percent sign is doubled.
    const auto raw = [](std::string value) {
        for (std::size_t at = value.find('%'); at != std::string::npos; at = value.find('%', at + 2))
            value.insert(at, "%");
        return value;
    };
    section->set("database", raw(config.database));
    section->set("pc_name", raw(config.pc_name));
    section->set("claim_timeout", std::to_string(config.claim_timeout_seconds));
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder);
    formats::save_ini(path, doc);
}

int run_fleet_agent(platform::Desktop& desktop, platform::CredentialStore& credentials, const std::atomic<bool>& stop,
                    const LineSink& log, const std::string& config_path) {
    std::string error;
    const FleetConfig config = read_fleet_config(config_path, error);
    if (!error.empty()) {
        log("❌ 读取 " + config_path + " 失败: " + error);
        return 2;
    }
    if (config.database.empty()) {
        log("❌ 未设置队列数据库：请在 " + config_path + " 的 [Fleet] 中填写 database（PostgreSQL 连接串）");
        return 2;
    }
    fleet::FleetSettings settings;
    settings.conninfo = config.database;
    settings.pc = config.pc_name.empty() ? default_pc_name() : config.pc_name;
    settings.claim_timeout = std::chrono::seconds(config.claim_timeout_seconds);
    try {
        settings.password = credentials.read(kFleetPasswordKey).value_or("");
    } catch (const platform::CredentialStoreError& e) {
        log(std::string("⚠️ 凭据存储不可用（") + e.what() + "），连接队列数据库时不带密码");
    }

    LiveSettings live;
    flow::FlowContext context(desktop, live, stop, log);
    context.run_id = journal::run_id("群发", desktop.clock().local_now());
    context.activity = flow::Activity::MassMessaging;
    std::string last_status;
    context.status_sink = [&](const flow::RunStatus& s) {
        std::string line = s.doing;
        if (s.done >= 0 && s.total >= 0) line += " " + std::to_string(s.done) + "/" + std::to_string(s.total);
        // The console shows each new state once, not every second of a wait.
        if (line == last_status || s.next_in_seconds >= 0) return;
        last_status = line;
        console_line("[状态] " + line);
    };

    // The accounts of the running clients, as 刷新微信列表 reads them.
    massmsg::AccountProcesses processes;
    std::vector<std::string> accounts;
    const instances::InstanceListing listing = instances::list_wechat_instances(desktop, "", log, &stop);
    for (const instances::InstanceRow& row : listing.rows) {
        if (row.info.account.empty()) continue;
        processes[row.info.account] = row.pid;
        accounts.push_back(row.info.account);
    }
    if (accounts.empty()) log("⚠️ 没有读到任何微信账号，本机不会领取任务");
    fleet::FleetRunner runner(context, massmsg::chat_bridge(context, processes), settings,
                              [accounts] { return accounts; });
    runner.run();
    return 0;
}

}  // namespace korvane::controller
