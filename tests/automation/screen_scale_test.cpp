// Fixed distances at the window's screen scaling: rounding at the in-between scalings, the
// leftward distances, and the windows whose DPI cannot be read.

#include "utils/automation/screen_scale.h"

#include <gtest/gtest.h>

#include "memory_desktop_fixture.h"

namespace korvane::testing {
namespace {

using automation::ScreenScale;

TEST(ScreenScale, DistancesGrowWithTheDpiRoundedHalfAwayFromZero) {
    struct Case {
        unsigned dpi;
        long pixels;
        long scaled;
    };
    const Case cases[] = {
        {96, 30, 30},    {96, -180, -180}, {120, 30, 38},   {120, -30, -38}, {120, 45, 56},
        {144, 45, 68},   {144, -180, -270}, {144, 0, 0},    {192, 10, 20},   {0, 40, 40},  // 0: not known
    };
    for (const Case& c : cases) EXPECT_EQ(ScreenScale(c.dpi)(c.pixels), c.scaled) << c.dpi << " DPI, " << c.pixels;
    EXPECT_EQ(ScreenScale(144).offset({100, 200}, 30, -40), (platform::Point{145, 140}));
}

class ScreenScaleOfWindow : public MemoryDesktopTest {};

TEST_F(ScreenScaleOfWindow, TheWindowsDpiOrOneHundredPercentWhenItCannotBeRead) {
    const auto scaled = window("微信", {0, 0, 692, 758});
    desktop.set_window_dpi(scaled->native_window_handle(), 144);
    const auto plain = window("其他", {0, 0, 100, 100});
    const auto closed = window("关闭的", {0, 0, 100, 100});
    desktop.set_window_dpi(closed->native_window_handle(), 144);
    const UiElement closed_element = element(closed);
    closed->remove();

    EXPECT_EQ(ScreenScale::of(element(scaled)).dpi(), 144u);
    EXPECT_EQ(ScreenScale::of(element(plain)).dpi(), 96u);
    EXPECT_EQ(ScreenScale::of(closed_element).dpi(), 96u);
    EXPECT_EQ(ScreenScale::of(UiElement()).dpi(), 96u);
}

}  // namespace
}  // namespace korvane::testing
