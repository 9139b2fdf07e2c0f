#pragma once
// The synthetic-input sequences the Win32 desktop sends, worked out without the Windows
// headers: virtual-key codes, key chords, Unicode typing and absolute pointer coordinates.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/ui_element.h"

namespace korvane::platform::windows {

// One keyboard INPUT record. Unicode records carry a UTF-16 unit in `unit` and no key.
struct KeyEvent {
    std::uint16_t vk = 0;
    std::uint16_t unit = 0;
    bool unicode = false;
    bool key_up = false;
    bool extended = false;

    bool operator==(const KeyEvent& o) const {
        return vk == o.vk && unit == o.unit && unicode == o.unicode && key_up == o.key_up &&
               extended == o.extended;
    }
};

namespace vk {
constexpr std::uint16_t kBack = 0x08, kTab = 0x09, kReturn = 0x0D, kShift = 0x10, kControl = 0x11,
                        kMenu = 0x12, kEscape = 0x1B, kSpace = 0x20, kPrior = 0x21, kNext = 0x22,
                        kEnd = 0x23, kHome = 0x24, kLeft = 0x25, kUp = 0x26, kRight = 0x27,
                        kDown = 0x28, kDelete = 0x2E, kF5 = 0x74;
}

std::uint16_t virtual_key(Key key);
// Keys of the navigation block, which Windows tells apart from the keypad by this flag.
bool is_extended_key(Key key);

// Modifiers down (Ctrl, Shift, Alt), the key down and up, modifiers up in reverse order.
std::vector<KeyEvent> key_chord_events(Key key, unsigned modifiers);

// Typing a text: each UTF-16 unit as a Unicode key down and up (a character outside the
// BMP as its two surrogates); a line break (LF, CR or CRLF) as the Enter key, a tab as Tab.
std::vector<KeyEvent> typing_events(std::string_view utf8);

// The key-up events that release what the first `sent` events of a sequence left held down
// (a modifier whose key-up was not delivered), latest first. Empty when nothing is held.
std::vector<KeyEvent> release_held_keys(const std::vector<KeyEvent>& events, std::size_t sent);

// The input-locale handle (HKL) to request a language with: among the loaded layouts, the
// language's default layout (the language in both words) first, else any layout whose
// low word is the language. Nothing when no loaded layout has the language.
std::optional<std::uintptr_t> layout_for_language(const std::vector<std::uintptr_t>& loaded, unsigned language_id);

// A screen point as SendInput's absolute coordinates over the virtual screen (0..65535),
// aimed at the centre of the pixel so that either rounding Windows applies lands on it.
// Points outside the virtual screen are clamped to its edge.
struct AbsolutePoint {
    long dx = 0;
    long dy = 0;
};
AbsolutePoint normalise_to_virtual_screen(Point p, const Rect& virtual_screen);

}  // namespace korvane::platform::windows
