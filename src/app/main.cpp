// Korvane: start-up. The application object, the claim of the working folder (a second copy
// on the same folder stops here), the log file, then the controller, which builds and shows
// the window and loads the configuration; then the event loop.

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <atomic>
#include <csignal>
#include <iostream>
#include <cstring>
#include <memory>
#include <mutex>

#include "app/single_copy.h"
#include "host/host_desktop.h"
#include "controller/fleet_agent.h"
#include "controller/keychain_credential_store.h"
#include "controller/weixin_controller.h"
#include "platform/clock.h"
#include "utils/core/console.h"
#include "view/message_log_file.h"
#include "view/qt_translations.h"
#include "view/weixin_view.h"

namespace {

std::atomic<bool> agent_stop{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void on_stop_signal(int) { agent_stop = true; }

// "--name=value" among the arguments, or nothing.
const char* option(int argc, char** argv, const char* name) {
    const std::size_t n = std::strlen(name);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], name, n) == 0 && argv[i][n] == '=') return argv[i] + n + 1;
    return nullptr;
}

bool has_flag(int argc, char** argv, const char* flag) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], flag) == 0) return true;
    return false;
}

// On the simulated desktop: --demo-faults makes the demo clients misbehave, one fault a
// minute (--demo-faults=SECONDS sets the gap, --demo-fault-seed=N the draw).
korvane::host::DemoSetup demo_setup(int argc, char** argv) {
    korvane::host::DemoSetup demo;
    if (const char* v = option(argc, argv, "--demo-first-account")) demo.first_account = std::atoi(v);
    if (const char* v = option(argc, argv, "--demo-history")) demo.history_folder = v;
    if (const char* v = option(argc, argv, "--demo-power-cut")) demo.power_cut_after_sends = std::atoi(v);
    if (has_flag(argc, argv, "--demo-faults")) demo.fault_every_seconds = 60;
    if (const char* v = option(argc, argv, "--demo-faults")) demo.fault_every_seconds = std::atof(v);
    if (const char* v = option(argc, argv, "--demo-fault-seed")) demo.fault_seed = static_cast<unsigned>(std::atol(v));
    return demo;
}

// `korvane --agent`: no window; works the fleet's queue until SIGTERM or SIGINT (Ctrl+C).
// On the simulated desktop --demo-first-account=N, --demo-history=DIR and
// --demo-power-cut=N set up its demo clients. `korvane --agent --set-fleet-password` stores the
// database password read from standard input in the credential store and ends.
int run_agent(int argc, char** argv) {
    using namespace korvane;
    QCoreApplication app(argc, argv);
    const app::SingleCopy copy(QDir::currentPath());
    if (!copy.claimed()) {
        console_line(copy.refusal().toStdString());
        return 1;
    }
    if (has_flag(argc, argv, "--set-fleet-password")) {
        // The password comes on standard input, so it stands in no command line or file.
        std::string secret;
        std::getline(std::cin, secret);
        controller::KeychainCredentialStore credentials;
        try {
            credentials.write(controller::kFleetPasswordKey, secret);
        } catch (const platform::CredentialStoreError& e) {
            console_line(std::string("❌ 队列数据库密码未能存入凭据存储: ") + e.what());
            return 1;
        }
        console_line("✅ 队列数据库密码已存入凭据存储");
        return 0;
    }
    const host::DemoSetup demo = demo_setup(argc, argv);

    platform::RealClock clock;
    view::MessageLogFile log_file(std::filesystem::path("log"), clock.local_now());
    std::mutex log_mutex;
    const LineSink log = [&](const std::string& line) {
        const std::string stamped = view::message_log_line(clock.local_now(), line);
        std::lock_guard<std::mutex> lock(log_mutex);
        console_line(stamped);
        if (log_file.is_open()) log_file.write_record(stamped);
    };
    std::signal(SIGINT, on_stop_signal);
    std::signal(SIGTERM, on_stop_signal);
    std::unique_ptr<host::HostDesktop> desktop = host::make_host_desktop(clock, demo);
    log(desktop->description());
    std::unique_ptr<platform::ThreadScope> scope = desktop->desktop().enter_thread();
    controller::KeychainCredentialStore credentials;
    const int code = controller::run_fleet_agent(desktop->desktop(), credentials, agent_stop, log);
    // An agent's log is kept: it may have run for days, and the retention is the window's rule.
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace korvane;
    if (has_flag(argc, argv, "--agent")) return run_agent(argc, argv);
    QApplication app(argc, argv);
    // One copy per working folder, settled before any file there is opened (the log included).
    const app::SingleCopy copy(QDir::currentPath());
    if (!copy.claimed()) {
        console_line(copy.refusal().toStdString());
        QMessageBox::warning(nullptr, QStringLiteral("Korvane 已在运行"), copy.refusal());
        return 1;
    }

    const QString translation = view::install_qt_translation(app);
    if (!translation.isEmpty()) console_line(translation.toStdString());
    platform::RealClock clock;
    view::MessageLogFile log_file(std::filesystem::path("log"), clock.local_now());
    std::unique_ptr<host::HostDesktop> desktop = host::make_host_desktop(clock, demo_setup(argc, argv));
    console_line(desktop->description());
    // The GUI thread enters the platform like every worker does, for the whole run. It reads
    // no element tree: the GUI actions that need it run their work on threads of their own.
    std::unique_ptr<platform::ThreadScope> gui_thread_scope = desktop->desktop().enter_thread();
    controller::KeychainCredentialStore credentials;

    int code = 0;
    {
        controller::ControllerServices services;
        services.desktop = &desktop->desktop();
        services.credentials = &credentials;
        services.start_detached = controller::start_detached_program;
        services.working_directory = QDir::currentPath();
        controller::WeixinController controller(std::move(services), [&](controller::WeixinController& c) {
            return std::make_unique<view::WeixinView>(c, log_file.is_open() ? &log_file : nullptr, clock);
        });
        if (!copy.warning().isEmpty()) controller.log(copy.warning());
        code = app.exec();
    }
    log_file.close_and_prune();
    return code;
}
