// Window calls of the Windows desktop on a window of this process and of a second process.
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

TEST_P(WindowCalls, InputLanguageRequestReachesTheWindow) {
    ASSERT_TRUE(desktop().post_input_language_request(handle(w().hwnd), 0x0409));
    EXPECT_TRUE(wait_until([&] { return window_text(w().status) == L"lang 0409"; })) << utf8(window_text(w().status));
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
}

}  // namespace
}  // namespace korvane::wintest
