#pragma once
// The forward dialog "微信发送给": the client's picker over the chats, whose "发送" sends the
// message to every picked chat and closes the dialog.

#include "sim/chat/chat_shell.h"
#include "sim/picker.h"

namespace korvane::sim {

class ForwardDialog {
public:
    explicit ForwardDialog(ChatShell& client);
    void open(std::size_t chat, std::size_t message);
    void close() { picker_.close(); }
    bool is_open() const { return picker_.is_open(); }

private:
    void send(const std::set<std::string>& targets);

    ChatShell& client_;
    Picker picker_;
    std::size_t chat_ = 0;
    std::size_t message_ = 0;
};

}  // namespace korvane::sim
