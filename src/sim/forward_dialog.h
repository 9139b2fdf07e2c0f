#pragma once
// The forward dialog "微信发送给": a search box, the matching chats as check boxes (shown
// while the search text is not empty), the picked chats, and "发送", which sends the
// message to every picked chat and closes the dialog.

#include <set>

#include "sim/chat_client.h"

namespace korvane::sim {

class ForwardDialog {
public:
    explicit ForwardDialog(ChatClient& client) : client_(client) {}
    void open(std::size_t chat, std::size_t message);
    void close();
    bool is_open() const { return dialog_ != nullptr; }

private:
    void show_results(const std::string& query);
    void send();

    ChatClient& client_;
    MemoryNodePtr dialog_;
    MemoryNodePtr results_;
    std::set<std::string> picked_;
    std::size_t chat_ = 0;
    std::size_t message_ = 0;
};

}  // namespace korvane::sim
