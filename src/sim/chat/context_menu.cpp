#include "sim/chat/context_menu.h"


namespace korvane::sim {

using platform::ControlType;

std::vector<std::string> ContextMenu::entries(MessageKind kind) {
    switch (kind) {
        case MessageKind::File: return {"打开", "另存为...", "在文件夹中显示", "复制", "多选", "转发...", "收藏", "删除"};
        case MessageKind::Image: return {"复制", "翻译文字", "引用", "多选", "转发...", "收藏", "删除"};
        default: return {"复制", "放大阅读", "翻译", "引用", "多选", "转发...", "收藏", "删除"};
    }
}

void ContextMenu::open(std::size_t chat, std::size_t message, platform::Point at) {
    close();
    const Rect w = client_.window()->bounding_rectangle();
    // The overlay takes every click while the menu is open, as a popup grabs the mouse.
    overlay_ = client_.window()->add_child(NodeProps{"", "mmui::XMenuOverlay", "", ControlType::Pane, w});
    const std::vector<std::string> labels = entries(client_.chats()[chat].history[message].kind);
    const long height = kTopPadding * 2 + kItemHeight * static_cast<long>(labels.size());
    MemoryNodePtr menu = overlay_->add_child(
        NodeProps{"", "mmui::XMenu", "", ControlType::Menu, Rect{at.x, at.y, at.x + 140, at.y + height}});
    // The overlay grabs the mouse at once; the menu itself takes the client's time to draw.
    menu->appear_after(client_.reaction(kPopupDelay));
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const long top = at.y + kTopPadding + kItemHeight * static_cast<long>(i);
        menu->add_child(NodeProps{labels[i], "mmui::XMenuItem", "", ControlType::MenuItem,
                                  Rect{at.x, top, at.x + 140, top + kItemHeight}});
    }
    overlay_->on_click([this, chat, message](MemoryNode& target, platform::MouseButton) {
        const bool forward = target.control_type() == ControlType::MenuItem && target.name() == "转发...";
        close();
        if (forward) client_.open_forward_dialog(chat, message);
    });
}

void ContextMenu::close() {
    if (overlay_) overlay_->remove();
    overlay_.reset();
}

}  // namespace korvane::sim
