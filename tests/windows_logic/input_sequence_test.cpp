#include "platform/windows/input_sequence.h"

#include <gtest/gtest.h>

namespace korvane::platform::windows {
namespace {

KeyEvent vk_event(std::uint16_t code, bool up, bool extended = false) {
    KeyEvent e;
    e.vk = code;
    e.key_up = up;
    e.extended = extended;
    return e;
}

KeyEvent unit_event(char16_t unit, bool up) {
    KeyEvent e;
    e.unicode = true;
    e.unit = unit;
    e.key_up = up;
    return e;
}

TEST(KeyChords, CtrlVPressesControlAroundTheLetter) {
    EXPECT_EQ(key_chord_events(Key::V, Ctrl),
              (std::vector<KeyEvent>{vk_event(vk::kControl, false), vk_event('V', false), vk_event('V', true),
                                     vk_event(vk::kControl, true)}));
}

TEST(KeyChords, ModifiersAreReleasedInReverseOrder) {
    const auto events = key_chord_events(Key::Tab, Ctrl | Shift | Alt);
    ASSERT_EQ(events.size(), 8u);
    EXPECT_EQ(events[0], vk_event(vk::kControl, false));
    EXPECT_EQ(events[1], vk_event(vk::kShift, false));
    EXPECT_EQ(events[2], vk_event(vk::kMenu, false));
    EXPECT_EQ(events[5], vk_event(vk::kMenu, true));
    EXPECT_EQ(events[6], vk_event(vk::kShift, true));
    EXPECT_EQ(events[7], vk_event(vk::kControl, true));
}

TEST(KeyChords, NavigationKeysAreExtendedOthersAreNot) {
    const std::tuple<Key, std::uint16_t, bool> cases[] = {
        {Key::PageDown, 0x22, true}, {Key::PageUp, 0x21, true}, {Key::Home, 0x24, true},
        {Key::End, 0x23, true},      {Key::Delete, 0x2E, true}, {Key::Down, 0x28, true},
        {Key::Enter, 0x0D, false},   {Key::Tab, 0x09, false},   {Key::Escape, 0x1B, false},
        {Key::Backspace, 0x08, false}, {Key::F5, 0x74, false},  {Key::A, 'A', false},
    };
    for (const auto& [key, code, extended] : cases) {
        EXPECT_EQ(key_chord_events(key, NoModifier),
                  (std::vector<KeyEvent>{vk_event(code, false, extended), vk_event(code, true, extended)}))
            << key_name(key);
    }
}

TEST(Typing, EachUtf16UnitIsAUnicodeKeyPress) {
    // 你 is one unit; the emoji needs a surrogate pair.
    EXPECT_EQ(typing_events("a你\U0001F600"),
              (std::vector<KeyEvent>{unit_event(u'a', false), unit_event(u'a', true), unit_event(u'你', false),
                                     unit_event(u'你', true), unit_event(0xD83D, false), unit_event(0xD83D, true),
                                     unit_event(0xDE00, false), unit_event(0xDE00, true)}));
}

TEST(Typing, LineBreaksAndTabsAreKeys) {
    const auto events = typing_events("a\r\nb\nc\rd\te");
    std::vector<KeyEvent> downs;
    for (const auto& e : events)
        if (!e.key_up) downs.push_back(e);
    EXPECT_EQ(downs, (std::vector<KeyEvent>{unit_event(u'a', false), vk_event(vk::kReturn, false),
                                            unit_event(u'b', false), vk_event(vk::kReturn, false),
                                            unit_event(u'c', false), vk_event(vk::kReturn, false),
                                            unit_event(u'd', false), vk_event(vk::kTab, false),
                                            unit_event(u'e', false)}));
    EXPECT_TRUE(typing_events("").empty());
}

// Windows turns absolute coordinates back into pixels; either of the roundings it is known to
// use must land on the pixel asked for, on every pixel of screens of several shapes.
TEST(AbsolutePointer, EveryPixelRoundTripsThroughTheNormalisedScale) {
    const Rect screens[] = {{0, 0, 1920, 1080}, {0, 0, 1024, 768}, {-1280, -200, 1920, 1080}, {0, 0, 1, 1},
                            {0, 0, 3840, 2160}};
    for (const Rect& vs : screens) {
        for (long x = vs.left; x < vs.right; ++x) {
            const AbsolutePoint a = normalise_to_virtual_screen({x, vs.top}, vs);
            ASSERT_GE(a.dx, 0);
            ASSERT_LE(a.dx, 65535);
            const long w = vs.width();
            const long floor_back = vs.left + static_cast<long>((a.dx * static_cast<long long>(w)) / 65536);
            const long round_back =
                vs.left + static_cast<long>((a.dx * static_cast<long long>(w - 1) * 2 + 65535) / (2 * 65535LL));
            ASSERT_EQ(floor_back, x) << "width " << w;
            ASSERT_EQ(round_back, x) << "width " << w;
        }
    }
}

TEST(AbsolutePointer, PointsOffTheScreenAreClampedToItsEdge) {
    const Rect vs{0, 0, 1920, 1080};
    EXPECT_EQ(normalise_to_virtual_screen({-50, 5000}, vs).dx, normalise_to_virtual_screen({0, 0}, vs).dx);
    EXPECT_EQ(normalise_to_virtual_screen({-50, 5000}, vs).dy, normalise_to_virtual_screen({0, 1079}, vs).dy);
}

TEST(ShortSends, WhatWasLeftHeldDownIsReleased) {
    const auto chord = key_chord_events(Key::End, Ctrl | Shift);  // Ctrl, Shift, End down, End up, Shift, Ctrl up
    struct Case {
        std::size_t sent;
        std::vector<KeyEvent> release;
    };
    const Case cases[] = {
        {0, {}},
        {1, {vk_event(vk::kControl, true)}},
        {2, {vk_event(vk::kShift, true), vk_event(vk::kControl, true)}},
        // the key itself went down: it is released too, with its extended flag
        {3, {vk_event(vk::kEnd, true, true), vk_event(vk::kShift, true), vk_event(vk::kControl, true)}},
        {4, {vk_event(vk::kShift, true), vk_event(vk::kControl, true)}},
        {5, {vk_event(vk::kControl, true)}},
        {6, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(release_held_keys(chord, c.sent), c.release) << "sent " << c.sent;
    // Typed characters hold nothing.
    EXPECT_TRUE(release_held_keys(typing_events("ab"), 1).empty());
}

TEST(InputLanguage, TheLoadedLayoutOfTheLanguageIsChosen) {
    struct Case {
        const char* what;
        std::vector<std::uintptr_t> loaded;
        std::optional<std::uintptr_t> chosen;
    };
    const Case cases[] = {
        {"the default layout among others", {0x08040804, 0x04090409}, 0x04090409},
        {"a variant when no default is loaded", {0x08040804, 0xF0020409}, 0xF0020409},
        {"the default before a variant", {0xF0020409, 0x04090409}, 0x04090409},
        {"English (United Kingdom) is another language", {0x08090809, 0x04070407}, std::nullopt},
        {"nothing loaded", {}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(layout_for_language(c.loaded, 0x0409), c.chosen) << c.what;
}

}  // namespace
}  // namespace korvane::platform::windows
