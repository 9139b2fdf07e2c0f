#pragma once
// The chat's info panel "聊天信息" with its member grid "聊天成员" and the add-member cell
// after the last member, the "微信添加群成员" window (search, check boxes, "已选择N个联系人",
// "添加", "取消"), and the "邀请" prompt of groups where adding someone needs an invitation.
// A person's chat shows the friend's avatar at the panel's top left (180 px left of and
// 60 px below the centre of "聊天信息"); it opens the friend's profile card.
// The add-member window takes the client's time to show and its search to list, the count to
// show a pick, the prompt to show and to go, and the grid to show members added without an
// invitation.

#include <set>

#include "sim/chat/chat_shell.h"
#include "sim/chat/profile_card.h"
#include "sim/picker.h"

namespace korvane::sim {

class GroupPanel {
public:
    explicit GroupPanel(ChatShell& client);
    void toggle();
    void close();

    // Centre of the grid cell at this position: four columns, the first row one cell short.
    static platform::Point cell_centre(long index);

private:
    void open_add_window();
    std::vector<PickerCandidate> candidates(const std::string& query) const;
    void add_picked(const std::set<std::string>& picked);
    void open_invite_prompt(std::size_t group, std::vector<std::string> persons);
    void add_cells(std::size_t from, double delay);

    ChatShell& client_;
    MemoryNodePtr panel_;
    MemoryNodePtr grid_;
    MemoryNodePtr add_cell_;
    MemoryNodePtr leaving_;  // a prompt on its way out
    Picker add_window_;
    ProfileCard card_;
    MemoryNodePtr prompt_;
    std::size_t chat_ = 0;
};

}  // namespace korvane::sim
