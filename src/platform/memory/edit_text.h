#pragma once
// What a plain edit control does with keys by itself: a caret and a selection over its
// UTF-8 text, typing and pasting over the selection, deleting, and copy and cut.

#include <cstddef>
#include <optional>
#include <string>

#include "platform/ui_element.h"

namespace korvane::platform::memory {

struct EditText {
    std::string text;
    // Byte offsets at character boundaries; the selection lies between them.
    std::size_t anchor = 0;
    std::size_t caret = 0;

    // New text with the caret after it, as after a click past its end.
    void assign(const std::string& value);
    void caret_to_end();
    // Typed or pasted text replaces the selection.
    void insert(const std::string& typed);
    // An editing key; the clipboard is read by paste and written by copy and cut. False
    // for a key an edit does nothing with.
    bool key(Key key, unsigned modifiers, std::optional<std::string>& clipboard);
};

}  // namespace korvane::platform::memory
