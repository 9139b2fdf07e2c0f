// Synthetic input of the Windows desktop reaching the controls of a window of this process
// and of a second process.
#include <cstdio>

#include "test_window.h"
#include "wine_fixture.h"

namespace korvane::wintest {
namespace {

using platform::Key;
using platform::MouseButton;
using platform::Point;

class SyntheticInput : public ::testing::TestWithParam<Where> {
protected:
    AdapterDesktop d;
    platform::Desktop& desktop() { return *d.desktop; }
    const DrivenWindow& w() { return test_window(GetParam()); }

    void SetUp() override {
        ASSERT_TRUE(IsWindow(w().hwnd)) << "test window missing";
        const auto h = reinterpret_cast<platform::NativeHandle>(w().hwnd);
        desktop().move_window(h, w().home.x, w().home.y, testwin::kWidth, testwin::kHeight);
        ASSERT_TRUE(bring_forward(desktop(), w())) << focus_report();
    }

    void click_on(HWND control, long dy_from_top = -1) {
        POINT p = centre_of(control);
        if (dy_from_top >= 0) p.y = window_rect(control).top + dy_from_top;
        desktop().move_pointer({p.x, p.y});
        ASSERT_EQ(desktop().pointer_position(), (Point{p.x, p.y}));
        desktop().click(MouseButton::Left);
    }

    void clear_edit() {
        SendMessageW(w().edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
        click_on(w().edit);
        ASSERT_TRUE(wait_until([&] { return focused_control(w().hwnd) == w().edit; })) << focus_report();
    }

    static HWND focused_control(HWND top) {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        if (!GetGUIThreadInfo(GetWindowThreadProcessId(top, nullptr), &info)) return nullptr;
        return info.hwndFocus;
    }

    std::string focus_report() {
        const HWND f = focused_control(w().hwnd);
        POINT p{};
        GetCursorPos(&p);
        char text[200];
        std::snprintf(text, sizeof text, "focus %p (edit %p list %p) foreground %p (window %p) pointer %ld,%ld",
                      static_cast<void*>(f), static_cast<void*>(w().edit), static_cast<void*>(w().list),
                      static_cast<void*>(GetForegroundWindow()), static_cast<void*>(w().hwnd), p.x, p.y);
        return text;
    }

    int list_selection() { return static_cast<int>(SendMessageW(w().list, LB_GETCURSEL, 0, 0)); }
};

TEST_P(SyntheticInput, PointerMoveAndClickReachTheButton) {
    const std::wstring before = window_text(w().button);
    const int clicks = before == L"Press" ? 0 : std::stoi(before.substr(8));
    click_on(w().button);
    const std::wstring want = L"clicked " + std::to_wstring(clicks + 1);
    EXPECT_TRUE(wait_until([&] { return window_text(w().button) == want; }))
        << utf8(window_text(w().button)) << "; " << focus_report();
}

TEST_P(SyntheticInput, RightClickAsksForTheContextMenu) {
    const std::wstring before = window_text(w().status);
    const int menus = before.rfind(L"context menu ", 0) == 0 ? std::stoi(before.substr(13)) : 0;
    POINT p{testwin::kRedArea.left + 20, testwin::kRedArea.top + 20};
    ClientToScreen(w().hwnd, &p);
    desktop().move_pointer({p.x, p.y});
    desktop().click(MouseButton::Right);
    const std::wstring want = L"context menu " + std::to_wstring(menus + 1);
    EXPECT_TRUE(wait_until([&] { return window_text(w().status) == want; })) << utf8(window_text(w().status));
}

TEST_P(SyntheticInput, PagingKeysReachTheListBox) {
    SendMessageW(w().list, LB_SETTOPINDEX, 0, 0);
    SendMessageW(w().list, LB_SETCURSEL, 0, 0);
    click_on(w().list, 8);  // the first line: selects it and focuses the list
    ASSERT_TRUE(wait_until([&] { return focused_control(w().hwnd) == w().list; })) << focus_report();

    desktop().press_key(Key::PageDown);
    EXPECT_TRUE(wait_until([&] { return list_selection() > 1; })) << list_selection();
    desktop().press_key(Key::PageUp);
    EXPECT_TRUE(wait_until([&] { return list_selection() == 0; })) << list_selection();
}

TEST_P(SyntheticInput, WheelTurnScrollsTheListBox) {
    SendMessageW(w().list, LB_SETTOPINDEX, 0, 0);
    click_on(w().list, 8);
    ASSERT_TRUE(wait_until([&] { return focused_control(w().hwnd) == w().list; })) << focus_report();
    desktop().wheel(-120);  // towards the user: shows lines further down
    EXPECT_TRUE(wait_until([&] { return SendMessageW(w().list, LB_GETTOPINDEX, 0, 0) > 0; }));
}

TEST_P(SyntheticInput, CtrlVPastesTheClipboard) {
    clear_edit();
    const std::string text = "粘贴 ✓ paste";
    ASSERT_TRUE(desktop().set_clipboard_text(text));
    desktop().press_key(Key::V, platform::Ctrl);
    EXPECT_TRUE(wait_until([&] { return utf8(window_text(w().edit)) == text; })) << utf8(window_text(w().edit));
}

TEST_P(SyntheticInput, TypingSendsUnicodeTextAsIs) {
    clear_edit();
    const std::string text = "Korvane 微信 \U0001F600 ü";
    desktop().type_text(text);
    EXPECT_TRUE(wait_until([&] { return utf8(window_text(w().edit)) == text; })) << utf8(window_text(w().edit));
}

INSTANTIATE_TEST_SUITE_P(Windows, SyntheticInput, ::testing::Values(Where::InProcess, Where::OtherProcess),
                         where_name);

}  // namespace
}  // namespace korvane::wintest
