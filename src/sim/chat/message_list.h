#pragma once
// The message list "消息" of the open chat: newest message at the bottom, older ones loaded
// as the list is scrolled up (they then stay), Page Up/Down and the wheel scroll it, a
// right click on a message opens its context menu.

#include <optional>

#include "sim/chat/chat_shell.h"

namespace korvane::sim {

class ContextMenu;

class MessageList {
public:
    explicit MessageList(ChatShell& client);
    ~MessageList();

    // Shows a chat (or none) scrolled to its newest message, its messages drawn once
    // `draw_after` seconds have passed.
    void show(std::optional<std::size_t> chat, double draw_after = 0);
    // The open chat got a message at its end: show it, drawn once `draw_after` seconds have
    // passed, and scroll to the bottom.
    void appended(double draw_after = 0);
    // Positive: the content moves down, showing older messages.
    void scroll_by(long pixels);
    // Names follow the messages' state (a file that finished arriving).
    void refresh_names();
    Rect rect() const;

private:
    void layout();
    long top_of(std::size_t message) const;

    ChatShell& client_;
    MemoryNodePtr list_;
    std::optional<std::size_t> chat_;
    std::size_t loaded_from_ = 0;
    std::vector<MemoryNodePtr> items_;  // elements of history[loaded_from_ ...]
    long scroll_ = 0;
    std::unique_ptr<ContextMenu> menu_;
};

}  // namespace korvane::sim
