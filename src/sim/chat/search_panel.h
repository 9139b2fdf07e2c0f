#pragma once
// The search box of the main window and its result list (a List with an empty name, laid
// over the chat list): "联系人" with the chats whose name holds the text, "群聊" with the
// groups one of whose members' names holds it, and a closing "搜一搜" entry. A click on a
// chat entry opens that chat and clears the search.

#include "sim/chat/chat_shell.h"

namespace korvane::sim {

class SearchPanel {
public:
    explicit SearchPanel(ChatShell& client);
    void clear();

private:
    void show_results(const std::string& query);

    ChatShell& client_;
    MemoryNodePtr box_;
    MemoryNodePtr results_;
};

}  // namespace korvane::sim
