#include "platform/memory/edit_text.h"

#include <algorithm>

namespace korvane::platform::memory {

namespace {
bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::size_t previous_char(const std::string& s, std::size_t at) {
    if (at == 0) return 0;
    do --at;
    while (at > 0 && continuation(s[at]));
    return at;
}

std::size_t next_char(const std::string& s, std::size_t at) {
    if (at >= s.size()) return s.size();
    do ++at;
    while (at < s.size() && continuation(s[at]));
    return at;
}
}  // namespace

void EditText::assign(const std::string& value) {
    text = value;
    caret_to_end();
}

void EditText::caret_to_end() { anchor = caret = text.size(); }

void EditText::insert(const std::string& typed) {
    anchor = std::min(anchor, text.size());
    caret = std::min(caret, text.size());
    const std::size_t from = std::min(anchor, caret), to = std::max(anchor, caret);
    text.replace(from, to - from, typed);
    anchor = caret = from + typed.size();
}

bool EditText::key(Key key, unsigned modifiers, std::optional<std::string>& clipboard) {
    anchor = std::min(anchor, text.size());
    caret = std::min(caret, text.size());
    const bool shift = (modifiers & Shift) != 0;
    const std::size_t from = std::min(anchor, caret), to = std::max(anchor, caret);
    const bool selection = from != to;
    auto move = [&](std::size_t to_pos) {
        caret = to_pos;
        if (!shift) anchor = caret;
    };
    if (modifiers & Ctrl) {
        switch (key) {
            case Key::A: anchor = 0, caret = text.size(); return true;
            case Key::C:
            case Key::X:
                if (selection) {
                    clipboard = text.substr(from, to - from);
                    if (key == Key::X) insert("");
                }
                return true;
            case Key::V:
                if (clipboard) insert(*clipboard);
                return true;
            case Key::Home: move(0); return true;
            case Key::End: move(text.size()); return true;
            default: return false;
        }
    }
    switch (key) {
        case Key::Home: move(0); return true;
        case Key::End: move(text.size()); return true;
        case Key::Left:
            move(selection && !shift ? from : previous_char(text, caret));
            return true;
        case Key::Right:
            move(selection && !shift ? to : next_char(text, caret));
            return true;
        case Key::Backspace:
            if (!selection) anchor = previous_char(text, caret);
            insert("");
            return true;
        case Key::Delete:
            if (!selection) anchor = next_char(text, caret);
            insert("");
            return true;
        default: return false;
    }
}

}  // namespace korvane::platform::memory
