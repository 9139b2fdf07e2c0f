#pragma once
// One simulated chat client: its process (Weixin.exe), its main window with the client's
// class and name, the navigation bar, the account's avatar in the left bar, and the profile
// pop-up the avatar opens (nickname, account, head image). Further surfaces (chat list,
// messages, dialogs) are added by their own files on top of main_window().

#include <mutex>
#include <string>

#include "platform/memory/memory_desktop.h"

namespace korvane::sim {

struct ClientAccount {
    std::string nickname;
    std::string account;
};

class WeixinClient {
public:
    static constexpr long kWidth = 692;
    static constexpr long kHeight = 758;
    // The avatar's centre from the window's top-left corner: where a click opens the profile.
    static constexpr long kAvatarX = 30;
    static constexpr long kAvatarY = 40;

    static constexpr const char* kProfilePopupClass = "mmui::ProfileUniquePop";
    static constexpr const char* kNicknameId = "right_v_view.nickname_button_view.display_name_text";
    static constexpr const char* kAccountId =
        "right_v_view.user_info_center_view.basic_line_view.ContactProfileTextView";
    static constexpr const char* kHeadImageId = "head_image_v_view.head_view_";
    static constexpr const char* kNavigationBarId = "main_tabbar";

    // Starts the client: a new Weixin.exe process and its main window at (left, top).
    WeixinClient(platform::memory::MemoryDesktop& desktop, ClientAccount account, long left = 0, long top = 0);
    WeixinClient(const WeixinClient&) = delete;
    WeixinClient& operator=(const WeixinClient&) = delete;

    long pid() const { return pid_; }
    const ClientAccount& account() const { return account_; }
    platform::memory::MemoryNodePtr main_window() const { return main_window_; }
    platform::memory::MemoryNodePtr navigation_bar() const { return navigation_bar_; }
    platform::memory::MemoryNodePtr avatar() const { return avatar_; }
    // The open profile pop-up, or null.
    platform::memory::MemoryNodePtr profile_popup() const;
    // Whether the process still runs (its main window is on the desktop).
    bool running() const;
    // How often the avatar was clicked.
    int avatar_clicks() const;

private:
    void toggle_profile();

    platform::memory::MemoryDesktop& desktop_;
    ClientAccount account_;
    long pid_ = 0;
    platform::memory::MemoryNodePtr main_window_;
    platform::memory::MemoryNodePtr navigation_bar_;
    platform::memory::MemoryNodePtr avatar_;
    platform::memory::MemoryNodePtr popup_;
    int avatar_clicks_ = 0;
};

}  // namespace korvane::sim
