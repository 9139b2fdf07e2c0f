#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <tuple>
#include <unistd.h>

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
    // The foreground window is the activated one, even behind an always-on-top window.
    EXPECT_EQ(desktop.foreground_window(), b->native_window_handle());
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

// A node the model shows late or takes away late (a pop-up drawn, a panel closed when its
// work is done) is there for lookups, clicks and reads exactly in between, its subtree with it.
TEST_F(MemoryDesktopRouting, ANodeShowsFromItsAppearanceUntilItDisappears) {
    auto w = window("w", {0, 0, 100, 100});
    auto panel = child(w, ControlType::Group, "panel", {0, 0, 100, 100});
    auto button = child(panel, ControlType::Button, "ok", {10, 10, 50, 50});
    int clicks = 0;
    button->on_click([&](auto&, auto) { ++clicks; });
    panel->appear_after(1.0);
    panel->disappear_after(3.0);
    const UiElement found = element(w).find_first(ControlType::Button, korvane::platform::Conditions::by_name("ok"));
    const auto shown = [&] {
        desktop.move_pointer({20, 20});
        desktop.click(MouseButton::Left);
        return std::make_tuple(element(w).find_first(ControlType::Group, {}).wait_exists(0, 0), clicks);
    };
    EXPECT_EQ(shown(), std::make_tuple(false, 0));
    clock.sleep(1.0);
    EXPECT_EQ(shown(), std::make_tuple(true, 1));
    EXPECT_TRUE(found.wait_exists(0, 0));
    clock.sleep(2.0);
    EXPECT_EQ(shown(), std::make_tuple(false, 1));
    EXPECT_FALSE(found.wait_exists(0, 0));  // found while shown, gone with its panel
    EXPECT_THROW(found.Name(), korvane::platform::ElementUnavailable);
}

TEST_F(MemoryDesktopRouting, UnreadableNodeThrowsOnEveryRead) {
    auto w = window("w", {0, 0, 10, 10});
    w->set_unreadable(true);
    EXPECT_THROW(w->name(), korvane::platform::ElementUnavailable);
    EXPECT_THROW(w->children(), korvane::platform::ElementUnavailable);
}

// Two monitors of different sizes and scaling, one left of and above the primary: the pointer
// goes only where a monitor is, and a window's DPI is its monitor's.
TEST_F(MemoryDesktopRouting, MonitorsBoundThePointerAndScaleTheirWindows) {
    desktop.set_monitors({{{0, 0, 1920, 1080}, 96}, {{-1280, -200, 0, 824}, 144}});
    struct Case {
        Point p;
        bool on_monitor;
        Point lands;  // where the pointer stands afterwards
    };
    const Case cases[] = {
        {{100, 100}, true, {100, 100}},
        {{-1280, -200}, true, {-1280, -200}},  // the second monitor's corner
        {{-1, 823}, true, {-1, 823}},
        {{-100, 900}, false, {-100, 823}},     // below the smaller monitor: the gap
        {{1920, 500}, false, {1919, 500}},     // right of everything
    };
    for (const Case& c : cases) {
        EXPECT_EQ(desktop.on_monitor(c.p), c.on_monitor) << c.p.x << "," << c.p.y;
        EXPECT_EQ(desktop.move_pointer(c.p), c.on_monitor) << c.p.x << "," << c.p.y;
        EXPECT_EQ(desktop.pointer_position(), c.lands) << c.p.x << "," << c.p.y;
    }
    EXPECT_EQ(desktop.screen_size().width, 1920);
    auto left = window("left", {-1000, 0, -300, 700});
    auto main = window("main", {0, 0, 692, 758});
    EXPECT_EQ(desktop.window_dpi(left->native_window_handle()), 144u);
    EXPECT_EQ(desktop.window_dpi(main->native_window_handle()), 96u);
}

// Off the screen as Windows has it: a click on such an element is refused before any input.
TEST_F(MemoryDesktopRouting, ElementsOffTheScreenRefuseClicks) {
    desktop.set_monitors({{{0, 0, 1920, 1080}, 96}, {{-1280, 0, 0, 1024}, 96}});
    auto w = window("w", {0, 0, 400, 400});
    auto list = child(w, ControlType::List, "list", {0, 40, 300, 340});
    auto shown = child(list, ControlType::ListItem, "shown", {0, 300, 300, 360});  // half in
    auto below = child(list, ControlType::ListItem, "below", {0, 350, 300, 400});  // scrolled out
    auto hidden_parent = child(w, ControlType::Pane, "pane", {300, 40, 400, 100});
    auto in_hidden = child(hidden_parent, ControlType::Button, "b", {310, 50, 390, 90});
    hidden_parent->set_hidden(true);
    auto far = window("far", {3000, 0, 3400, 400});
    auto far_button = child(far, ControlType::Button, "far", {3010, 10, 3100, 40});
    auto left = window("left", {-600, 0, -200, 400});
    auto left_button = child(left, ControlType::Button, "left", {-590, 10, -500, 40});

    EXPECT_NO_THROW(element(shown).click_centre());
    EXPECT_NO_THROW(element(left_button).click_centre());  // negative coordinates, on a monitor
    desktop.clear_inputs();
    for (const MemoryNodePtr& n : {below, in_hidden, far_button})
        EXPECT_THROW(element(n).click_centre(), korvane::platform::ElementUnavailable) << n->name();

    ASSERT_TRUE(desktop.minimise(w->native_window_handle()));
    EXPECT_LE(w->bounding_rectangle().left, -32000);
    EXPECT_THROW(element(shown).click_centre(), korvane::platform::ElementUnavailable);
    EXPECT_TRUE(desktop.inputs().empty());
    ASSERT_TRUE(desktop.set_foreground(w->native_window_handle()));  // restores it
    EXPECT_EQ(w->bounding_rectangle(), (Rect{0, 0, 400, 400}));
    EXPECT_EQ(shown->bounding_rectangle(), (Rect{0, 300, 300, 360}));
}

// While the operator works in a window of another program, the client's windows cannot take
// the foreground: keys for them are refused, and a window they open stays behind.
TEST_F(MemoryDesktopRouting, TheOperatorsWindowKeepsTheForeground) {
    auto client = window("client", {0, 0, 600, 600});
    auto edit = child(client, ControlType::Edit, "edit", {10, 10, 300, 40});
    auto mine = window("operator", {700, 0, 1200, 600});
    auto my_edit = child(mine, ControlType::Edit, "mine", {710, 10, 1000, 40});
    element(my_edit).focus();
    desktop.operator_works_in(mine->native_window_handle());
    desktop.clear_inputs();

    EXPECT_FALSE(desktop.set_foreground(client->native_window_handle()));
    EXPECT_THROW(element(edit).press_keys("回复{ENTER}"), korvane::platform::NotInForeground);
    auto dialog = desktop.open_window({"dialog", "", "", ControlType::Window, {50, 50, 300, 300}}, client->process_id());
    EXPECT_EQ(desktop.foreground_window(), mine->native_window_handle());
    EXPECT_EQ(desktop.windows()[1], dialog);
    for (const InputEvent& e : desktop.inputs()) EXPECT_NE(e.kind, InputEvent::Kind::Text);
    EXPECT_EQ(my_edit->value(), "");

    // A click into the client hands it the foreground, as on Windows.
    element(edit).click_centre();
    EXPECT_EQ(desktop.foreground_window(), client->native_window_handle());
    element(edit).press_keys("好");
    EXPECT_EQ(edit->value(), "好");
    EXPECT_EQ(my_edit->value(), "");
}

// A client running above this program (started as administrator) would drop the input
// without a word: every kind of input is refused before anything is sent, and allowed again
// at the same level.
TEST_F(MemoryDesktopRouting, InputToAProcessAboveThisProgramIsRefusedBeforeItIsSent) {
    auto client = window("client", {0, 0, 600, 600});
    auto edit = child(client, ControlType::Edit, "edit", {10, 10, 300, 40});
    desktop.set_process_integrity(client->process_id(), korvane::platform::Integrity::High);
    desktop.clear_inputs();
    const std::pair<const char*, std::function<void()>> inputs[] = {
        {"click", [&] { element(edit).click_centre(); }},
        {"keys", [&] { element(edit).press_keys("好{ENTER}"); }},
        {"paste", [&] { element(edit).paste_text("好"); }},
        {"wheel", [&] { element(edit).wheel_up_once(); }},
    };
    for (const auto& [what, input] : inputs) {
        try {
            input();
            ADD_FAILURE() << what << " was sent";
        } catch (const korvane::platform::InputNotDelivered& e) {
            EXPECT_NE(std::string(e.what()).find("以管理员权限运行"), std::string::npos) << what << ": " << e.what();
        }
    }
    EXPECT_TRUE(desktop.inputs().empty());
    desktop.set_own_integrity(korvane::platform::Integrity::High);
    element(edit).press_keys("好");
    EXPECT_EQ(edit->value(), "好");
}

// A locked session takes no input and shows no screen: every input is refused with the lock
// named (not blamed on another program), a capture writes nothing, and the unlock ends both.
TEST_F(MemoryDesktopRouting, ALockedSessionRefusesInputAndCapturesUntilUnlocked) {
    auto client = window("client", {0, 0, 600, 600});
    auto edit = child(client, ControlType::Edit, "edit", {10, 10, 300, 40});
    const auto picture = std::filesystem::temp_directory_path() / ("korvane_locked_" + std::to_string(::getpid()) + ".png");
    std::filesystem::remove(picture);
    desktop.lock_session_for(600);
    EXPECT_TRUE(desktop.session_locked());
    const std::pair<const char*, std::function<void()>> inputs[] = {
        {"click", [&] { element(edit).click_centre(); }},
        {"keys", [&] { element(edit).press_keys("好"); }},
        {"paste", [&] { element(edit).paste_text("好"); }},
    };
    for (const auto& [what, input] : inputs) {
        try {
            input();
            ADD_FAILURE() << what << " was delivered";
        } catch (const korvane::platform::ElementUnavailable& e) {
            EXPECT_NE(std::string(e.what()).find("会话已锁定"), std::string::npos) << what << ": " << e.what();
        }
    }
    EXPECT_FALSE(desktop.capture_screen({0, 0, 100, 100}, picture.string()));
    EXPECT_FALSE(std::filesystem::exists(picture));
    EXPECT_EQ(edit->value(), "");

    clock.advance(600);
    EXPECT_FALSE(desktop.session_locked());
    element(edit).press_keys("好");
    EXPECT_EQ(edit->value(), "好");
    EXPECT_TRUE(desktop.capture_screen({0, 0, 100, 100}, picture.string()));
    std::filesystem::remove(picture);
}

// The flows scale their fixed distances by the DPI of the element they measure from, served
// window or not: a windowless control is drawn at the DPI of the window it shows in.
TEST_F(MemoryDesktopRouting, AWindowlessControlIsDrawnAtItsWindowsDpi) {
    desktop.set_monitors({{{0, 0, 1920, 1080}, 96}, {{1920, 0, 4480, 1440}, 144}});
    auto left = window("left", {100, 100, 600, 600});
    auto right = window("right", {2000, 100, 2600, 700});
    auto button = child(child(right, ControlType::Pane, "pane", {2010, 110, 2500, 600}), ControlType::Button, "完成",
                        {2100, 200, 2200, 240});
    auto edit = child(left, ControlType::Edit, "edit", {110, 110, 300, 140});
    EXPECT_EQ(element(button).Dpi(), 144u);
    EXPECT_EQ(element(edit).Dpi(), 96u);
    EXPECT_EQ(element(right).Dpi(), 144u);
}
