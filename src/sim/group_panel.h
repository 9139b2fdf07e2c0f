#pragma once
// The chat's info panel "聊天信息" with its member grid "聊天成员" and the add-member cell
// after the last member, the "微信添加群成员" window (search, check boxes, "已选择N个联系人",
// "添加", "取消"), and the "邀请" prompt of groups where adding someone needs an invitation.

#include <set>

#include "sim/chat_client.h"

namespace korvane::sim {

class GroupPanel {
public:
    explicit GroupPanel(ChatClient& client) : client_(client) {}
    void toggle();
    void close();

    // Centre of the grid cell at this position: four columns, the first row one cell short.
    static platform::Point cell_centre(long index);

private:
    void open_add_window();
    void close_add_window();
    void show_candidates(const std::string& query);
    void add_picked();
    void open_invite_prompt(std::size_t group, std::vector<std::string> persons);

    ChatClient& client_;
    MemoryNodePtr panel_;
    MemoryNodePtr add_window_;
    MemoryNodePtr candidates_;
    MemoryNodePtr picked_text_;
    MemoryNodePtr prompt_;
    std::set<std::string> picked_;
    std::size_t chat_ = 0;
};

}  // namespace korvane::sim
