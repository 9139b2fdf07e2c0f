#include "sim/group_panel.h"

#include <algorithm>

namespace korvane::sim {

using platform::ControlType;

namespace {
constexpr long kCell = 50;

std::vector<std::string> members_of(const SimChat& chat) {
    return chat.group ? chat.members : std::vector<std::string>{chat.name};
}
}  // namespace

platform::Point GroupPanel::cell_centre(long index) {
    return {515 + 55 * (index % 4), 145 + 60 * ((index + 1) / 4)};
}

void GroupPanel::toggle() {
    if (panel_) {
        close();
        return;
    }
    const auto open = client_.open_index();
    if (!open) return;
    chat_ = *open;
    panel_ = client_.window()->add_child(
        NodeProps{"聊天信息", "mmui::ChatRoomInfoView", "", ControlType::Group, client_.at(470, 60, 692, 758)});
    MemoryNodePtr grid = panel_->add_child(
        NodeProps{"聊天成员", "mmui::XGridView", "", ControlType::List, client_.at(480, 110, 692, 700)});
    const std::vector<std::string> members = members_of(client_.chats()[chat_]);
    auto cell_rect = [this](long index) {
        const platform::Point c = cell_centre(index);
        const Rect w = client_.window()->bounding_rectangle();
        return Rect{w.left + c.x - kCell / 2, w.top + c.y - kCell / 2, w.left + c.x + kCell / 2, w.top + c.y + kCell / 2};
    };
    for (std::size_t i = 0; i < members.size(); ++i)
        grid->add_child(NodeProps{members[i], "mmui::ChatMemberCell", "", ControlType::ListItem,
                                  cell_rect(static_cast<long>(i))});
    panel_->add_child(NodeProps{"添加", "mmui::ChatMemberAddCell", "", ControlType::Button,
                                cell_rect(static_cast<long>(members.size()))})
        ->on_click([this](MemoryNode&, platform::MouseButton) { open_add_window(); });
}

void GroupPanel::close() {
    close_add_window();
    if (prompt_) prompt_->remove();
    prompt_.reset();
    if (panel_) panel_->remove();
    panel_.reset();
}

void GroupPanel::open_add_window() {
    if (add_window_) return;
    picked_.clear();
    add_window_ = client_.window()->add_child(
        NodeProps{"微信添加群成员", "mmui::AddMemberWindow", "", ControlType::Window, client_.at(150, 80, 692, 758)});
    add_window_->add_child(NodeProps{"搜索", "mmui::XLineEdit", "", ControlType::Edit, client_.at(170, 100, 420, 130)})
        ->on_value([this](MemoryNode&, const std::string& text) { show_candidates(text); });
    MemoryNodePtr footer = add_window_->add_child(
        NodeProps{"", "mmui::XView", "", ControlType::Group, client_.at(440, 700, 692, 758)});
    footer->add_child(NodeProps{"添加", "mmui::XOutlineButton", "", ControlType::Button, client_.at(520, 715, 590, 745)})
        ->on_click([this](MemoryNode&, platform::MouseButton) { add_picked(); });
    footer->add_child(NodeProps{"取消", "mmui::XOutlineButton", "", ControlType::Button, client_.at(600, 715, 670, 745)})
        ->on_click([this](MemoryNode&, platform::MouseButton) { close_add_window(); });
}

void GroupPanel::close_add_window() {
    if (add_window_) add_window_->remove();
    add_window_.reset();
    candidates_.reset();
    picked_text_.reset();
    picked_.clear();
}

void GroupPanel::show_candidates(const std::string& query) {
    if (candidates_) candidates_->remove();
    candidates_.reset();
    if (query.empty()) return;
    candidates_ = add_window_->add_child(
        NodeProps{"", "mmui::XView", "", ControlType::Group, client_.at(170, 140, 420, 690)});
    const std::vector<std::string> members = members_of(client_.chats()[chat_]);
    long top = 140;
    for (const std::string& name : client_.known_names()) {
        if (name.find(query) == std::string::npos || !client_.is_contact(name) || top + 40 > 690) continue;
        const bool member = std::find(members.begin(), members.end(), name) != members.end();
        MemoryNodePtr box = candidates_->add_child(
            NodeProps{name, "mmui::XCheckBox", "", ControlType::CheckBox, client_.at(170, top, 420, top + 40)});
        top += 40;
        // Members are shown ticked and cannot be picked.
        if (member) continue;
        box->on_click([this, name](MemoryNode&, platform::MouseButton) {
            if (!picked_.erase(name)) picked_.insert(name);
            if (picked_text_) picked_text_->remove();
            picked_text_.reset();
            if (!picked_.empty())
                picked_text_ = add_window_->add_child(
                    NodeProps{"已选择" + std::to_string(picked_.size()) + "个联系人", "mmui::XTextView", "",
                              ControlType::Text, client_.at(450, 100, 680, 130)});
        });
    }
}

void GroupPanel::add_picked() {
    if (picked_.empty()) return;
    std::vector<std::string> persons(picked_.begin(), picked_.end());
    const std::size_t group = chat_;
    close_add_window();
    SimChat& chat = client_.chat_at(group);
    if (chat.group && chat.invite_needs_confirm) {
        open_invite_prompt(group, std::move(persons));
        return;
    }
    for (const std::string& p : persons) chat.members.push_back(p);
}

void GroupPanel::open_invite_prompt(std::size_t group, std::vector<std::string> persons) {
    prompt_ = client_.window()->add_child(
        NodeProps{"提示", "mmui::XMessageBox", "", ControlType::Window, client_.at(200, 250, 500, 450)});
    prompt_->add_child(NodeProps{"群聊人数较多，邀请需要群成员确认", "mmui::XTextView", "", ControlType::Text,
                                 client_.at(220, 280, 480, 330)});
    prompt_->add_child(NodeProps{"邀请", "mmui::XOutlineButton", "", ControlType::Button, client_.at(380, 400, 480, 440)})
        ->on_click([this, group, persons](MemoryNode&, platform::MouseButton) {
            SimChat& chat = client_.chat_at(group);
            chat.invited.insert(chat.invited.end(), persons.begin(), persons.end());
            prompt_->remove();
            prompt_.reset();
        });
}

}  // namespace korvane::sim
