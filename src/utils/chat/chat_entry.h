#pragma once
// Reading the client's chat-list entries and message items from their Name texts, as
// 「张三 3条未读 你好 12:30」 (sender, count, last text, time) and 「09:41」 (a time separator).

#include <optional>
#include <string>

namespace korvane::chat {

struct ChatEntryName {
    std::string sender;      // every part before the count part, joined by single blanks
    std::string count_part;  // the first part holding "条未读", as 「3条未读」
    std::string time;        // the last part
};

// Whether an entry shows unread messages of a chat the scan answers (official and service
// accounts are passed over).
bool is_unread_chat_entry(const std::string& name);

// Splits an entry name after every "已置顶" is removed and the text trimmed, at single
// blanks. Nothing when no part holds "条未读" or no part follows the count part.
std::optional<ChatEntryName> parse_chat_entry(const std::string& name);

// The number before "条未读"; throws std::invalid_argument for anything but a decimal number.
long unread_count(const std::string& count_part);

// Two digits, a colon and two digits, as 「09:41」: a time separator of the message list.
bool is_time_separator(const std::string& trimmed_name);

}  // namespace korvane::chat
