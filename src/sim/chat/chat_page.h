#pragma once
// The chat page of one simulated client (what its "微信" button shows): the chat list, the
// open chat (message list, input, send buttons, file dialog), search, the context menu and
// forward dialog, and the group info panel with its add-member window. Laid out for a main
// window of 692 × 758. The page owns its surfaces and routes the events between them.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "sim/chat/chat_shell.h"

namespace korvane::sim {

class ChatList;
class MessageList;
class ChatPanel;
class SearchPanel;
class ForwardDialog;
class GroupPanel;

class ChatPage final : public ChatShell {
public:
    explicit ChatPage(ClientShell& client);
    ~ChatPage() override;

    // The chat list shows the account's chats again (after they changed).
    void refresh();
    void set_pinned_folded(bool folded);
    void scroll_chat_list(long pixels);
    // Files arriving ("接收中") change their text when the clock passes their time.
    void refresh_transfers();

    std::optional<std::size_t> open_index() const override { return open_; }
    void open_chat(std::size_t index) override;
    // Opens a chat as a click does, its messages drawn after `draw_after` seconds.
    void show_chat(std::size_t index, double draw_after);
    void deliver(std::size_t index, const SimMessage& message, double draw_after = 0) override;
    void open_forward_dialog(std::size_t chat, std::size_t message) override;
    void toggle_group_panel() override;
    bool forward_dialog_open() const;
    // The open chat's input field ("输入").
    MemoryNodePtr chat_input() const;
    // Hears every message that lands in a chat, after it landed.
    void set_deliver_hook(std::function<void(const SimChat&, const SimMessage&)> hook) { deliver_hook_ = std::move(hook); }

private:
    std::function<void(const SimChat&, const SimMessage&)> deliver_hook_;
    std::optional<std::size_t> open_;
    bool refreshing_ = false;
    std::unique_ptr<ChatList> list_;
    std::unique_ptr<MessageList> messages_;
    std::unique_ptr<ChatPanel> panel_;
    std::unique_ptr<SearchPanel> search_;
    std::unique_ptr<ForwardDialog> forward_;
    std::unique_ptr<GroupPanel> group_;
};

}  // namespace korvane::sim
