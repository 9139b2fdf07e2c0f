#pragma once
// The chat surfaces of one simulated client, attached to its main window: the chat list, the
// open chat (message list, input, send buttons, file dialog), search, the context menu and
// forward dialog, and the group info panel with its add-member window. Laid out for a main
// window of 692 × 758; coordinates are relative to the window's top-left corner.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/memory/memory_desktop.h"
#include "sim/chat_model.h"

namespace korvane::sim {

using platform::Rect;
using platform::memory::MemoryDesktop;
using platform::memory::MemoryNode;
using platform::memory::MemoryNodePtr;
using platform::memory::NodeProps;

class ChatList;
class MessageList;
class ChatPanel;
class SearchPanel;
class ForwardDialog;
class GroupPanel;

class ChatClient {
public:
    // Builds the surfaces inside main_window. Navigation buttons "微信" and "通讯录" are added
    // only when the window has none of that name.
    ChatClient(MemoryDesktop& desktop, MemoryNodePtr main_window);
    ~ChatClient();
    ChatClient(const ChatClient&) = delete;
    ChatClient& operator=(const ChatClient&) = delete;

    // Scenario set-up. Chats appear in the chat list in the order they are added.
    SimChat& add_chat(SimChat chat);
    // A friend who has no chat in the list (found by the add-member search).
    void add_contact(const std::string& name);
    // Pinned chats folded away behind the fold button at the bottom of the chat list.
    void set_pinned_folded(bool folded);
    // Scrolls the chat list down from its top by this many pixels.
    void scroll_chat_list(long pixels);
    // Files arriving ("接收中") change their text when the clock passes their time; this takes
    // the desktop's read hook to notice that.
    void watch_transfers();

    SimChat* chat(const std::string& name);
    SimChat& chat_at(std::size_t index) { return chats_[index]; }
    const std::vector<SimChat>& chats() const { return chats_; }
    std::optional<std::string> open_chat_name() const;
    // Clicks on the navigation bar's chat-list button (when this client added it).
    int chat_list_button_clicks() const { return chat_list_clicks_; }
    MemoryNodePtr window() const { return window_; }
    MemoryDesktop& desktop() const { return desktop_; }

    // For the surfaces.
    Rect at(long left, long top, long right, long bottom) const;
    double now() const;
    std::optional<std::size_t> index_of(const std::string& name) const;
    std::vector<std::string> known_names() const;  // chats, then contacts without a chat
    bool is_contact(const std::string& name) const;  // a person, not a group or an account
    std::optional<std::size_t> open_index() const { return open_; }
    void open_chat(std::size_t index);
    // Adds an outgoing message to a chat and shows it if that chat is open.
    void deliver(std::size_t index, const SimMessage& message);
    void refresh_chat_list();
    MessageList& message_list() { return *messages_; }
    ForwardDialog& forward_dialog() { return *forward_; }
    GroupPanel& group_panel() { return *group_; }

private:
    void add_navigation();
    void refresh_transfers();

    MemoryDesktop& desktop_;
    MemoryNodePtr window_;
    std::vector<SimChat> chats_;
    std::vector<std::string> contacts_;
    std::optional<std::size_t> open_;
    int chat_list_clicks_ = 0;
    bool refreshing_ = false;
    std::unique_ptr<ChatList> list_;
    std::unique_ptr<MessageList> messages_;
    std::unique_ptr<ChatPanel> panel_;
    std::unique_ptr<SearchPanel> search_;
    std::unique_ptr<ForwardDialog> forward_;
    std::unique_ptr<GroupPanel> group_;
};

}  // namespace korvane::sim
