#include "sim/chat/profile_card.h"

namespace korvane::sim {

using platform::ControlType;

void ProfileCard::open(const std::string& friend_name) {
    close();
    // Left of the info panel, clear of "聊天信息", so that button still closes the panel.
    card_ = client_.window()->add_child(
        NodeProps{"Weixin", "mmui::ContactProfileView", "", ControlType::Window, client_.at(130, 60, 450, 420)});
    const double shown = client_.reaction(kPopupDelay);
    card_->appear_after(shown);
    MemoryNodePtr body =
        card_->add_child(NodeProps{"", "mmui::XView", "", ControlType::Pane, client_.at(130, 60, 450, 420)});
    body->add_child(NodeProps{friend_name, "mmui::XTextView", "", ControlType::Text, client_.at(230, 80, 440, 110)});
    if (!client_.client().account().album(friend_name)) return;
    MemoryNodePtr summary = body->add_child(
        NodeProps{"朋友圈", "mmui::AlbumSummary", "", ControlType::Group, client_.at(140, 300, 440, 380)});
    // The album's preview loads once the card shows.
    summary->appear_after(shown + client_.reaction(kPopupDelay));
    summary->add_child(NodeProps{"", "mmui::XMouseEventView", "", ControlType::Button, client_.at(140, 300, 440, 380)})
        ->on_click([this, friend_name](MemoryNode&, platform::MouseButton) {
            close();
            client_.client().open_album(friend_name);
        });
}

void ProfileCard::close() {
    if (card_) card_->remove();
    card_.reset();
}

}  // namespace korvane::sim
