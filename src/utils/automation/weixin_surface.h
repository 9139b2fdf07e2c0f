#pragma once
// Facts of the chat client's element tree that several flows rely on. Each flow keeps the
// further identifiers of its own surface beside its code.

#include <optional>
#include <vector>

#include "platform/ui_element.h"

namespace korvane::weixin {

inline constexpr const char* kProcessImage = "Weixin.exe";

inline constexpr const char* kMainWindowClass = "mmui::MainWindow";
inline constexpr const char* kMainWindowName = "微信";
// What a signed-out client shows instead of its main window (named "微信" too).
inline constexpr const char* kLoginWindowClass = "mmui::LoginWindow";

// Navigation buttons of a main window.
inline constexpr const char* kChatListButton = "微信";
inline constexpr const char* kContactsButton = "通讯录";
inline constexpr const char* kMomentsButton = "朋友圈";

// Search: the box, and the results list led by a "联系人" entry when contacts match.
inline constexpr const char* kSearchBoxClass = "mmui::XValidatorTextEdit";
inline constexpr const char* kSearchBoxName = "搜索";
inline constexpr const char* kSearchContactsHeader = "联系人";

// The chat list of the chat page, and the message list of the open chat.
inline constexpr const char* kChatListName = "会话";
inline constexpr const char* kMessageListName = "消息";

// Chat.
inline constexpr const char* kChatInputClass = "mmui::ChatInputField";
inline constexpr const char* kSendButtonName = "发送(S)";

// Moments window and its tool bar.
inline constexpr const char* kMomentsWindowName = "朋友圈";
inline constexpr const char* kMomentsToolBarClass = "mmui::SNSWindowToolBar";
inline constexpr const char* kMomentsCloseButton = "关闭";

// Small pop-up panels (tag picker, visibility picker, profile card).
inline constexpr const char* kPopupWindowName = "Weixin";

// The display name of a profile (the contacts page's profile pane, a post author's card).
inline constexpr const char* kDisplayNameId = "right_v_view.nickname_button_view.display_name_text";

// Where each main window stands while it is served, and where the run's set-up puts it.
inline constexpr platform::Rect kServedPlacement{0, 0, 692, 758};
inline constexpr platform::Rect kStartupPlacement{0, 0, 692, 750};
inline constexpr platform::Rect kToolStartupPlacement{721, 0, 721 + 550, 700};

// The module-level handle of the first main window: a pending lookup of the first Window
// named "微信" under the desktop root. Make it once and keep it, as its binding sticks.
platform::UiElement make_weixin_win_handle(platform::Desktop& desktop);

// The main windows on the desktop now, in the desktop's order (class and name both match).
std::vector<platform::UiElement> main_windows(platform::Desktop& desktop);
// The same among top-level windows listed once (the desktop root's children) for several uses.
std::vector<platform::UiElement> main_windows(const std::vector<platform::UiElement>& top_windows);

// The first top-level Window named "微信" that is no login window, looked up afresh; nothing
// when there is none.
std::optional<platform::UiElement> first_main_window(platform::Desktop& desktop);

}  // namespace korvane::weixin
