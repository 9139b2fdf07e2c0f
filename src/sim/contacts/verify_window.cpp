#include "sim/contacts/verify_window.h"

namespace korvane::sim {

using platform::ControlType;

void VerifyWindow::open(std::size_t request) {
    close();
    const std::string name = page_.account().friend_requests.at(request).name;
    window_ = page_.client().open_popup(
        NodeProps{"通过朋友验证", "mmui::VerifyFriendWindow", "", ControlType::Window, page_.at(200, 150, 560, 560)}, kWindowDelay);
    window_->add_child(NodeProps{"备注名", "mmui::XTextView", "", ControlType::Text, page_.at(220, 190, 540, 210)});
    window_->add_child(NodeProps{"备注名", "mmui::XLineEdit", "", ControlType::Edit, page_.at(220, 215, 540, 245)})
        ->assign_value(name);
    window_->add_child(NodeProps{"确定", "mmui::XOutlineButton", "", ControlType::Button, page_.at(300, 500, 380, 535)})
        ->on_click([this, request](MemoryNode&, platform::MouseButton) {
            close();
            page_.accept(request);
        });
    window_->add_child(NodeProps{"取消", "mmui::XOutlineButton", "", ControlType::Button, page_.at(400, 500, 480, 535)})
        ->on_click([this](MemoryNode&, platform::MouseButton) { close(); });
}

void VerifyWindow::close() {
    if (window_) window_->remove();
    window_.reset();
}

}  // namespace korvane::sim
