#include "sim/faults.h"

#include <algorithm>

#include "sim/client.h"

namespace korvane::sim {

using platform::ControlType;
using platform::Rect;
using platform::memory::MemoryNodePtr;
using platform::memory::NodeProps;
using Lock = std::lock_guard<std::recursive_mutex>;

namespace {

constexpr double kSlowFor = 120;
constexpr double kMissingFor = 5;
constexpr double kCoveredFor = 60;
constexpr double kBackAfterRestart = 20;
constexpr double kLoggedOutFor = 180;
constexpr double kClipboardWait = 600;

// A rectangle w × h at dx, dy from the main window's corner.
Rect over_window(const SimClient& client, long dx, long dy, long w, long h) {
    return client.at(dx, dy, dx + w, dy + h);
}

}  // namespace

const char* fault_name(FaultKind kind) {
    switch (kind) {
        case FaultKind::UpdatePrompt: return "update-prompt";
        case FaultKind::NetworkBanner: return "network-banner";
        case FaultKind::FileTransferWindow: return "file-transfer-window";
        case FaultKind::SlowReactions: return "slow-reactions";
        case FaultKind::MissingElement: return "missing-element";
        case FaultKind::Minimised: return "minimised";
        case FaultKind::Covered: return "covered";
        case FaultKind::Restart: return "restart";
        case FaultKind::LoggedOut: return "logged-out";
        case FaultKind::ClipboardTaken: return "clipboard-taken";
    }
    return "?";
}

std::vector<FaultKind> all_fault_kinds() {
    return {FaultKind::UpdatePrompt, FaultKind::NetworkBanner, FaultKind::FileTransferWindow,
            FaultKind::SlowReactions, FaultKind::MissingElement, FaultKind::Minimised,
            FaultKind::Covered,       FaultKind::Restart,        FaultKind::LoggedOut,
            FaultKind::ClipboardTaken};
}

FaultSchedule::FaultSchedule(platform::memory::MemoryDesktop& desktop, ClientRoster& roster, FaultPlan plan)
    : desktop_(desktop),
      roster_(roster),
      plan_(std::move(plan)),
      random_(plan_.seed),
      next_at_(desktop.clock().steady_seconds() + plan_.every_seconds) {
    // Runs under the desktop's lock, right after the clipboard changed.
    desktop_.on_clipboard([this](std::uint64_t) {
        if (desktop_.clipboard_owner() != 0 || !copy_after_next_.exchange(false)) return;
        desktop_.program_copies(operator_process_.load(), "操作员刚复制的文字");
    });
}

FaultSchedule::~FaultSchedule() { desktop_.on_clipboard(nullptr); }

MemoryNodePtr FaultSchedule::operator_notepad() {
    if (!operator_window_ || !operator_window_->is_alive()) {
        operator_pid_ = desktop_.add_process("notepad.exe");
        operator_process_ = operator_pid_;
        operator_window_ =
            desktop_.open_window({"无标题 - 记事本", "Notepad", "", ControlType::Window, Rect{0, 0, 800, 600}}, operator_pid_);
        operator_window_->add_child({"文本编辑器", "Edit", "", ControlType::Edit, Rect{0, 30, 800, 600}})->set_focus();
        operator_handle_ = operator_window_->native_window_handle();
        // The operator goes on working behind the client until a fault needs them.
        desktop_.minimise(operator_handle_);
    }
    return operator_window_;
}

void FaultSchedule::after(double seconds, std::function<void()> action) {
    std::lock_guard<std::mutex> lock(pending_mutex_);
    pending_.push_back({desktop_.clock().steady_seconds() + seconds, std::move(action)});
}

void FaultSchedule::tick() {
    // The desktop's lock first, as inject() (called from the desktop's hooks) takes them.
    Lock desktop_lock(desktop_.mutex());
    std::unique_lock<std::mutex> lock(tick_mutex_, std::try_to_lock);
    if (!lock.owns_lock()) return;
    const double now = desktop_.clock().steady_seconds();
    // What ends now; an action may schedule more.
    std::vector<Pending> due;
    std::unique_lock<std::mutex> pending_lock(pending_mutex_);
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->at <= now) {
            due.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    pending_lock.unlock();
    std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) { return a.at < b.at; });
    for (Pending& p : due) p.action();
    if (plan_.kinds.empty() || plan_.every_seconds <= 0 || now < next_at_) return;
    while (next_at_ <= now) next_at_ += plan_.every_seconds;
    const std::vector<SimClient*> clients = roster_.running_clients();
    // The draws do not depend on how many clients run, so one seed gives one sequence of kinds.
    const FaultKind kind = plan_.kinds[std::uniform_int_distribution<std::size_t>(0, plan_.kinds.size() - 1)(random_)];
    const std::size_t pick = std::uniform_int_distribution<std::size_t>(0, 1023)(random_);
    if (clients.empty()) return;
    inject_locked(kind, *clients[pick % clients.size()]);
}

void FaultSchedule::inject(FaultKind kind, SimClient& client) {
    Lock desktop_lock(desktop_.mutex());
    std::lock_guard<std::mutex> lock(tick_mutex_);
    inject_locked(kind, client);
}

void FaultSchedule::end_and_relaunch(long pid, Account account, double back_after) {
    desktop_.end_process(pid);
    after(back_after, [this, account = std::move(account)]() mutable { roster_.relaunch(std::move(account)); });
}

void FaultSchedule::inject_locked(FaultKind kind, SimClient& client) {
    Lock desktop_lock(desktop_.mutex());
    if (!client.running()) return;
    {
        std::lock_guard<std::mutex> lock(pending_mutex_);
        ++injected_[kind];
    }
    const MemoryNodePtr main = client.main_window();
    const platform::NativeHandle main_handle = main->native_window_handle();
    switch (kind) {
        case FaultKind::UpdatePrompt: {
            MemoryNodePtr w = client.open_popup(NodeProps{FaultWindows::kUpdateName, FaultWindows::kUpdateClass, "",
                                                          ControlType::Window, over_window(client, 160, 220, 380, 220)},
                                                kWindowDelay);
            desktop_.set_topmost(w->native_window_handle(), true);
            w->add_child({"发现新版本，是否现在更新？", "mmui::XTextView", "", ControlType::Text, over_window(client, 180, 250, 340, 40)});
            w->add_child({FaultWindows::kUpdateNow, "mmui::XOutlineButton", "", ControlType::Button,
                          over_window(client, 200, 380, 120, 36)})
                ->on_click([this, pid = client.pid(), &client](platform::memory::MemoryNode&, platform::MouseButton) {
                    // Updating ends the client; it comes back once the update is in.
                    end_and_relaunch(pid, client.account(), kBackAfterRestart);
                });
            std::weak_ptr<platform::memory::MemoryNode> weak = w;
            w->add_child({FaultWindows::kUpdateLater, "mmui::XOutlineButton", "", ControlType::Button,
                          over_window(client, 380, 380, 120, 36)})
                ->on_click([weak](platform::memory::MemoryNode&, platform::MouseButton) {
                    if (auto window = weak.lock()) window->remove();
                });
            break;
        }
        case FaultKind::NetworkBanner:
        case FaultKind::FileTransferWindow: {
            const bool banner = kind == FaultKind::NetworkBanner;
            const Rect rect = banner ? over_window(client, 60, 25, 632, 70) : over_window(client, 200, 100, 460, 520);
            MemoryNodePtr w = client.open_popup(
                NodeProps{banner ? FaultWindows::kBannerName : FaultWindows::kTransferName,
                          banner ? FaultWindows::kBannerClass : FaultWindows::kTransferClass, "", ControlType::Window, rect},
                kWindowDelay);
            // The banner lies over the client; the transfer window is an ordinary one in front.
            if (banner) desktop_.set_topmost(w->native_window_handle(), true);
            w->add_child({banner ? "网络连接已断开，请检查网络设置" : "暂无传输中的文件", "mmui::XTextView", "", ControlType::Text,
                          Rect{rect.left + 10, rect.top + 10, rect.right - 80, rect.top + 50}});
            std::weak_ptr<platform::memory::MemoryNode> weak = w;
            w->add_child({FaultWindows::kClose, "mmui::XButton", "", ControlType::Button,
                          Rect{rect.right - 60, rect.top + 10, rect.right - 20, rect.top + 40}})
                ->on_click([weak](platform::memory::MemoryNode&, platform::MouseButton) {
                    if (auto window = weak.lock()) window->remove();
                });
            break;
        }
        case FaultKind::SlowReactions:
            client.set_reaction_scale(kSlowestReaction);
            after(kSlowFor, [&client, main] {
                if (main->is_alive()) client.set_reaction_scale(1.0);
            });
            break;
        case FaultKind::MissingElement: {
            const auto buttons = client.navigation_bar()->memory_children();
            if (buttons.empty()) break;
            const MemoryNodePtr gone = buttons[std::uniform_int_distribution<std::size_t>(0, buttons.size() - 1)(random_)];
            gone->set_hidden(true);
            after(kMissingFor, [gone] { gone->set_hidden(false); });
            break;
        }
        case FaultKind::Minimised:
            desktop_.minimise(main_handle);
            break;
        case FaultKind::Covered: {
            operator_notepad();
            const Rect over = main->bounding_rectangle();
            const platform::NativeHandle mine = operator_window_->native_window_handle();
            desktop_.restore(mine);
            desktop_.move_window(mine, over.left - 20, over.top - 20, over.width() + 40, over.height() + 40);
            // Pinned on top by the operator, so it covers even a client placed always-on-top.
            desktop_.set_topmost(mine, true);
            desktop_.operator_works_in(mine);
            after(kCoveredFor, [this, mine] {
                desktop_.set_topmost(mine, false);
                desktop_.operator_lets_go();
                desktop_.minimise(mine);
            });
            break;
        }
        case FaultKind::Restart:
            end_and_relaunch(client.pid(), client.account(), kBackAfterRestart);
            break;
        case FaultKind::LoggedOut: {
            // The client's windows close and the login window of the same process is all that
            // shows; once the operator signs in again the client starts afresh.
            const long pid = client.pid();
            const Rect frame = over_window(client, 0, 0, 280, 380);
            const Rect enter = over_window(client, 60, 280, 160, 40);
            for (const MemoryNodePtr& w : desktop_.windows())
                if (w->process_id() == pid) w->remove();
            MemoryNodePtr login =
                desktop_.open_window({"微信", FaultWindows::kLoginClass, "", ControlType::Window, frame}, pid);
            login->add_child({"进入微信", "mmui::XOutlineButton", "", ControlType::Button, enter});
            after(kLoggedOutFor, [this, pid, account = client.account()]() mutable {
                end_and_relaunch(pid, std::move(account), 1);
            });
            break;
        }
        case FaultKind::ClipboardTaken:
            operator_notepad();
            copy_after_next_ = true;
            // A copy that never comes within ten minutes leaves the operator's wish behind.
            after(kClipboardWait, [this] { copy_after_next_ = false; });
            break;
    }
}

std::map<FaultKind, int> FaultSchedule::injected() const {
    std::lock_guard<std::mutex> lock(pending_mutex_);
    return injected_;
}

platform::NativeHandle FaultSchedule::operator_window() const { return operator_handle_.load(); }

bool FaultSchedule::settled() const {
    std::lock_guard<std::mutex> lock(pending_mutex_);
    return pending_.empty();
}

void FaultClock::sleep(double seconds) {
    inner_.sleep(seconds);
    FaultSchedule* schedule = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        schedule = schedule_;
    }
    if (schedule) schedule->tick();
}

void FaultClock::attach(FaultSchedule* schedule) {
    std::lock_guard<std::mutex> lock(mutex_);
    schedule_ = schedule;
}

}  // namespace korvane::sim
