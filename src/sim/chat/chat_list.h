#pragma once
// The chat list "会话": one entry per chat, pinned chats first, only the entries in view are
// elements (a blank top cell shows while the list is at its top), Page Up/Down and the wheel
// scroll it, a click opens the chat. The fold button of the pinned chats sits below it.

#include <map>

#include "sim/chat/chat_shell.h"

namespace korvane::sim {

class ChatList {
public:
    explicit ChatList(ChatShell& client);
    void render();
    void scroll_by(long pixels);  // positive: towards the bottom of the list
    void set_pinned_folded(bool folded);

private:
    std::vector<std::size_t> shown_chats() const;
    long content_height() const;
    std::optional<std::size_t> chat_of(const MemoryNode& element) const;

    ChatShell& client_;
    MemoryNodePtr list_;
    MemoryNodePtr fold_button_;
    std::map<std::size_t, MemoryNodePtr> elements_;  // row key (chat index) → element while in view
    long scroll_ = 0;
    bool pinned_folded_ = false;
};

}  // namespace korvane::sim
