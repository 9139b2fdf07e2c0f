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

void DetailPane::hide_after(double seconds) {
    selection_.reset();
    if (pane_) pane_->disappear_after(seconds);
}

void DetailPane::show(ContactsSelection selection) {
    selection_ = selection;
    render();
}

void DetailPane::show_after(ContactsSelection selection, double seconds) {
    show(selection);
    if (pane_) pane_->appear_after(seconds);
}

void DetailPane::replace_after(ContactsSelection selection, double seconds) {
    const MemoryNodePtr shown = pane_;
    pane_.reset();
    show_after(selection, seconds);
    if (shown) shown->disappear_after(seconds);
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
    // The profile: a resizable box holding the head, the name line with "more", the
    // information block (label/value pairs), then the lines of remark, tags, permissions,
    // groups in common and source, each at the automation ID the client gives it.
    const MemoryNodePtr profile = pane_->add_child(
        NodeProps{"", kProfileClass, "", ControlType::Group, page_.at(kLeft, kTop, kRight, kBottom)});
    profile->add_child(NodeProps{contact.name, kHeadClass, "", ControlType::Button, page_.at(290, 100, 350, 160)});
    const MemoryNodePtr right =
        profile->add_child(NodeProps{"", "mmui::XView", "right_v_view", ControlType::Pane, page_.at(370, 90, 680, 250)});
    const MemoryNodePtr name_view = right->add_child(NodeProps{"", "mmui::XView", "right_v_view.nickname_button_view",
                                                               ControlType::Pane, page_.at(370, 90, 680, 130)});
    name_view->add_child(NodeProps{contact.name, "mmui::XTextView", "right_v_view.nickname_button_view.display_name_text",
                                   ControlType::Text, page_.at(370, 95, 600, 125)});
    name_view->add_child(NodeProps{"更多", "mmui::XView", kMoreButtonId, ControlType::Group, page_.at(620, 95, 650, 125)})
        ->on_click([this, index](MemoryNode& more, platform::MouseButton) {
            const Rect r = more.bounding_rectangle();
            page_.open_more_menu(index, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        });
    const MemoryNodePtr info = right->add_child(NodeProps{"", "mmui::XView", "right_v_view.user_info_center_view",
                                                          ControlType::Pane, page_.at(370, 140, 680, 240)});
    long top = 140;
    for (const auto& [label, value] : {std::pair<std::string, std::string>{"昵称：", contact.nickname},
                                       {"微信号：", contact.wechat_id},
                                       {"地区：", contact.region}}) {
        if (value.empty()) continue;
        const MemoryNodePtr pair =
            info->add_child(NodeProps{"", "mmui::XView", "", ControlType::Group, page_.at(370, top, 680, top + 25)});
        pair->add_child(NodeProps{label, "mmui::XTextView", "", ControlType::Text, page_.at(370, top, 440, top + 25)});
        pair->add_child(NodeProps{value, "mmui::XTextView", "", ControlType::Text, page_.at(440, top, 680, top + 25)});
        top += 30;
    }
    if (contact.deleted) {
        info->add_child(NodeProps{"该账号已被系统删除", "mmui::XTextView",
                                  "right_v_view.user_info_center_view.delete_account_text", ControlType::Text,
                                  page_.at(370, top, 680, top + 25)});
        profile->add_child(NodeProps{"删除", "mmui::XOutlineButton", "", ControlType::Button, page_.at(420, 500, 540, 540)})
            ->on_click([this, index](MemoryNode&, platform::MouseButton) { page_.remove_contact(index); });
        return;
    }
    // Lines: (block, line, value). An empty value shows no line, as the client hides it.
    const std::string tail = ".reader_hover_stacked_view_.reader_text_button_h_view.reader_text_button_stacked_view."
                             "ContactProfileTextView";
    const struct {
        const char* block;
        const char* line;
        std::string value;
    } lines[] = {{"main_part_v_view", "remark_line", contact.remark},
                 {"main_part_v_view", "tag_line", joined(contact.tags)},
                 {"main_part_v_view", "friend_per_line", contact.permission},
                 {"wx_friend_v_view", "chatroom_intersection", joined(contact.groups)},
                 {"wx_friend_v_view", "source", contact.source}};
    top = 260;
    for (const auto& line : lines) {
        if (line.value.empty()) continue;
        const std::string id = std::string(line.block) + ".line_v_view." + line.line + tail;
        profile->add_child(NodeProps{line.value, "mmui::ContactProfileTextView", id, ControlType::Text,
                                     page_.at(370, top, 680, top + 30)});
        top += 35;
    }
    if (!contact.description.empty())
        profile->add_child(NodeProps{contact.description, "mmui::ContactProfileTextView", "", ControlType::Text,
                                     page_.at(370, top, 680, top + 30)});
    profile->add_child(NodeProps{"发消息", "mmui::XOutlineButton", "", ControlType::Button, page_.at(420, 500, 540, 540)});
}

}  // namespace korvane::sim
