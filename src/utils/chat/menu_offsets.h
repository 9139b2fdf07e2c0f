#pragma once
// Where the forward entry of a message's context menu lies, relative to the point where the
// message was right-clicked. The menu differs by message kind, which the message text names.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korvane::chat {

struct MenuOffset {
    std::string key;  // "DEFAULT" when no key applied
    long dx = 0;
    long dy = 0;
};

// In the order they are tried.
const std::vector<MenuOffset>& menu_offsets();
const MenuOffset& default_menu_offset();

inline constexpr const char* kTextMessageClass = "mmui::ChatTextItemView";

// The first key that occurs in the text of a message that is not a text message, or the
// default. `stopped` is asked before each key; when it answers yes the result is nothing.
std::optional<MenuOffset> choose_menu_offset(const std::string& text, const std::string& class_name,
                                             const std::function<bool()>& stopped);

}  // namespace korvane::chat
