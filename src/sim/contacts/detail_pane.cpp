#include "sim/contacts/detail_pane.h"

namespace korvane::sim {

using platform::ControlType;

namespace {
constexpr long kLeft = 250, kRight = 692, kTop = 60, kBottom = 758;

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) out += (out.empty() ? "" : "，") + item;
    return out;
}
}  // namespace

void DetailPane::hide() {
    if (pane_) pane_->remove();
    pane_.reset();
}

void DetailPane::show(ContactsSelection selection) {
    selection_ = selection;
    render();
}

void DetailPane::render() {
    hide();
    const MemoryNodePtr frame = page_.frame();
    if (!frame || !selection_) return;
    pane_ = frame->add_child(
        NodeProps{"", "mmui::ContactDetailView", "", ControlType::Group, page_.at(kLeft, kTop, kRight, kBottom)});
    const Account& account = page_.account();
    if (selection_->kind == ContactsSelection::Kind::Request) {
        const FriendRequest& request = account.friend_requests.at(selection_->index);
        // An accepted request shows the contact it became.
        for (std::size_t i = 0; request.accepted && i < account.contacts.size(); ++i)
            if (account.contacts[i].nickname == request.name) return show_contact(account.contacts[i], i);
        return show_request(request, selection_->index);
    }
    show_contact(account.contacts.at(selection_->index), selection_->index);
}

void DetailPane::show_request(const FriendRequest& request, std::size_t index) {
    pane_->add_child(NodeProps{request.name, kHeadClass, "", ControlType::Button, page_.at(290, 100, 350, 160)});
    pane_->add_child(NodeProps{request.name, "mmui::XTextView", "", ControlType::Text, page_.at(370, 100, 660, 130)});
    pane_->add_child(NodeProps{request.message, "mmui::XTextView", "", ControlType::Text, page_.at(290, 200, 660, 260)});
    pane_->add_child(NodeProps{"前往验证", "mmui::XOutlineButton", "", ControlType::Button, page_.at(420, 400, 540, 440)})
        ->on_click([this, index](MemoryNode&, platform::MouseButton) { page_.open_verification(index); });
}

void DetailPane::show_contact(const SimContact& contact, std::size_t index) {
    pane_->add_child(NodeProps{contact.name, kHeadClass, "", ControlType::Button, page_.at(290, 100, 350, 160)});
    const MemoryNodePtr right =
        pane_->add_child(NodeProps{"", "mmui::XView", "right_v_view", ControlType::Pane, page_.at(370, 90, 680, 330)});
    const MemoryNodePtr name_view = right->add_child(NodeProps{"", "mmui::XView", "right_v_view.nickname_button_view",
                                                               ControlType::Pane, page_.at(370, 90, 680, 130)});
    name_view->add_child(NodeProps{contact.name, "mmui::XTextView", "right_v_view.nickname_button_view.display_name_text",
                                   ControlType::Text, page_.at(370, 95, 600, 125)});
    name_view->add_child(NodeProps{"更多", "mmui::XView", kMoreButtonId, ControlType::Group, page_.at(620, 95, 650, 125)})
        ->on_click([this, index](MemoryNode& more, platform::MouseButton) {
            const Rect r = more.bounding_rectangle();
            page_.open_more_menu(index, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        });
    long top = 150;
    const std::pair<const char*, std::string> lines[] = {{"昵称：", contact.nickname},
                                                         {"微信号：", contact.wechat_id},
                                                         {"备注：", contact.remark},
                                                         {"标签：", joined(contact.tags)},
                                                         {"描述：", contact.description}};
    for (const auto& [label, value] : lines) {
        if (value.empty()) continue;
        right->add_child(NodeProps{label + value, "mmui::ContactProfileTextView", "", ControlType::Text,
                                   page_.at(370, top, 680, top + 30)});
        top += 35;
    }
    pane_->add_child(NodeProps{"发消息", "mmui::XOutlineButton", "", ControlType::Button, page_.at(420, 500, 540, 540)});
}

}  // namespace korvane::sim
