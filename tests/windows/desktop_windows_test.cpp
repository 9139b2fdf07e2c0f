// Window calls of the Windows desktop on a window of this process and of a second process.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "test_window.h"
#include "wine_fixture.h"

namespace korvane::wintest {
namespace {

using platform::NativeHandle;

NativeHandle handle(HWND w) { return reinterpret_cast<NativeHandle>(w); }

class WindowCalls : public ::testing::TestWithParam<Where> {
protected:
    AdapterDesktop d;
    platform::Desktop& desktop() { return *d.desktop; }
    const DrivenWindow& w() { return test_window(GetParam()); }
    void SetUp() override { ASSERT_TRUE(IsWindow(w().hwnd)) << "test window missing"; }
};

TEST_P(WindowCalls, MoveWindowPlacesAndSizesIt) {
    struct Placement {
        long x, y, width, height;
    };
    const Placement cases[] = {
        {w().home.x + 30, 70, 420, 320},
        {0, 0, 692, 758},
        {w().home.x, w().home.y, testwin::kWidth, testwin::kHeight},
    };
    for (const Placement& p : cases) {
        ASSERT_TRUE(desktop().move_window(handle(w().hwnd), p.x, p.y, p.width, p.height));
        const RECT want{p.x, p.y, p.x + p.width, p.y + p.height};
        EXPECT_TRUE(wait_until([&] { const RECT now = window_rect(w().hwnd); return EqualRect(&want, &now) != FALSE; }))
            << "at " << window_rect(w().hwnd).left << "," << window_rect(w().hwnd).top << " wanted " << p.x << ","
            << p.y;
    }
}

TEST_P(WindowCalls, ForegroundAndAlwaysOnTop) {
    ASSERT_TRUE(desktop().set_foreground(handle(w().hwnd)));
    EXPECT_TRUE(wait_until([&] { return desktop().foreground_window() == handle(w().hwnd); }));

    auto topmost = [&] { return (GetWindowLongW(w().hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; };
    ASSERT_TRUE(desktop().set_topmost(handle(w().hwnd), true));
    EXPECT_TRUE(wait_until(topmost));
    ASSERT_TRUE(desktop().set_topmost(handle(w().hwnd), false));
    EXPECT_TRUE(wait_until([&] { return !topmost(); }));
}

// The request carries an input-locale handle of a loaded layout, and the window's thread
// switches to it; a bare language ID would switch nothing.
TEST_P(WindowCalls, InputLanguageRequestSwitchesTheWindowsLayout) {
    ASSERT_TRUE(desktop().post_input_language_request(handle(w().hwnd), 0x0409));
    ULONG_PTR asked = 0;
    ASSERT_TRUE(wait_until([&] {
        const std::string status = utf8(window_text(w().status));
        return std::sscanf(status.c_str(), "lang %lx", reinterpret_cast<unsigned long*>(&asked)) == 1;
    })) << utf8(window_text(w().status));
    EXPECT_EQ(LOWORD(asked), 0x0409);
    EXPECT_NE(HIWORD(asked), 0) << "a bare language ID";
    std::vector<HKL> loaded(static_cast<std::size_t>(GetKeyboardLayoutList(0, nullptr)));
    GetKeyboardLayoutList(static_cast<int>(loaded.size()), loaded.data());
    EXPECT_NE(std::find(loaded.begin(), loaded.end(), reinterpret_cast<HKL>(asked)), loaded.end());
    const DWORD thread = GetWindowThreadProcessId(w().hwnd, nullptr);
    EXPECT_TRUE(wait_until([&] { return reinterpret_cast<ULONG_PTR>(GetKeyboardLayout(thread)) == asked; }));

    // No layout exists for this language: the request is not posted, and says so.
    EXPECT_FALSE(desktop().post_input_language_request(handle(w().hwnd), 0x0C00));
}

// The window's DPI is the one its screen is drawn at (96 under Wine, the scaling's on a real
// machine); the flows scale their fixed distances by it.
TEST_P(WindowCalls, WindowDpiIsTheScreensScaling) {
    HDC screen = GetDC(nullptr);
    const int screen_dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    const unsigned dpi = desktop().window_dpi(handle(w().hwnd));
    EXPECT_EQ(dpi, static_cast<unsigned>(screen_dpi));
    EXPECT_GE(dpi, platform::kDefaultDpi);
    EXPECT_EQ(desktop().window_dpi(0), platform::kDefaultDpi) << "no window";
}

// A window that is not DPI aware is stretched by the system: its DPI is what it shows (the
// screen's under Wine, which stretches nothing; 144 at 150 % on a real machine, where the
// window itself says 96).
TEST(WindowDpi, AnUnawareWindowIsScaledByWhatItShows) {
    HDC screen = GetDC(nullptr);
    const int screen_dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    const DPI_AWARENESS_CONTEXT before = SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_UNAWARE);
    HWND unaware = CreateWindowExW(0, L"STATIC", L"unaware", WS_POPUP | WS_VISIBLE, 200, 200, 300, 200, nullptr,
                                   nullptr, nullptr, nullptr);
    if (before) SetThreadDpiAwarenessContext(before);
    ASSERT_TRUE(unaware);
    AdapterDesktop d;
    EXPECT_EQ(d.desktop->window_dpi(handle(unaware)), static_cast<unsigned>(screen_dpi));
    DestroyWindow(unaware);
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowCalls, ::testing::Values(Where::InProcess, Where::OtherProcess), where_name);

TEST(WindowCallsOnAClosedWindow, AllReportFailure) {
    HWND gone = CreateWindowExW(0, L"STATIC", L"gone", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(gone);
    DestroyWindow(gone);
    AdapterDesktop d;
    EXPECT_FALSE(d.desktop->move_window(handle(gone), 0, 0, 100, 100));
    EXPECT_FALSE(d.desktop->set_topmost(handle(gone), true));
    EXPECT_FALSE(d.desktop->set_foreground(handle(gone)));
    EXPECT_FALSE(d.desktop->post_input_language_request(handle(gone), 0x0409));
    EXPECT_EQ(d.desktop->window_dpi(handle(gone)), platform::kDefaultDpi);
}

}  // namespace
}  // namespace korvane::wintest
