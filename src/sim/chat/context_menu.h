#pragma once
// The context menu of a message: opened by a right click at a point, it lists its entries
// below that point (which entries depends on the kind of message); any click closes it, a
// click on "转发..." opens the forward dialog for the message.

#include "sim/chat/chat_shell.h"

namespace korvane::sim {

class ContextMenu {
public:
    explicit ContextMenu(ChatShell& client) : client_(client) {}
    void open(std::size_t chat, std::size_t message, platform::Point at);
    void close();

    static constexpr long kItemHeight = 25;
    static constexpr long kTopPadding = 4;
    // Entries of the menu of a message of this kind, top to bottom.
    static std::vector<std::string> entries(MessageKind kind);

private:
    ChatShell& client_;
    MemoryNodePtr overlay_;
};

}  // namespace korvane::sim
