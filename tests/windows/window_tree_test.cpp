// The element tree made of Win32 windows, through the port's UiElement: the window looked up
// by its title, its controls by type and ID, moves, values, focus and closed windows.
#include <algorithm>

#include "platform/windows/windows_desktop.h"
#include "test_window.h"
#include "wine_fixture.h"

namespace korvane::wintest {
namespace {

using platform::Conditions;
using platform::ControlType;
using platform::ElementUnavailable;
using platform::NativeHandle;
using platform::UiElement;
using platform::windows::ElementTree;
using platform::windows::make_windows_desktop;

NativeHandle handle(HWND w) { return reinterpret_cast<NativeHandle>(w); }

platform::Rect rect_of(HWND w) {
    const RECT r = window_rect(w);
    return {r.left, r.top, r.right, r.bottom};
}

class WindowTree : public ::testing::TestWithParam<Where> {
protected:
    platform::RealClock clock;
    std::unique_ptr<platform::Desktop> desktop = make_windows_desktop(clock, ElementTree::Win32Windows);
    const DrivenWindow& w() { return test_window(GetParam()); }

    UiElement window_by_title() {
        return UiElement::desktop_root(*desktop).find_first(ControlType::Window, Conditions{utf8(w().title), {}, {}}, 1);
    }
};

TEST_P(WindowTree, WindowIsFoundByTitleWithItsProperties) {
    const UiElement window = window_by_title();
    ASSERT_TRUE(window.wait_exists(3, 0.1));
    EXPECT_EQ(window.NativeWindowHandle(), handle(w().hwnd));
    EXPECT_EQ(window.ClassName(), "KorvaneTestWindow");
    EXPECT_EQ(window.AutomationId(), "");
    DWORD pid = 0;
    GetWindowThreadProcessId(w().hwnd, &pid);
    EXPECT_EQ(window.ProcessId(), static_cast<long>(pid));
    EXPECT_EQ(window.BoundingRectangle(), rect_of(w().hwnd));

    std::vector<std::pair<ControlType, std::string>> kids;
    for (const UiElement& kid : window.child_elements()) kids.emplace_back(kid.GetControlType(), kid.AutomationId());
    std::sort(kids.begin(), kids.end());
    std::vector<std::pair<ControlType, std::string>> want = {
        {ControlType::Edit, "101"}, {ControlType::Button, "102"}, {ControlType::List, "103"}, {ControlType::Text, "104"},
        {ControlType::Edit, "105"}, {ControlType::Edit, "106"}};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(kids, want);
}

TEST_P(WindowTree, WindowFoundByTitleMovesThroughItsHandle) {
    const UiElement window = window_by_title();
    ASSERT_TRUE(window.wait_exists(3, 0.1));
    ASSERT_TRUE(desktop->move_window(window.NativeWindowHandle(), w().home.x + 20, 60, 450, 320));
    const platform::Rect want{w().home.x + 20, 60, w().home.x + 470, 380};
    EXPECT_TRUE(wait_until([&] { return window.BoundingRectangle() == want; }));  // read afresh
    desktop->move_window(window.NativeWindowHandle(), w().home.x, w().home.y, testwin::kWidth, testwin::kHeight);
}

TEST_P(WindowTree, ValueAndFocusReachTheControls) {
    const UiElement window = window_by_title();
    const UiElement edit = window.find_first(ControlType::Edit, Conditions{{}, {}, "101"}, 1);
    edit.set_text_value("值 \U0001F600 value");
    EXPECT_EQ(utf8(window_text(w().edit)), "值 \U0001F600 value");
    const UiElement button = window.find_first(ControlType::Button, Conditions{{}, "Button", {}}, 1);
    EXPECT_THROW(button.set_text_value("x"), ElementUnavailable);  // a button has no value

    ASSERT_TRUE(bring_forward(*desktop, w()));
    SendMessageW(w().list, LB_SETTOPINDEX, 0, 0);
    SendMessageW(w().list, LB_SETCURSEL, 0, 0);
    auto focused = [&] {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        GetGUIThreadInfo(GetWindowThreadProcessId(w().hwnd, nullptr), &info);
        return info.hwndFocus;
    };
    edit.focus();
    EXPECT_TRUE(wait_until([&] { return focused() == w().edit; }));
    const UiElement list = window.find_first(ControlType::List, Conditions{{}, {}, "103"});
    list.press_keys("{PGDN}");  // focuses the list, then the key
    EXPECT_EQ(focused(), w().list);
    EXPECT_TRUE(wait_until([&] { return SendMessageW(w().list, LB_GETCURSEL, 0, 0) > 1; }));
}

// An edit without the Value pattern (multi-line) takes the text by paste; a read-only one
// refuses it and keeps its text.
TEST_P(WindowTree, TextFieldsOfEveryKind) {
    struct Case {
        const char* what;
        std::string id;
        HWND control;
        std::string want;  // the control's text afterwards
        const char* error;
    };
    const std::string text = "第一行 \U0001F600";
    const Case cases[] = {
        {"single-line edit", "101", w().edit, text, nullptr},
        {"multi-line edit", "105", w().notes, text, nullptr},
        {"read-only edit", "106", w().read_only, "fixed", "read-only"},
    };
    const UiElement window = window_by_title();
    for (const Case& c : cases) {
        SendMessageW(c.control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.error ? L"fixed" : L"old text"));
        ASSERT_TRUE(bring_forward(*desktop, w())) << c.what;
        const UiElement field = window.find_first(ControlType::Edit, Conditions{{}, {}, c.id}, 1);
        try {
            field.set_text_value(text);
            EXPECT_EQ(c.error, nullptr) << c.what;
        } catch (const ElementUnavailable& e) {
            ASSERT_NE(c.error, nullptr) << c.what << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
        EXPECT_TRUE(wait_until([&] { return utf8(window_text(c.control)) == c.want; }))
            << c.what << ": " << utf8(window_text(c.control));
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowTree, ::testing::Values(Where::InProcess, Where::OtherProcess), where_name);

TEST(WindowTreeMinimisedWindow, RefusesClicksAndWheelTurns) {
    platform::RealClock clock;
    auto desktop = make_windows_desktop(clock, ElementTree::Win32Windows);
    testwin::ThreadedTestWindow temp(L"Korvane 最小化", 700, 500);
    const UiElement window = UiElement::desktop_root(*desktop).find_first(
        ControlType::Window, Conditions{"Korvane 最小化", {}, {}}, 1);
    const UiElement button = window.find_first(ControlType::Button, Conditions{{}, {}, "102"});
    ASSERT_TRUE(button.wait_exists(3, 0.1));
    EXPECT_NO_THROW(button.node()->on_screen_rectangle());

    ShowWindow(temp.hwnd(), SW_MINIMIZE);
    ASSERT_TRUE(wait_until([&] { return IsIconic(temp.hwnd()) != FALSE; }));
    const platform::Point before = desktop->pointer_position();
    EXPECT_THROW(button.click_centre(), ElementUnavailable);
    EXPECT_THROW(window.wheel_up_once(), ElementUnavailable);
    EXPECT_EQ(desktop->pointer_position(), before);  // the pointer did not even move
    EXPECT_EQ(utf8(window_text(GetDlgItem(temp.hwnd(), testwin::kButtonId))), "Press");
}

TEST(WindowTreeClosedWindow, BecomesUnavailable) {
    platform::RealClock clock;
    auto desktop = make_windows_desktop(clock, ElementTree::Win32Windows);
    auto temp = std::make_unique<testwin::ThreadedTestWindow>(L"Korvane 临时窗口", 700, 500);
    const UiElement window = UiElement::desktop_root(*desktop).find_first(
        ControlType::Window, Conditions{"Korvane 临时窗口", {}, {}}, 1);
    ASSERT_TRUE(window.wait_exists(3, 0.1));
    const UiElement edit = window.find_first(ControlType::Edit, Conditions{{}, {}, "101"});
    ASSERT_TRUE(edit.wait_exists(0, 0));
    temp.reset();

    EXPECT_FALSE(window.wait_exists(0, 0));
    try {
        window.BoundingRectangle();
        FAIL() << "rectangle of a closed window";
    } catch (const ElementUnavailable& e) {
        EXPECT_NE(std::string(e.what()).find("no longer available"), std::string::npos) << e.what();
    }
    EXPECT_THROW(edit.set_text_value("x"), ElementUnavailable);
}

}  // namespace
}  // namespace korvane::wintest
