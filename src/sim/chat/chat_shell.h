#pragma once
// What the surfaces of the chat page may ask of the page: the client's shell and chats, and
// the events that concern another surface (open a chat, deliver a message, open the forward
// dialog or the group panel), which the page routes to the surface concerned.

#include <optional>
#include <string>
#include <vector>

#include "sim/shell.h"

namespace korvane::sim {

class ChatShell {
public:
    explicit ChatShell(ClientShell& client) : client_(client) {}
    virtual ~ChatShell() = default;
    ChatShell(const ChatShell&) = delete;
    ChatShell& operator=(const ChatShell&) = delete;

    ClientShell& client() const { return client_; }
    MemoryDesktop& desktop() const { return client_.desktop(); }
    MemoryNodePtr window() const { return client_.window(); }
    Rect at(long left, long top, long right, long bottom) const { return client_.at(left, top, right, bottom); }
    double now() const { return client_.now(); }
    double reaction(double base) const { return client_.reaction(base); }

    std::vector<SimChat>& chats() const { return client_.account().chats; }
    SimChat& chat_at(std::size_t index) const { return client_.account().chats[index]; }
    std::optional<std::size_t> index_of(const std::string& name) const { return client_.account().chat_index(name); }
    std::vector<std::string> known_names() const { return client_.account().known_names(); }
    bool is_contact(const std::string& name) const { return client_.account().is_contact(name); }

    virtual std::optional<std::size_t> open_index() const = 0;
    virtual void open_chat(std::size_t index) = 0;
    // Adds an outgoing message to a chat and shows it if that chat is open, drawn once
    // `draw_after` seconds have passed.
    virtual void deliver(std::size_t index, const SimMessage& message, double draw_after = 0) = 0;
    virtual void open_forward_dialog(std::size_t chat, std::size_t message) = 0;
    virtual void toggle_group_panel() = 0;

private:
    ClientShell& client_;
};

}  // namespace korvane::sim
