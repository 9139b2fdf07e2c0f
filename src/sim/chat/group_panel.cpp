#include "sim/chat/group_panel.h"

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
    grid_ = panel_->add_child(
        NodeProps{"聊天成员", "mmui::XGridView", "", ControlType::List, client_.at(480, 110, 692, 700)});
    add_cells(0, 0);
    const SimChat& chat = client_.chats()[chat_];
    if (chat.group || !chat.account_kind.empty()) return;
    const std::string name = chat.name;
    panel_->add_child(NodeProps{name, "mmui::ContactHeadView", "", ControlType::Button, client_.at(455, 67, 505, 117)})
        ->on_click([this, name](MemoryNode&, platform::MouseButton) { card_.open(name); });
}

// The member cells from `from` on and the add-member cell after the last, shown after `delay`.
void GroupPanel::add_cells(std::size_t from, double delay) {
    const std::vector<std::string> members = members_of(client_.chats()[chat_]);
    auto cell_rect = [this](long index) {
        const platform::Point c = cell_centre(index);
        return client_.at(c.x - kCell / 2, c.y - kCell / 2, c.x + kCell / 2, c.y + kCell / 2);
    };
    for (std::size_t i = from; i < members.size(); ++i)
        grid_->add_child(NodeProps{members[i], "mmui::ChatMemberCell", "", ControlType::ListItem,
                                   cell_rect(static_cast<long>(i))})
            ->appear_after(delay);
    if (add_cell_) add_cell_->remove();
    add_cell_ = panel_->add_child(NodeProps{"添加", "mmui::ChatMemberAddCell", "", ControlType::Button,
                                            cell_rect(static_cast<long>(members.size()))});
    add_cell_->appear_after(delay);
    add_cell_->on_click([this](MemoryNode&, platform::MouseButton) { open_add_window(); });
}

GroupPanel::GroupPanel(ChatShell& client)
    : client_(client),
      add_window_([this](NodeProps props) { return client_.window()->add_child(std::move(props)); },
                  [this](const std::string& query) { return candidates(query); },
                  [this](const std::set<std::string>& picked) { add_picked(picked); }),
      card_(client) {}

void GroupPanel::close() {
    card_.close();
    add_window_.close();
    for (MemoryNodePtr* node : {&prompt_, &panel_, &leaving_}) {
        if (*node) (*node)->remove();
        node->reset();
    }
    grid_.reset();
    add_cell_.reset();
}

void GroupPanel::open_add_window() {
    if (add_window_.is_open()) return;
    const Rect r = client_.at(170, 140, 420, 690);
    PickerLayout layout;
    layout.window = {"微信添加群成员", "mmui::AddMemberWindow", "", ControlType::Window, client_.at(150, 80, 692, 758)};
    layout.search = {"搜索", "mmui::XLineEdit", "", ControlType::Edit, client_.at(170, 100, 420, 130)};
    layout.results = {"", "mmui::XView", "", ControlType::Group, r};
    layout.rows_fill(r);
    layout.count = client_.at(450, 100, 680, 130);
    layout.button_bar = {"", "mmui::XView", "", ControlType::Group, client_.at(440, 700, 692, 758)};
    layout.confirm = {"添加", "mmui::XOutlineButton", "", ControlType::Button, client_.at(520, 715, 590, 745)};
    layout.cancel = {"取消", "mmui::XOutlineButton", "", ControlType::Button, client_.at(600, 715, 670, 745)};
    layout.show_after = client_.reaction(kWindowDelay);
    layout.lookup = [this] { return client_.reaction(kPopupDelay); };
    layout.count_after = [this] { return client_.reaction(kPopupDelay); };
    add_window_.open(layout);
}

std::vector<PickerCandidate> GroupPanel::candidates(const std::string& query) const {
    // Members are shown ticked and cannot be picked.
    const std::vector<std::string> members = members_of(client_.chats()[chat_]);
    std::vector<PickerCandidate> out;
    for (const std::string& name : client_.known_names()) {
        if (name.find(query) == std::string::npos || !client_.is_contact(name)) continue;
        out.push_back({name, std::find(members.begin(), members.end(), name) != members.end()});
    }
    return out;
}

void GroupPanel::add_picked(const std::set<std::string>& picked) {
    std::vector<std::string> persons(picked.begin(), picked.end());
    const std::size_t group = chat_;
    SimChat& chat = client_.chat_at(group);
    if (chat.group && chat.invite_needs_confirm) {
        open_invite_prompt(group, std::move(persons));
        return;
    }
    const std::size_t before = chat.members.size();
    for (const std::string& p : persons) chat.members.push_back(p);
    if (panel_ && chat_ == group) add_cells(before, client_.reaction(kPopupDelay));
}

void GroupPanel::open_invite_prompt(std::size_t group, std::vector<std::string> persons) {
    prompt_ = client_.window()->add_child(
        NodeProps{"提示", "mmui::XMessageBox", "", ControlType::Window, client_.at(200, 250, 500, 450)});
    prompt_->appear_after(client_.reaction(kWindowDelay));
    prompt_->add_child(NodeProps{"群聊人数较多，邀请需要群成员确认", "mmui::XTextView", "", ControlType::Text,
                                 client_.at(220, 280, 480, 330)});
    prompt_->add_child(NodeProps{"邀请", "mmui::XOutlineButton", "", ControlType::Button, client_.at(380, 400, 480, 440)})
        ->on_click([this, group, persons](MemoryNode&, platform::MouseButton) {
            SimChat& chat = client_.chat_at(group);
            chat.invited.insert(chat.invited.end(), persons.begin(), persons.end());
            if (leaving_) leaving_->remove();
            leaving_ = prompt_;
            leaving_->disappear_after(client_.reaction(kPopupDelay));
            prompt_.reset();
        });
}

}  // namespace korvane::sim
