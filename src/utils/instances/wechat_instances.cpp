#include "utils/instances/wechat_instances.h"

#include <exception>
#include <filesystem>
#include <stdexcept>

#include "platform/clock.h"
#include "utils/automation/control_search.h"
#include "utils/automation/screen_scale.h"
#include "utils/automation/weixin_surface.h"
#include "utils/automation/window_routines.h"
#include "utils/core/utf8.h"
#include "utils/flow/retry.h"

namespace korvane::instances {

namespace {

using platform::UiElement;

constexpr const char* kProfilePopupClass = "mmui::ProfileUniquePop";
constexpr const char* kNicknameId = "right_v_view.nickname_button_view.display_name_text";
constexpr const char* kAccountId = "right_v_view.user_info_center_view.basic_line_view.ContactProfileTextView";
constexpr const char* kHeadImageId = "head_image_v_view.head_view_";
// The avatar in the client's left bar, from the window's top-left corner, at 100 % scaling.
constexpr long kAvatarDx = 30;
constexpr long kAvatarDy = 40;
// What the client may take to show the pop-up after the click, and to fill in its lines once
// it stands in front: the fixed 1 s once waited after each.
constexpr double kPopupTimeout = 1.0;
constexpr double kLinesTimeout = 1.0;

bool is_popup_of(const UiElement& element, long pid) {
    try {
        return element.ClassName() == kProfilePopupClass && element.ProcessId() == pid;
    } catch (const platform::ElementUnavailable&) {
        return false;  // a window closing meanwhile
    }
}

// The profile pop-up of the client with that process: a top-level window of its process, or
// one inside its main window. Another client's pop-up, left open, is never taken for it.
std::optional<UiElement> find_profile_popup(platform::Desktop& desktop, const UiElement& window, long pid) {
    for (const UiElement& w : UiElement::desktop_root(desktop).child_elements())
        if (is_popup_of(w, pid)) return w;
    return automation::find_control(window, std::string(kProfilePopupClass));
}

// Reads the open pop-up and saves the head image; throws on a failure.
void read_popup(platform::Desktop& desktop, const UiElement& popup, const std::string& image_directory,
                AccountInfo& info, const LineSink& log) {
    automation::bring_window_to_front(popup);
    // The lines are read once the client has filled in the nickname.
    flow::retry_until(desktop.clock(), kLinesTimeout, flow::kSettlePoll, nullptr, [&] {
        return automation::search_control(popup, platform::Conditions::by_automation_id(kNicknameId)).has_value();
    });

    if (auto nick = automation::find_control(popup, std::nullopt, std::nullopt, std::string(kNicknameId),
                                             automation::kDefaultSearchTimeout, 8)) {
        info.nickname = nick->Name();
        log("昵称: " + info.nickname);
    }
    if (auto account = automation::find_control(popup, std::nullopt, std::nullopt, std::string(kAccountId),
                                                automation::kDefaultSearchTimeout, 8)) {
        info.account = account->Name();
        log("微信号: " + info.account);
    }
    const std::optional<UiElement> head = automation::find_control(
        popup, std::nullopt, std::nullopt, std::string(kHeadImageId), automation::kDefaultSearchTimeout, 7);
    if (!head) throw std::runtime_error("未找到头像 (AutomationId " + std::string(kHeadImageId) + ")");
    const std::string png = (std::filesystem::path(image_directory) / head_image_file_name(info.account)).string();
    if (!desktop.capture_screen(head->BoundingRectangle(), png)) throw std::runtime_error("无法保存头像: " + png);
}

}  // namespace

std::string head_image_file_name(const std::string& account) {
    std::string safe = account;
    for (char& c : safe) {
        switch (c) {
            case '\\': case '/': case '*': case '?': case ':': case '"': case '<': case '>': case '|':
                c = '_';
                break;
            default:
                break;
        }
    }
    return "head_view_" + safe + ".png";
}

std::string head_image_directory(const std::string& image_save_setting) {
    const std::string dir = utf8::trim(image_save_setting);
    return dir.empty() ? std::filesystem::current_path().string() : dir;
}

AccountInfo get_wechat_account_info(platform::Desktop& desktop, const UiElement& window,
                                    const std::string& image_directory, const LineSink& log) {
    AccountInfo info;
    long pid = 0;
    std::string pid_text = "?";
    try {
        pid = window.ProcessId();
        pid_text = std::to_string(pid);
    } catch (const std::exception&) {
    }
    log("尝试获取 PID=" + pid_text + " 的账号信息");
    bool popup_open = false;
    platform::Point avatar{};
    try {
        const platform::Rect r = window.BoundingRectangle();
        avatar = automation::ScreenScale::of(window).offset({r.left, r.top}, kAvatarDx, kAvatarDy);
        automation::click_in_client(window, avatar);
        const std::optional<UiElement> popup = flow::retry_until(desktop.clock(), kPopupTimeout, flow::kSettlePoll, nullptr,
                                                                 [&] { return find_profile_popup(desktop, window, pid); });
        if (!popup) throw std::runtime_error("未找到资料卡弹窗 (ClassName " + std::string(kProfilePopupClass) + ")");
        popup_open = true;
        read_popup(desktop, *popup, image_directory, info, log);
    } catch (const std::exception& e) {
        log(std::string("[账号获取错误] ") + e.what());
    }
    // The same click closes the pop-up: a pop-up left open would stand over the next client.
    if (popup_open) {
        try {
            automation::click_in_client(window, avatar);
        } catch (const std::exception& e) {
            log(std::string("[账号获取错误] ") + e.what());
        }
    }
    return info;
}

InstanceListing list_wechat_instances(platform::Desktop& desktop, const std::string& image_save_setting,
                                      const LineSink& log, const std::atomic<bool>* stop) {
    console_line("开始刷新带有 GUI 的微信进程列表...");
    InstanceListing listing;
    try {
        const std::vector<UiElement> windows = weixin::main_windows(desktop);
        console_line("发现 GUI 微信窗口数: " + std::to_string(windows.size()));
        const std::string image_dir = head_image_directory(image_save_setting);
        // The picture folder of a fresh setup (demo/config.ini names dl/) does not exist yet;
        // should it not be made, each head image's capture says so.
        std::error_code made;
        std::filesystem::create_directories(std::filesystem::u8path(image_dir), made);
        for (const UiElement& window : windows) {
            if (stop && stop->load()) return listing;
            window.activate();
            window.focus();
            InstanceRow row;
            row.pid = window.ProcessId();
            row.info = get_wechat_account_info(desktop, window, image_dir, log);
            row.head_image = (std::filesystem::path(image_dir) / head_image_file_name(row.info.account)).string();
            listing.rows.push_back(std::move(row));
        }
        listing.complete = true;
    } catch (const std::exception& e) {
        console_line(std::string("[刷新错误] ") + e.what());
        listing.failure = e.what();
    }
    return listing;
}

LaunchOutcome launch_multiple_wechat(platform::Desktop& desktop, const std::string& install_path, int count,
                                     const LineSink& log) {
    LaunchOutcome outcome;
    const std::string path = utf8::trim(install_path);
    if (path.empty()) {
        log("请先设置微信安装目录！");
        return outcome;
    }
    outcome.launched = true;
    outcome.ended = desktop.kill_processes(weixin::kProcessImage);
    for (int i = 0; i < count; ++i)
        if (desktop.open_path(path)) ++outcome.started;
    return outcome;
}

}  // namespace korvane::instances
