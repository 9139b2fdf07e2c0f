#include "sim/weixin_client.h"

namespace korvane::sim {

using platform::ControlType;
using platform::Rect;
using platform::memory::MemoryNodePtr;
using platform::memory::NodeProps;

namespace {

Rect at(const Rect& origin, long dx, long dy, long w, long h) {
    return {origin.left + dx, origin.top + dy, origin.left + dx + w, origin.top + dy + h};
}

}  // namespace

WeixinClient::WeixinClient(platform::memory::MemoryDesktop& desktop, ClientAccount account, long left, long top)
    : desktop_(desktop), account_(std::move(account)) {
    std::lock_guard<std::recursive_mutex> lock(desktop_.mutex());
    pid_ = desktop_.add_process("Weixin.exe");
    const Rect frame{left, top, left + kWidth, top + kHeight};
    main_window_ =
        desktop_.open_window(NodeProps{"微信", "mmui::MainWindow", "", ControlType::Window, frame}, pid_);

    // The left bar: the avatar on top, the navigation buttons below it.
    avatar_ = main_window_->add_child(
        NodeProps{account_.nickname, "mmui::XImageView", "", ControlType::Button, at(frame, 10, 20, 40, 40)});
    navigation_bar_ = main_window_->add_child(
        NodeProps{"导航", "mmui::MainTabBar", kNavigationBarId, ControlType::Group, at(frame, 0, 70, 60, 200)});
    const char* buttons[] = {"微信", "通讯录", "朋友圈"};
    for (int i = 0; i < 3; ++i)
        navigation_bar_->add_child(
            NodeProps{buttons[i], "mmui::XTabBarItem", "", ControlType::Button, at(frame, 10, 80 + 50 * i, 40, 40)});

    avatar_->on_click([this](platform::memory::MemoryNode&, platform::MouseButton button) {
        if (button == platform::MouseButton::Left) toggle_profile();
    });
}

void WeixinClient::toggle_profile() {
    // Runs under the desktop's lock (click hooks do).
    ++avatar_clicks_;
    if (popup_ && popup_->is_alive()) {
        popup_->remove();
        popup_.reset();
        return;
    }
    // Beside the avatar, never over it, so a second click on the avatar closes it again.
    const Rect frame = main_window_->bounding_rectangle();
    const Rect box = at(frame, 60, 20, 320, 260);
    popup_ = desktop_.open_window(NodeProps{"Weixin", kProfilePopupClass, "", ControlType::Window, box}, pid_);
    auto head_view = popup_->add_child(NodeProps{"", "mmui::XView", "head_image_v_view", ControlType::Pane, at(box, 20, 20, 80, 80)});
    head_view->add_child(NodeProps{"", "mmui::XImageView", kHeadImageId, ControlType::Image, at(box, 20, 20, 64, 64)});
    auto right = popup_->add_child(NodeProps{"", "mmui::XView", "right_v_view", ControlType::Pane, at(box, 110, 20, 200, 200)});
    auto name_view = right->add_child(
        NodeProps{"", "mmui::XView", "right_v_view.nickname_button_view", ControlType::Pane, at(box, 110, 20, 200, 30)});
    name_view->add_child(NodeProps{account_.nickname, "mmui::XTextView", kNicknameId, ControlType::Text,
                                   at(box, 110, 20, 200, 30)});
    auto info = right->add_child(NodeProps{"", "mmui::XView", "right_v_view.user_info_center_view",
                                           ControlType::Pane, at(box, 110, 60, 200, 120)});
    auto line = info->add_child(NodeProps{"", "mmui::XView", "right_v_view.user_info_center_view.basic_line_view",
                                          ControlType::Pane, at(box, 110, 60, 200, 30)});
    line->add_child(NodeProps{account_.account, "mmui::ContactProfileTextView", kAccountId, ControlType::Text,
                              at(box, 160, 60, 150, 30)});
}

MemoryNodePtr WeixinClient::profile_popup() const {
    std::lock_guard<std::recursive_mutex> lock(desktop_.mutex());
    return popup_ && popup_->is_alive() ? popup_ : nullptr;
}

bool WeixinClient::running() const { return main_window_->is_alive(); }

int WeixinClient::avatar_clicks() const {
    std::lock_guard<std::recursive_mutex> lock(desktop_.mutex());
    return avatar_clicks_;
}

}  // namespace korvane::sim
