#pragma once
// The open chat's controls below and above the message list: the title, "聊天信息", the
// send-file button with its "打开" file dialog, the chat input and "发送(S)".

#include "sim/chat/chat_shell.h"

namespace korvane::sim {

class ChatPanel {
public:
    explicit ChatPanel(ChatShell& client);
    void show_title(const std::string& title);
    MemoryNodePtr input() const { return input_; }

private:
    void send();
    void open_file_dialog();

    ChatShell& client_;
    MemoryNodePtr title_;
    MemoryNodePtr input_;
    MemoryNodePtr file_dialog_;
    std::vector<std::string> attachments_;
};

}  // namespace korvane::sim
