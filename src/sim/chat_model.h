#pragma once
// The simulated client's chats: what each holds, what it shows in the chat list, and what
// the automation sent into it.

#include <string>
#include <vector>

namespace korvane::sim {

enum class MessageKind { Text, File, Image, TimeSeparator };

struct SimMessage {
    MessageKind kind = MessageKind::Text;
    std::string text;             // the text, the file name, or the time of a separator
    bool outgoing = false;        // sent from this client
    double receiving_until = -1;  // a file still arriving until this steady clock time

    static SimMessage text_from(const std::string& t) { return {MessageKind::Text, t}; }
    static SimMessage file(const std::string& name) { return {MessageKind::File, name}; }
    static SimMessage image() { return {MessageKind::Image, ""}; }
    static SimMessage time(const std::string& t) { return {MessageKind::TimeSeparator, t}; }

    // The item's Name in the message list at the given clock time.
    std::string item_name(double now) const;
    // The item's short form in the chat list.
    std::string preview() const;
    // Height of the item in the message list, in pixels.
    long height() const;
    // The item's ClassName.
    const char* class_name() const;
};

struct SimChat {
    std::string name;
    bool group = false;
    bool pinned = false;
    std::string account_kind;  // "公众号" or "服务号" for those accounts
    std::string time = "12:30";
    int unread = 0;
    std::vector<SimMessage> history;  // oldest first
    // Groups.
    std::vector<std::string> members;
    bool invite_needs_confirm = false;  // adding someone sends an invitation instead
    std::vector<std::string> invited;   // persons an invitation went to

    // Name of the chat-list entry, as 「已置顶 张三 3条未读 你好 12:30」.
    std::string entry_name() const;
    // What the automation sent into this chat, oldest first.
    std::vector<SimMessage> sent() const;
};

}  // namespace korvane::sim
