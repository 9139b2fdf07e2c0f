#include <gtest/gtest.h>

#include "memory_desktop_fixture.h"

using namespace korvane::testing;
using korvane::platform::Key;
using korvane::platform::MouseButton;
using korvane::platform::Point;
using korvane::platform::memory::InputEvent;

class MemoryDesktopRouting : public MemoryDesktopTest {};

TEST_F(MemoryDesktopRouting, ClickGoesToTheFrontmostWindowUnderThePointer) {
    auto back = window("back", {0, 0, 300, 300});
    auto front = window("front", {100, 100, 400, 400});
    std::vector<std::string> hits;
    back->on_click([&](auto&, auto) { hits.push_back("back"); });
    front->on_click([&](auto&, auto) { hits.push_back("front"); });
    desktop.move_pointer({150, 150});  // both contain it; front wins
    desktop.click(MouseButton::Left);
    desktop.move_pointer({50, 50});  // only back: it is hit and comes to the front
    desktop.click(MouseButton::Left);
    EXPECT_EQ(hits, (std::vector<std::string>{"front", "back"}));
    EXPECT_EQ(desktop.windows().front(), back);
    desktop.move_pointer({1000, 1000});  // nothing there: nothing happens
    desktop.click(MouseButton::Left);
    EXPECT_EQ(hits.size(), 2u);
}

TEST_F(MemoryDesktopRouting, ClickBubblesToTheNearestHandlerWithTheDeepestTarget) {
    auto w = window("w", {0, 0, 300, 300});
    auto list = child(w, ControlType::List, "list", {0, 0, 300, 300});
    auto item = child(list, ControlType::ListItem, "item 2", {0, 40, 300, 80});
    auto hidden = child(list, ControlType::ListItem, "hidden", {0, 40, 300, 80});
    hidden->set_hidden(true);
    std::string target;
    MouseButton button = MouseButton::Left;
    list->on_click([&](auto& t, MouseButton b) {
        target = t.name();
        button = b;
    });
    desktop.move_pointer({10, 50});
    desktop.click(MouseButton::Right);
    EXPECT_EQ(target, "item 2");
    EXPECT_EQ(button, MouseButton::Right);
    EXPECT_EQ(desktop.focused(), item);
}

TEST_F(MemoryDesktopRouting, TopmostWindowsStayInFrontOfActivatedOnes) {
    auto a = window("a", {0, 0, 10, 10});
    auto b = window("b", {0, 0, 10, 10});
    ASSERT_TRUE(desktop.set_topmost(a->native_window_handle(), true));
    EXPECT_EQ(desktop.windows().front(), a);
    ASSERT_TRUE(desktop.set_foreground(b->native_window_handle()));
    EXPECT_EQ(desktop.windows().front(), a);
    EXPECT_EQ(desktop.windows()[1], b);
    EXPECT_FALSE(desktop.set_foreground(0xdead));
    EXPECT_EQ(desktop.foreground_window(), a->native_window_handle());
}

TEST_F(MemoryDesktopRouting, MovingAWindowMovesItsSubtreeAndTellsTheModel) {
    auto w = window("w", {100, 100, 300, 300});
    auto b = child(w, ControlType::Button, "b", {110, 120, 130, 140});
    int moved = 0;
    desktop.on_window_moved([&](auto&) { ++moved; });
    ASSERT_TRUE(desktop.move_window(w->native_window_handle(), 0, 0, 692, 758));
    EXPECT_EQ(w->bounding_rectangle(), (Rect{0, 0, 692, 758}));
    EXPECT_EQ(b->bounding_rectangle(), (Rect{10, 20, 30, 40}));
    EXPECT_EQ(moved, 1);
    EXPECT_FALSE(desktop.move_window(0, 0, 0, 1, 1));
}

TEST_F(MemoryDesktopRouting, KeysAndTextGoToTheFocusedElement) {
    auto w = window("w", {0, 0, 100, 100});
    auto edit = child(w, ControlType::Edit, "e", {0, 0, 100, 20});
    auto other = child(w, ControlType::Edit, "o", {0, 20, 100, 40});
    other->set_focus();
    desktop.type_text("x");
    desktop.set_clipboard_text("粘贴");
    edit->set_focus();
    desktop.press_key(Key::V, korvane::platform::Ctrl);
    desktop.type_text("!");
    EXPECT_EQ(other->value(), "x");
    EXPECT_EQ(edit->value(), "粘贴!");
    const auto inputs = desktop.inputs();
    ASSERT_EQ(inputs.size(), 3u);
    EXPECT_EQ(inputs[1].kind, InputEvent::Kind::Key);
    EXPECT_EQ(inputs[1].modifiers, korvane::platform::Ctrl);
}

TEST_F(MemoryDesktopRouting, WheelGoesToTheElementUnderThePointer) {
    auto w = window("w", {0, 0, 100, 100});
    auto list = child(w, ControlType::List, "l", {0, 0, 100, 100});
    int total = 0;
    list->on_wheel([&](auto&, int d) { total += d; });
    desktop.move_pointer({5, 5});
    desktop.wheel(50);
    desktop.wheel(-120);
    EXPECT_EQ(total, -70);
}

TEST_F(MemoryDesktopRouting, EndingAProcessClosesItsWindowsAndKillMatchesImageWithoutCase) {
    const long pid = desktop.add_process("Weixin.exe");
    desktop.add_process("other.exe");
    auto w = window("微信", {0, 0, 10, 10}, "mmui::MainWindow", pid);
    auto handle = element(w);
    EXPECT_EQ(desktop.list_processes("weixin.EXE").size(), 1u);
    EXPECT_EQ(desktop.kill_processes("WEIXIN.exe"), 1);
    EXPECT_TRUE(desktop.list_processes("Weixin.exe").empty());
    EXPECT_FALSE(w->is_alive());
    EXPECT_THROW(handle.Name(), korvane::platform::ElementUnavailable);
}

TEST_F(MemoryDesktopRouting, UnreadableNodeThrowsOnEveryRead) {
    auto w = window("w", {0, 0, 10, 10});
    w->set_unreadable(true);
    EXPECT_THROW(w->name(), korvane::platform::ElementUnavailable);
    EXPECT_THROW(w->children(), korvane::platform::ElementUnavailable);
}
