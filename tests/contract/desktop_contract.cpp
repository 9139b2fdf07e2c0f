// The cases of the desktop contract; each adapter's test program instantiates them with its host.
#include "desktop_contract.h"

#include <algorithm>
#include <cctype>

namespace korvane::contract {

using platform::Conditions;
using platform::ClickRefused;
using platform::ElementUnavailable;
using platform::Key;
using platform::Rect;
using platform::UiElement;

std::string host_name(const ::testing::TestParamInfo<HostMaker>& info) { return info.param.name; }

void DesktopContract::SetUp() {
    host = GetParam().make();
    ASSERT_TRUE(host);
    ASSERT_TRUE(host->reset()) << "the window could not be put in the foreground";
}

UiElement DesktopContract::window_element() {
    return UiElement::desktop_root(desktop()).find_first(ControlType::Window, Conditions::by_name(kWindowTitle), 1);
}

UiElement DesktopContract::control(const std::string& id) {
    return window_element().find_first(std::nullopt, Conditions::by_automation_id(id));
}

namespace {

const ControlSpec& spec(const std::string& id) {
    for (const ControlSpec& c : kControls)
        if (id == c.id) return c;
    throw std::logic_error("no control " + id);
}

// The automation ID of what a lookup finds; empty when it finds nothing.
std::string found_id(const UiElement& e) { return e.wait_exists(0, 0) ? e.AutomationId() : std::string(); }

}  // namespace

TEST_P(DesktopContract, TheWindowIsFoundFromTheRootWithItsProperties) {
    const UiElement window = window_element();
    ASSERT_TRUE(window.wait_exists(3, 0.1));
    EXPECT_EQ(window.NativeWindowHandle(), host->window());
    EXPECT_EQ(window.ClassName(), kWindowClass);
    EXPECT_EQ(window.GetControlType(), ControlType::Window);
    EXPECT_NE(window.ProcessId(), 0);

    std::vector<std::string> ids;
    for (const UiElement& kid : window.child_elements()) {
        ids.push_back(kid.AutomationId());
        const ControlSpec& c = spec(kid.AutomationId());
        EXPECT_EQ(kid.ClassName(), c.class_name) << c.id;
        EXPECT_EQ(kid.GetControlType(), c.type) << c.id;
        EXPECT_EQ(kid.ProcessId(), window.ProcessId()) << c.id;
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"201", "202", "203", "204"}));  // in the order they were made

    // The same element found twice is the same; another is not.
    EXPECT_TRUE(control("202").same_element(control("202")));
    EXPECT_FALSE(control("202").same_element(control("205")));
}

TEST_P(DesktopContract, LookupByEachConditionAndDepth) {
    struct Case {
        const char* what;
        std::optional<ControlType> type;
        Conditions conditions;
        std::optional<int> depth;
        std::string want;  // automation ID found; empty: nothing
    };
    const Case cases[] = {
        {"name", ControlType::Button, Conditions::by_name("确定"), {}, "202"},
        {"class alone", {}, Conditions::by_class("ListBox"), {}, "203"},
        {"automation ID", {}, Conditions::by_automation_id("204"), {}, "204"},
        {"type alone", ControlType::List, {}, {}, "203"},
        {"name and class", {}, Conditions::by_name("发送").and_class("Button"), {}, "205"},
        {"nested, depth 1", ControlType::Button, Conditions::by_name("发送"), 1, ""},
        {"nested, depth 2", ControlType::Button, Conditions::by_name("发送"), 2, "205"},
        {"depth 0", ControlType::Pane, Conditions::by_name("面板"), 0, ""},
        {"one condition fails", ControlType::Button, Conditions::by_name("确定").and_class("Edit"), {}, ""},
        {"type differs", ControlType::Edit, Conditions::by_name("确定"), {}, ""},
        {"first in pre-order", ControlType::Button, {}, {}, "202"},
    };
    const UiElement window = window_element();
    ASSERT_TRUE(window.wait_exists(3, 0.1));
    for (const Case& c : cases)
        EXPECT_EQ(found_id(window.find_first(c.type, c.conditions, c.depth)), c.want) << c.what;

    // From the root, the window is a child; its controls lie deeper.
    const UiElement root = UiElement::desktop_root(desktop());
    EXPECT_EQ(root.find_first(ControlType::Window, Conditions::by_name(kWindowTitle), 1).NativeWindowHandle(),
              host->window());
    EXPECT_FALSE(root.find_first(ControlType::Button, Conditions::by_name("确定"), 1).wait_exists(0, 0));
    EXPECT_FALSE(root.find_first(ControlType::Window, Conditions::by_name("korvane 契约窗口"), 1).wait_exists(0, 0))
        << "names compare with their case";
}

namespace {

std::vector<std::string> ids_of(const std::vector<UiElement>& found) {
    std::vector<std::string> ids;
    for (const UiElement& e : found) ids.push_back(e.AutomationId());
    return ids;
}

}  // namespace

// find_all gives every match in tree order, under the same conditions and depth rule as
// find_first (depth 1: the children; any other: the whole subtree), whose answer is its first.
TEST_P(DesktopContract, FindAllGivesEveryMatchInTreeOrderAndFindFirstItsFirst) {
    using Ids = std::vector<std::string>;
    struct Case {
        const char* what;
        std::optional<ControlType> type;
        Conditions conditions;
        std::optional<int> depth;
        Ids want;
    };
    const Case cases[] = {
        {"a type, every depth", ControlType::Button, {}, {}, {"202", "205"}},
        {"a type, the children", ControlType::Button, {}, 1, {"202"}},
        {"depth 2 is the whole subtree", {}, Conditions::by_class("Button"), 2, {"202", "205"}},
        {"a depth above the tree's", ControlType::Button, {}, 15, {"202", "205"}},
        {"a name", {}, Conditions::by_name("发送"), {}, {"205"}},
        {"every child", {}, {}, 1, {"201", "202", "203", "204"}},
        {"name and class", {}, Conditions::by_name("面板").and_class("KorvanePanel"), {}, {"204"}},
        {"an automation ID with a type that differs", ControlType::Edit, Conditions::by_automation_id("202"), {}, {}},
        {"depth 0", ControlType::Button, {}, 0, {}},
        {"nothing of the name", {}, Conditions::by_name("取消"), {}, {}},
    };
    const UiElement window = window_element();
    ASSERT_TRUE(window.wait_exists(3, 0.1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ids_of(window.find_all(c.type, c.conditions, c.depth)), c.want);
        EXPECT_EQ(found_id(window.find_first(c.type, c.conditions, c.depth)), c.want.empty() ? "" : c.want.front());
    }

    // From the desktop root: each window's subtree, the window itself included.
    const UiElement root = UiElement::desktop_root(desktop());
    const auto windows = root.find_all(ControlType::Window, Conditions::by_name(kWindowTitle));
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].NativeWindowHandle(), host->window());
    EXPECT_EQ(ids_of(root.find_all(ControlType::Button, Conditions::by_name("确定"))), Ids{"202"});
    EXPECT_TRUE(root.find_all(ControlType::Button, Conditions::by_name("确定"), 1).empty())
        << "a control is no child of the root";
}

// Several lookups answered by one search: what matches any of them, in tree order, within
// the common type and depth.
TEST_P(DesktopContract, OneSearchAnswersSeveralLookups) {
    using Ids = std::vector<std::string>;
    using platform::ElementQuery;
    const ElementQuery ok{ControlType::Button, Conditions::by_name("确定"), {}};
    const ElementQuery panel{{}, Conditions::by_automation_id("204"), {}};
    const ElementQuery send{{}, Conditions::by_name("发送"), {}};
    const ElementQuery none{ControlType::Edit, Conditions::by_name("发送"), {}};
    struct Case {
        const char* what;
        ElementQuery query;
        Ids want;
    };
    const Case cases[] = {
        {"each of three, one matching nothing", {{}, {}, {}, {send, none, ok}}, {"202", "205"}},
        {"a type and a name", {{}, {}, {}, {ok, panel}}, {"202", "204"}},
        {"within a common type", {ControlType::Button, {}, {}, {send, panel}}, {"205"}},
        {"within the children", {{}, {}, 1, {send, panel, ok}}, {"202", "204"}},
        {"none matching", {{}, {}, {}, {none}}, {}},
    };
    const UiElement window = window_element();
    ASSERT_TRUE(window.wait_exists(3, 0.1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ids_of(window.find_all(c.query)), c.want);
    }
}

// What a search finds follows the tree as it is now: a control hidden or renamed, a window
// opened or closed.
TEST_P(DesktopContract, FindAllSeesElementsComeAndGo) {
    using Ids = std::vector<std::string>;
    const UiElement window = window_element();
    ASSERT_TRUE(window.wait_exists(3, 0.1));
    host->show_control("202", false);
    EXPECT_EQ(ids_of(window.find_all(ControlType::Button, {})), Ids{"205"});
    host->show_control("202", true);
    host->rename_control("205", "转发");
    EXPECT_TRUE(window.find_all({}, Conditions::by_name("发送")).empty());
    EXPECT_EQ(ids_of(window.find_all({}, Conditions::by_name("转发"))), Ids{"205"});
    host->rename_control("205", "发送");
    EXPECT_EQ(ids_of(window.find_all(ControlType::Button, {})), (Ids{"202", "205"}));

    const UiElement root = UiElement::desktop_root(desktop());
    auto temporary = [&] { return root.find_all(ControlType::Window, Conditions::by_name(kTemporaryTitle), 1).size(); };
    EXPECT_EQ(temporary(), 0u);
    const NativeHandle opened = host->open_temporary_window();
    ASSERT_NE(opened, 0u);
    EXPECT_TRUE(host->eventually([&] { return temporary() == 1; }));
    host->close_temporary_window();
    EXPECT_TRUE(host->eventually([&] { return temporary() == 0; }));
}

// A window whose process does not answer: a search inside it is busy, not empty, for both
// finders; the window itself, known to the system, is still found from the root.
TEST_P(DesktopContract, ASearchInAWindowThatDoesNotAnswerIsBusyNotEmpty) {
    const UiElement window = window_element();
    ASSERT_TRUE(window.wait_exists(3, 0.1));
    if (!host->make_busy(true)) GTEST_SKIP() << "this host cannot make a window not answer";
    EXPECT_THROW(window.find_all(ControlType::Button, {}, std::nullopt, 1.0), platform::ClientBusy);
    EXPECT_THROW(window.find_first(ControlType::Button, {}).wait_exists(1.0, 0.5), platform::ClientBusy);
    const UiElement root = UiElement::desktop_root(desktop());
    EXPECT_EQ(root.find_all(ControlType::Window, Conditions::by_name(kWindowTitle), 1).size(), 1u);
    EXPECT_THROW(root.find_all(ControlType::Button, Conditions::by_name("确定"), std::nullopt, 1.0), platform::ClientBusy);
    host->make_busy(false);
    EXPECT_EQ(ids_of(window.find_all(ControlType::Button, {})), (std::vector<std::string>{"202", "205"}));
}

// A hidden control is not part of the tree: lookups and child lists pass over it and clicks
// go through to what lies beneath; shown again, it is back.
TEST_P(DesktopContract, AHiddenControlLeavesTheTreeUntilShown) {
    const UiElement window = window_element();
    ASSERT_TRUE(window.wait_exists(3, 0.1));
    const Rect button = control("202").BoundingRectangle();
    const int clicks = host->clicks_on("202");
    host->show_control("202", false);

    EXPECT_FALSE(window.find_first(ControlType::Button, Conditions::by_name("确定")).wait_exists(0, 0));
    EXPECT_EQ(found_id(window.find_first(ControlType::Button, {})), "205");
    std::vector<std::string> ids;
    for (const UiElement& kid : window.child_elements()) ids.push_back(kid.AutomationId());
    EXPECT_EQ(ids, (std::vector<std::string>{"201", "203", "204"}));
    desktop().move_pointer({(button.left + button.right) / 2, (button.top + button.bottom) / 2});
    desktop().click(platform::MouseButton::Left);
    EXPECT_FALSE(host->eventually([&] { return host->clicks_on("202") != clicks; }, 0.5));

    host->show_control("202", true);
    EXPECT_EQ(found_id(window.find_first(ControlType::Button, {})), "202");
}

TEST_P(DesktopContract, RectanglesKeepTheLayoutAndFollowWindowMoves) {
    const UiElement window = window_element();
    ASSERT_TRUE(window.wait_exists(3, 0.1));
    const struct {
        long x, y;
    } places[] = {{60, 380}, {200, 420}};
    for (const auto& p : places) {
        ASSERT_TRUE(desktop().move_window(host->window(), p.x, p.y, kWindowWidth, kWindowHeight));
        const Rect want{p.x, p.y, p.x + kWindowWidth, p.y + kWindowHeight};
        ASSERT_TRUE(host->eventually([&] { return window.BoundingRectangle() == want; }))
            << "window at " << window.BoundingRectangle().left << "," << window.BoundingRectangle().top;

        const Rect edit = control("201").BoundingRectangle();
        for (const ControlSpec& c : kControls) {
            const Rect r = control(c.id).BoundingRectangle();
            EXPECT_EQ(r.width(), c.width) << c.id;
            EXPECT_EQ(r.height(), c.height) << c.id;
            // Placed as laid out, relative to the edit: the frame's size is the adapter's.
            EXPECT_EQ(r.left - edit.left, c.x - spec("201").x) << c.id;
            EXPECT_EQ(r.top - edit.top, c.y - spec("201").y) << c.id;
            EXPECT_TRUE(want.contains(r.left, r.top) && want.contains(r.right - 1, r.bottom - 1)) << c.id;
        }
    }
    // A resize changes the window, not its controls.
    const Rect button = control("202").BoundingRectangle();
    ASSERT_TRUE(desktop().move_window(host->window(), 200, 420, kWindowWidth + 60, kWindowHeight + 40));
    EXPECT_TRUE(host->eventually([&] { return window.BoundingRectangle().width() == kWindowWidth + 60; }));
    EXPECT_EQ(window.BoundingRectangle().height(), kWindowHeight + 40);
    EXPECT_EQ(control("202").BoundingRectangle(), button);
}

TEST_P(DesktopContract, ClicksReachTheControlUnderThePointerAndFocusIt) {
    for (const char* id : {"202", "205"}) {
        const int before_202 = host->clicks_on("202");
        const int before_205 = host->clicks_on("205");
        control(id).click_centre();
        const bool first = std::string(id) == "202";
        EXPECT_TRUE(host->eventually([&] { return host->clicks_on(id) == (first ? before_202 : before_205) + 1; }))
            << id << " got " << host->clicks_on(id);
        EXPECT_EQ(host->clicks_on(first ? "205" : "202"), first ? before_205 : before_202) << id;
        EXPECT_TRUE(host->eventually([&] { return host->focused_id() == id; })) << id << ": " << host->focused_id();
    }
    // A click on the edit focuses it: typing then lands there.
    control("201").click_centre();
    ASSERT_TRUE(host->eventually([&] { return host->focused_id() == "201"; })) << host->focused_id();
    desktop().type_text("ok");
    EXPECT_TRUE(host->eventually([&] { return host->edit_text() == "ok"; })) << host->edit_text();
}

TEST_P(DesktopContract, KeysReachTheFocusedControlWhereverThePointerIs) {
    control("201").focus();
    ASSERT_TRUE(host->eventually([&] { return host->focused_id() == "201"; })) << host->focused_id();
    const Rect button = control("202").BoundingRectangle();
    desktop().move_pointer({(button.left + button.right) / 2, (button.top + button.bottom) / 2});
    const int clicks = host->clicks_on("202");

    struct Step {
        const char* what;
        std::function<void()> act;
        std::string want;  // the edit's text afterwards
    };
    const Step steps[] = {
        {"typing", [&] { desktop().type_text("Korvane 微信 \U0001F600"); }, "Korvane 微信 \U0001F600"},
        {"paste",
         [&] {
             ASSERT_TRUE(desktop().set_clipboard_text("粘贴"));
             desktop().press_key(Key::V, platform::Ctrl);
         },
         "Korvane 微信 \U0001F600粘贴"},
        {"backspace", [&] { desktop().press_key(Key::Backspace); }, "Korvane 微信 \U0001F600粘"},
        {"typing over a selection of everything",
         [&] {
             desktop().press_key(Key::Home, platform::Ctrl);
             desktop().press_key(Key::End, platform::Ctrl | platform::Shift);
             desktop().type_text("新");
         },
         "新"},
        {"typing at the start",
         [&] {
             desktop().press_key(Key::Home);
             desktop().type_text("全");
         },
         "全新"},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_TRUE(host->eventually([&] { return host->edit_text() == s.want; }))
            << s.what << ": " << host->edit_text();
    }
    EXPECT_EQ(host->clicks_on("202"), clicks);
    EXPECT_EQ(host->focused_id(), "201");
}

TEST_P(DesktopContract, SetTextValueReplacesAFieldsTextAndRefusesAButton) {
    const UiElement edit = control("201");
    edit.set_text_value("旧的 old");
    EXPECT_TRUE(host->eventually([&] { return host->edit_text() == "旧的 old"; })) << host->edit_text();
    edit.set_text_value("值 \U0001F600 value");
    EXPECT_TRUE(host->eventually([&] { return host->edit_text() == "值 \U0001F600 value"; })) << host->edit_text();
    const int clicks = host->clicks_on("202");
    EXPECT_THROW(control("202").set_text_value("x"), ElementUnavailable);
    EXPECT_EQ(host->clicks_on("202"), clicks);  // refused without a click either
}

TEST_P(DesktopContract, ForegroundAndAlwaysOnTop) {
    const NativeHandle other = host->other_window();
    ASSERT_TRUE(desktop().set_foreground(other));
    EXPECT_TRUE(host->eventually([&] { return desktop().foreground_window() == other; }));
    ASSERT_TRUE(desktop().set_foreground(host->window()));
    EXPECT_TRUE(host->eventually([&] { return desktop().foreground_window() == host->window(); }));

    ASSERT_TRUE(desktop().set_topmost(other, true));
    EXPECT_TRUE(host->eventually([&] { return host->topmost(other); }));
    EXPECT_FALSE(host->topmost(host->window()));
    ASSERT_TRUE(desktop().set_topmost(other, false));
    EXPECT_TRUE(host->eventually([&] { return !host->topmost(other); }));
}

TEST_P(DesktopContract, AClosedWindowIsGoneForLookupsAndWindowCalls) {
    const NativeHandle temporary = host->open_temporary_window();
    const UiElement root = UiElement::desktop_root(desktop());
    const UiElement window = root.find_first(ControlType::Window, Conditions::by_name(kTemporaryTitle), 1);
    ASSERT_TRUE(window.wait_exists(3, 0.1));
    EXPECT_EQ(window.NativeWindowHandle(), temporary);
    host->close_temporary_window();

    EXPECT_FALSE(window.wait_exists(0, 0));
    EXPECT_THROW(window.BoundingRectangle(), ElementUnavailable);
    EXPECT_THROW(window.refresh(), ElementUnavailable);
    EXPECT_FALSE(root.find_first(ControlType::Window, Conditions::by_name(kTemporaryTitle), 1).wait_exists(0, 0));
    EXPECT_FALSE(desktop().move_window(temporary, 0, 0, 100, 100));
    EXPECT_FALSE(desktop().set_foreground(temporary));
    EXPECT_FALSE(desktop().set_topmost(temporary, true));
    EXPECT_FALSE(desktop().post_input_language_request(temporary, 0x0409));
}

// A found element keeps the properties it was found with; refresh() reads them anew, and a new
// lookup finds the element by its new name.
TEST_P(DesktopContract, PropertiesStayAsFoundUntilRefreshed) {
    const UiElement button = control("202");
    ASSERT_EQ(button.Name(), "确定");
    const UiElement copy = button;
    host->rename_control("202", "好的");
    EXPECT_EQ(button.Name(), "确定");
    EXPECT_TRUE(host->eventually([&] {
        button.refresh();
        return copy.Name() == "好的";
    })) << copy.Name();
    EXPECT_EQ(found_id(window_element().find_first(ControlType::Button, Conditions::by_name("好的"))), "202");
    EXPECT_FALSE(window_element().find_first(ControlType::Button, Conditions::by_name("确定")).wait_exists(0, 0));
}

platform::Point centre(const Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Keys go to the foreground window's focused control only: keyboard input through an element
// brings its window forward first, and stops short when the operator holds the foreground.
TEST_P(DesktopContract, KeysReachOnlyTheForegroundWindow) {
    const UiElement edit = control("201");
    edit.focus();
    ASSERT_TRUE(desktop().set_foreground(host->other_window()));
    ASSERT_TRUE(host->eventually([&] { return desktop().foreground_window() == host->other_window(); }));
    desktop().type_text("lost");
    EXPECT_FALSE(host->eventually([&] { return !host->edit_text().empty(); }, 0.5)) << host->edit_text();

    edit.press_keys("前台");
    EXPECT_TRUE(host->eventually([&] { return host->edit_text() == "前台"; })) << host->edit_text();
    EXPECT_EQ(desktop().foreground_window(), host->window());
    EXPECT_EQ(desktop().top_window_of(desktop().foreground_window()).pid, window_element().ProcessId());

    if (!host->hold_foreground(host->other_window())) return;
    ASSERT_TRUE(host->eventually([&] { return desktop().foreground_window() == host->other_window(); }));
    const std::function<void()> inputs[] = {
        [&] { edit.press_keys("x"); },
        [&] { edit.send_key(Key::Backspace); },
        [&] { edit.type_text("y"); },
    };
    for (const auto& input : inputs) EXPECT_THROW(input(), platform::NotInForeground);
    EXPECT_EQ(host->edit_text(), "前台");
    EXPECT_EQ(desktop().foreground_window(), host->other_window());
}

// A click lands on whatever window is on top at the point; a click through an element is
// refused there, and where no monitor is.
TEST_P(DesktopContract, AClickLandsOnTheWindowOnTopAndIsRefusedWhereItIsNotTheTargets) {
    const Rect button = control("202").BoundingRectangle();
    const NativeHandle cover = host->open_temporary_window();
    ASSERT_TRUE(desktop().move_window(cover, button.left - 20, button.top - 20, 200, 120));
    ASSERT_TRUE(host->eventually([&] {
        desktop().set_foreground(cover);
        return desktop().window_at(centre(button)).window == cover;
    }));
    const int clicks = host->clicks_on("202");
    ASSERT_TRUE(desktop().move_pointer(centre(button)));
    desktop().click(platform::MouseButton::Left);
    EXPECT_THROW(control("202").click_centre(), ClickRefused);
    EXPECT_FALSE(host->eventually([&] { return host->clicks_on("202") != clicks; }, 0.5));

    // Off every monitor the pointer cannot go, and no click is made there.
    const platform::Point nowhere{-100000, -100000};
    EXPECT_FALSE(desktop().on_monitor(nowhere));
    EXPECT_EQ(desktop().window_at(nowhere).window, 0u);
    EXPECT_FALSE(desktop().move_pointer(nowhere));
    EXPECT_NE(desktop().pointer_position(), nowhere);
    EXPECT_THROW(control("202").click_at(nowhere), ClickRefused);

    host->close_temporary_window();
    ASSERT_TRUE(host->eventually([&] { return desktop().window_at(centre(button)).window == host->window(); }));
    control("202").click_centre();
    EXPECT_TRUE(host->eventually([&] { return host->clicks_on("202") == clicks + 1; })) << host->clicks_on("202");
}

// A minimised window's controls are off the screen: clicks and wheel turns on them are refused.
TEST_P(DesktopContract, AMinimisedWindowsControlsRefuseClicks) {
    const int clicks = host->clicks_on("202");
    host->minimise(true);
    const UiElement button = control("202");
    ASSERT_TRUE(host->eventually([&] {
        try {
            button.node()->on_screen_rectangle();
            return false;
        } catch (const ElementUnavailable&) {
            return true;
        }
    }));
    EXPECT_THROW(button.click_centre(), ElementUnavailable);
    EXPECT_THROW(button.wheel_up_once(), ElementUnavailable);
    EXPECT_EQ(host->clicks_on("202"), clicks);
    host->minimise(false);
    ASSERT_TRUE(host->eventually([&] { return !platform::unclickable(button.BoundingRectangle()); }));
    ASSERT_TRUE(host->eventually([&] { return desktop().set_foreground(host->window()); }));
    EXPECT_TRUE(host->eventually([&] {
        try {
            button.click_centre();
            return true;
        } catch (const ElementUnavailable&) {
            return false;
        }
    }));
    EXPECT_TRUE(host->eventually([&] { return host->clicks_on("202") == clicks + 1; }));
}

TEST_P(DesktopContract, ClipboardKeepsUnicodeText) {
    for (const std::string text : {"剪贴板 ✓ \U0001F600", "line one\r\nline two", ""}) {
        ASSERT_TRUE(desktop().set_clipboard_text(text));
        EXPECT_EQ(desktop().clipboard_text(), std::optional<std::string>(text));
    }
}

// The clipboard is shared: each change has a new sequence number and an owner, another
// program's copy is seen as theirs, and a paste checks the clipboard right before Ctrl+V and
// gives the earlier text back.
TEST_P(DesktopContract, TheClipboardHasAnOwnerAndASequenceAndAPasteGivesItBack) {
    ASSERT_TRUE(host->reset());
    const auto ours = desktop().set_clipboard_text("我们的");
    ASSERT_TRUE(ours);
    EXPECT_EQ(desktop().clipboard_sequence(), *ours);
    EXPECT_EQ(desktop().clipboard_owner(), 0) << "this program's writes leave no owner";

    host->other_program_copies("操作员复制的");
    EXPECT_NE(desktop().clipboard_sequence(), *ours);
    EXPECT_EQ(desktop().clipboard_owner(), host->other_program_pid());
    EXPECT_EQ(desktop().clipboard_text(), std::optional<std::string>("操作员复制的"));

    const UiElement edit = control("201");
    edit.paste_text("粘贴 ✓");
    EXPECT_TRUE(host->eventually([&] { return host->edit_text() == "粘贴 ✓"; })) << host->edit_text();
    EXPECT_EQ(desktop().clipboard_text(), std::optional<std::string>("操作员复制的"));

    // A clipboard another program keeps open cannot be written: nothing is pasted.
    host->other_program_holds_clipboard(true);
    EXPECT_THROW(edit.paste_text("不该出现"), platform::PasteRefused);
    host->other_program_holds_clipboard(false);
    EXPECT_FALSE(host->eventually([&] { return host->edit_text() != "粘贴 ✓"; }, 0.5)) << host->edit_text();
    EXPECT_EQ(desktop().clipboard_text(), std::optional<std::string>("操作员复制的"));
}

TEST_P(DesktopContract, ProcessesStartListAndEndByImageName) {
    const std::string image = host->program_image();
    std::string shouting = image;
    std::transform(shouting.begin(), shouting.end(), shouting.begin(),
                   [](char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); });
    ASSERT_TRUE(desktop().list_processes(image).empty()) << "a copy of the program is left from before";

    const std::string title = "Korvane 契约程序";
    ASSERT_TRUE(desktop().start_program(host->program_path(), {title, "920", "300"}));
    std::vector<platform::ProcessInfo> listed;
    ASSERT_TRUE(host->eventually([&] { return (listed = desktop().list_processes(shouting)).size() == 1; }, 10));
    EXPECT_NE(listed[0].pid, 0);
    const UiElement window = UiElement::desktop_root(desktop()).find_first(ControlType::Window,
                                                                           Conditions::by_name(title), 1);
    ASSERT_TRUE(window.wait_exists(10, 0.1));
    EXPECT_EQ(window.ProcessId(), listed[0].pid);
    const auto every = desktop().list_processes("");
    EXPECT_TRUE(std::any_of(every.begin(), every.end(), [&](const auto& p) { return p.pid == listed[0].pid; }))
        << "no name lists every process";
    EXPECT_EQ(desktop().kill_processes(""), 0);

    EXPECT_EQ(desktop().kill_processes(shouting), 1);
    EXPECT_TRUE(host->eventually([&] { return desktop().list_processes(image).empty(); }, 10));
    EXPECT_TRUE(host->eventually([&] { return !window.wait_exists(0, 0); }, 10));
    EXPECT_EQ(desktop().kill_processes(image), 0);
    EXPECT_FALSE(desktop().start_program(host->program_path() + ".missing.exe"));
}

// A program is told from another of the same image name by its path, and ended alone by its id.
TEST_P(DesktopContract, AProcessIsListedWithItsPathAndEndedByItsId) {
    const std::string image = host->program_image();
    ASSERT_TRUE(desktop().list_processes(image).empty()) << "a copy of the program is left from before";
    ASSERT_TRUE(desktop().start_program(host->program_path(), {"Korvane 契约程序 2", "920", "300"}));
    std::vector<platform::ProcessInfo> listed;
    ASSERT_TRUE(host->eventually([&] { return (listed = desktop().list_processes(image)).size() == 1; }, 10));
    const std::string& path = listed[0].path;
    ASSERT_GT(path.size(), image.size());
    std::string tail = path.substr(path.size() - image.size());
    std::string expected = image;
    for (std::string* s : {&tail, &expected})
        std::transform(s->begin(), s->end(), s->begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
    EXPECT_EQ(tail, expected);
    EXPECT_TRUE(path[path.size() - image.size() - 1] == '\\' || path[path.size() - image.size() - 1] == '/') << path;

    EXPECT_TRUE(desktop().kill_process(listed[0].pid));
    EXPECT_TRUE(host->eventually([&] { return desktop().list_processes(image).empty(); }, 10));
    EXPECT_FALSE(desktop().kill_process(listed[0].pid));
}

}  // namespace korvane::contract
