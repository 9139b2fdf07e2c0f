#include "platform/windows/input_sequence.h"

#include <algorithm>

#include "platform/windows/utf16.h"

namespace korvane::platform::windows {

std::uint16_t virtual_key(Key key) {
    switch (key) {
        case Key::Enter: return vk::kReturn;
        case Key::Tab: return vk::kTab;
        case Key::Escape: return vk::kEscape;
        case Key::Backspace: return vk::kBack;
        case Key::Delete: return vk::kDelete;
        case Key::Space: return vk::kSpace;
        case Key::PageUp: return vk::kPrior;
        case Key::PageDown: return vk::kNext;
        case Key::Home: return vk::kHome;
        case Key::End: return vk::kEnd;
        case Key::Left: return vk::kLeft;
        case Key::Up: return vk::kUp;
        case Key::Right: return vk::kRight;
        case Key::Down: return vk::kDown;
        case Key::F5: return vk::kF5;
        case Key::A: return 'A';
        case Key::C: return 'C';
        case Key::F: return 'F';
        case Key::V: return 'V';
        case Key::X: return 'X';
    }
    return 0;
}

bool is_extended_key(Key key) {
    switch (key) {
        case Key::Delete:
        case Key::PageUp:
        case Key::PageDown:
        case Key::Home:
        case Key::End:
        case Key::Left:
        case Key::Up:
        case Key::Right:
        case Key::Down: return true;
        default: return false;
    }
}

namespace {
KeyEvent key_event(std::uint16_t code, bool up, bool extended = false) {
    KeyEvent e;
    e.vk = code;
    e.key_up = up;
    e.extended = extended;
    return e;
}

void press(std::vector<KeyEvent>& out, std::uint16_t code) {
    out.push_back(key_event(code, false));
    out.push_back(key_event(code, true));
}
}  // namespace

std::vector<KeyEvent> key_chord_events(Key key, unsigned modifiers) {
    std::vector<std::uint16_t> mods;
    if (modifiers & Ctrl) mods.push_back(vk::kControl);
    if (modifiers & Shift) mods.push_back(vk::kShift);
    if (modifiers & Alt) mods.push_back(vk::kMenu);
    std::vector<KeyEvent> out;
    for (auto m : mods) out.push_back(key_event(m, false));
    out.push_back(key_event(virtual_key(key), false, is_extended_key(key)));
    out.push_back(key_event(virtual_key(key), true, is_extended_key(key)));
    for (auto it = mods.rbegin(); it != mods.rend(); ++it) out.push_back(key_event(*it, true));
    return out;
}

std::vector<KeyEvent> typing_events(std::string_view utf8) {
    const std::u16string units = utf8_to_utf16(utf8);
    std::vector<KeyEvent> out;
    out.reserve(units.size() * 2);
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u == u'\r' || u == u'\n') {
            if (u == u'\r' && i + 1 < units.size() && units[i + 1] == u'\n') ++i;
            press(out, vk::kReturn);
            continue;
        }
        if (u == u'\t') {
            press(out, vk::kTab);
            continue;
        }
        KeyEvent down;
        down.unicode = true;
        down.unit = u;
        KeyEvent up = down;
        up.key_up = true;
        out.push_back(down);
        out.push_back(up);
    }
    return out;
}

std::vector<KeyEvent> release_held_keys(const std::vector<KeyEvent>& events, std::size_t sent) {
    std::vector<std::uint16_t> held;
    for (std::size_t i = 0; i < sent && i < events.size(); ++i) {
        const KeyEvent& e = events[i];
        if (e.unicode) continue;
        const auto at = std::find(held.begin(), held.end(), e.vk);
        if (e.key_up) {
            if (at != held.end()) held.erase(at);
        } else if (at == held.end()) {
            held.push_back(e.vk);
        }
    }
    std::vector<KeyEvent> out;
    for (auto it = held.rbegin(); it != held.rend(); ++it) {
        KeyEvent up;
        up.vk = *it;
        up.key_up = true;
        for (const KeyEvent& e : events)
            if (!e.unicode && e.vk == *it) up.extended = e.extended;
        out.push_back(up);
    }
    return out;
}

std::optional<std::uintptr_t> layout_for_language(const std::vector<std::uintptr_t>& loaded, unsigned language_id) {
    const std::uintptr_t language = language_id & 0xFFFFu;
    std::optional<std::uintptr_t> any;
    for (const std::uintptr_t hkl : loaded) {
        if ((hkl & 0xFFFFu) != language) continue;
        if (((hkl >> 16) & 0xFFFFu) == language) return hkl;
        if (!any) any = hkl;
    }
    return any;
}

namespace {
long normalise_axis(long v, long origin, long extent) {
    if (extent <= 0) return 0;
    const long long offset = std::clamp<long long>(static_cast<long long>(v) - origin, 0, extent - 1);
    // Centre of pixel `offset` on a 0..65536 scale.
    return static_cast<long>(((2 * offset + 1) * 65536LL) / (2LL * extent));
}
}  // namespace

AbsolutePoint normalise_to_virtual_screen(Point p, const Rect& vs) {
    return {normalise_axis(p.x, vs.left, vs.width()), normalise_axis(p.y, vs.top, vs.height())};
}

}  // namespace korvane::platform::windows
