#pragma once
// The ways a real client misbehaves on an operator's PC, on request: a scenario sets a seeded
// schedule (one fault every so many seconds of the desktop's clock) or injects one fault at a
// moment it chooses. Each fault ends by itself where a real one would (the banner stays until
// closed, the restarted client comes back, the operator lets go of the foreground).

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/memory/memory_desktop.h"
#include "sim/account.h"

namespace korvane::sim {

class SimClient;

enum class FaultKind {
    UpdatePrompt,        // "微信更新" asks to update now, in front of the client
    NetworkBanner,       // "网络连接已断开" lies across the top of the main window
    FileTransferWindow,  // a "文件传输" window opens in front and takes the foreground
    SlowReactions,       // every reaction takes 3 × its time for two minutes
    MissingElement,      // a navigation button is missing for a few seconds
    Minimised,           // the main window is minimised
    Covered,             // the operator works in a window over the client for a minute
    Restart,             // the process ends and the client comes back 20 s later
    LoggedOut,           // the login window instead of the main window for three minutes
    ClipboardTaken,      // the operator copies something right after the program's next copy
};

// Short names for reports: "update-prompt", "network-banner", …
const char* fault_name(FaultKind kind);
std::vector<FaultKind> all_fault_kinds();

// What the faults act on: the clients running now, and the way a client comes back.
class ClientRoster {
public:
    virtual ~ClientRoster() = default;
    // Every client stays alive as long as the roster, the ended ones too.
    virtual std::vector<SimClient*> running_clients() const = 0;
    // Starts the client again, signed in with this account (its process had ended).
    virtual SimClient& relaunch(Account account) = 0;
};

// The identifiers of the client's own windows that open unasked; the flows hold theirs apart.
struct FaultWindows {
    static constexpr const char* kUpdateClass = "mmui::UpdateWindow";
    static constexpr const char* kUpdateName = "微信更新";
    static constexpr const char* kUpdateLater = "以后再说";
    static constexpr const char* kUpdateNow = "立即更新";
    static constexpr const char* kBannerClass = "mmui::NetworkTipWindow";
    static constexpr const char* kBannerName = "网络连接已断开";
    static constexpr const char* kTransferClass = "mmui::FileTransferWindow";
    static constexpr const char* kTransferName = "文件传输";
    static constexpr const char* kClose = "关闭";
    static constexpr const char* kLoginClass = "mmui::LoginWindow";
};

struct FaultPlan {
    double every_seconds = 600;  // one fault this often; the first after one period
    std::uint32_t seed = 1;
    std::vector<FaultKind> kinds = all_fault_kinds();
};

class FaultSchedule {
public:
    FaultSchedule(platform::memory::MemoryDesktop& desktop, ClientRoster& roster, FaultPlan plan);
    ~FaultSchedule();
    FaultSchedule(const FaultSchedule&) = delete;
    FaultSchedule& operator=(const FaultSchedule&) = delete;

    // Ends the faults whose time is over and injects the one due now. Any thread may call it;
    // a call while another runs does nothing.
    void tick();
    // One fault now, on this client; the schedule's own time table is not touched.
    void inject(FaultKind kind, SimClient& client);

    std::map<FaultKind, int> injected() const;
    // The operator's program (a Notepad window), once a fault has opened it; 0 before.
    platform::NativeHandle operator_window() const;
    // Faults still waiting to end (a client yet to come back, a banner yet to go).
    bool settled() const;

private:
    void inject_locked(FaultKind kind, SimClient& client);
    void after(double seconds, std::function<void()> action);
    void end_and_relaunch(long pid, Account account, double back_after);
    // The operator's Notepad, opened on first use.
    platform::memory::MemoryNodePtr operator_notepad();

    platform::memory::MemoryDesktop& desktop_;
    ClientRoster& roster_;
    FaultPlan plan_;
    // One injection at a time; always taken inside the desktop's lock.
    std::mutex tick_mutex_;
    std::mt19937 random_;
    double next_at_;
    long operator_pid_ = 0;
    platform::memory::MemoryNodePtr operator_window_;
    std::atomic<platform::NativeHandle> operator_handle_{0};
    // Set while the operator waits to copy after the program's next copy.
    std::atomic<bool> copy_after_next_{false};
    std::atomic<long> operator_process_{0};
    // The faults' ends and counts; taken last.
    mutable std::mutex pending_mutex_;
    std::map<FaultKind, int> injected_;
    struct Pending {
        double at;
        std::function<void()> action;
    };
    std::vector<Pending> pending_;
};

// A clock that runs a fault schedule whenever time passes for the program (each sleep), so
// faults land between the program's steps as they would on a PC.
class FaultClock final : public platform::Clock {
public:
    explicit FaultClock(platform::Clock& inner) : inner_(inner) {}
    double steady_seconds() const override { return inner_.steady_seconds(); }
    platform::LocalTime local_now() const override { return inner_.local_now(); }
    void sleep(double seconds) override;
    void attach(FaultSchedule* schedule);

private:
    platform::Clock& inner_;
    std::mutex mutex_;
    FaultSchedule* schedule_ = nullptr;
};

}  // namespace korvane::sim
