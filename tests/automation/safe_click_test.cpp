#include <gtest/gtest.h>

#include "memory_desktop_fixture.h"
#include "utils/automation/control_search.h"

using namespace korvane::testing;
using korvane::automation::ClickButton;
using korvane::automation::get_control_coordinate;
using korvane::automation::is_click_within_window;
using korvane::automation::safe_click;
using korvane::automation::SafeClickResult;
using korvane::platform::MouseButton;
using korvane::platform::Point;
using korvane::platform::memory::InputEvent;

class ClickGeometry : public MemoryDesktopTest {
protected:
    MemoryNodePtr win = window("微信", {100, 100, 500, 600});  // band top 130
    MemoryNodePtr list = child(win, ControlType::List, "消息", {100, 100, 500, 500});  // visible band 140..500
    std::vector<MouseButton> clicks;
    void SetUp() override {
        list->on_click([this](auto&, MouseButton b) { clicks.push_back(b); });
    }
    MemoryNodePtr item(Rect r) { return child(list, ControlType::ListItem, "item", r); }
};

TEST_F(ClickGeometry, ZoneCodesAroundTheUsableBand) {
    struct Case {
        long x, y;
        std::optional<int> code;
        const char* console;
    };
    const Case cases[] = {
        {300, 300, 1, nullptr},
        {300, 593, 1, nullptr},  // 7 px above the bottom: inside wins over the bottom band
        {300, 137, 1, nullptr},  // band top + 7
        {300, 133, 3, "⚠️ 点击位置 (300, 133) 超出窗口上边界 130"},
        {300, 591 + 9, 2, "⚠️ 点击位置 (300, 600) 超出窗口下边界 600"},
        {300, 700, 2, "⚠️ 点击位置 (300, 700) 超出窗口下边界 600"},
        {80, 350, std::nullopt, nullptr},  // beside the window at mid height
        {104, 300, std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        console.clear();
        EXPECT_EQ(is_click_within_window(element(win), nullptr, c.x, c.y), c.code) << c.x << "," << c.y;
        if (c.console) {
            EXPECT_EQ(console.lines(), std::vector<std::string>{c.console});
        } else {
            EXPECT_TRUE(console.lines().empty());
        }
    }
}

TEST_F(ClickGeometry, ZoneOfAnItemUsesItsFlooredCentreAndZeroRectMeansNotLaidOut) {
    auto laid_out = element(item({200, 300, 301, 341}));
    EXPECT_EQ(is_click_within_window(element(win), &laid_out), 1);
    auto not_laid_out = element(item({0, 0, 0, 0}));
    EXPECT_EQ(is_click_within_window(element(win), &not_laid_out), 0);
    auto gone = item({200, 300, 300, 340});
    auto gone_el = element(gone);
    gone->remove();
    EXPECT_EQ(is_click_within_window(element(win), &gone_el), 0);
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_EQ(console.lines()[0].rfind("⚠️ 检查点击位置失败: ", 0), 0u);
}

TEST_F(ClickGeometry, CoordinateKeepsHalves) {
    auto it = item({10, 20, 31, 41});
    const auto c = get_control_coordinate(element(it));
    EXPECT_DOUBLE_EQ(c.x, 20.5);
    EXPECT_DOUBLE_EQ(c.y, 30.5);
    const auto tl = get_control_coordinate(element(it), true);
    EXPECT_DOUBLE_EQ(tl.x, 10);
    EXPECT_DOUBLE_EQ(tl.y, 20);
}

TEST_F(ClickGeometry, SafeClickCases) {
    struct Case {
        const char* what;
        Rect rect;
        long ox, oy;
        ClickButton button;
        bool centre;
        SafeClickResult result;
        int clicks;
    };
    const Case cases[] = {
        {"centre inside, left", {200, 300, 400, 340}, 0, 0, ClickButton::Left, true, {true, 300, 320}, 1},
        {"centre exactly at band top + offset is outside", {200, 125, 400, 165}, 0, 5, ClickButton::Left, true,
         {false, 300, 145}, 0},
        {"centre just below band top + offset", {200, 126, 400, 166}, 0, 5, ClickButton::Left, true,
         {true, 300, 146}, 1},
        {"centre at bottom - offset is outside", {200, 480, 400, 510}, 0, 5, ClickButton::Left, true,
         {false, 300, 495}, 0},
        {"top-left mode clicks at top-left plus offsets", {200, 300, 400, 340}, 80, 35, ClickButton::Right, false,
         {true, 280, 335}, 1},
        {"top-left mode: top edge hidden", {200, 130, 400, 200}, 80, 35, ClickButton::Right, false,
         {false, 280, 165}, 0},
        {"no_click leaves the pointer on the centre", {200, 300, 400, 340}, 0, 0, ClickButton::NoClick, true,
         {true, 300, 320}, 0},
    };
    for (const auto& c : cases) {
        clicks.clear();
        auto it = item(c.rect);
        EXPECT_EQ(safe_click(element(it), element(list), c.ox, c.oy, c.button, c.centre), c.result) << c.what;
        EXPECT_EQ(static_cast<int>(clicks.size()), c.clicks) << c.what;
        if (c.result.done) {
            EXPECT_EQ(desktop.pointer_position(), (Point{c.result.x, c.result.y})) << c.what;
        }
        it->remove();
    }
}

TEST_F(ClickGeometry, SafeClickOnAnItemAtOriginDoesNothing) {
    auto it = item({0, 0, 50, 50});
    desktop.clear_inputs();
    EXPECT_EQ(safe_click(element(it), element(list)), (SafeClickResult{true, 0, 0}));
    EXPECT_TRUE(desktop.inputs().empty());
}

TEST_F(ClickGeometry, SafeClickReportsCentreSkipAndFailures) {
    auto low = item({200, 100, 400, 140});  // centre 120, band top 140
    safe_click(element(low), element(list), 0, 5);
    EXPECT_EQ(console.lines(), std::vector<std::string>{"❌ 控件中心超出可视区域，跳过点击: 140, 115, 500"});
    console.clear();
    auto gone = item({200, 300, 400, 340});
    auto gone_el = element(gone);
    gone->remove();
    EXPECT_EQ(safe_click(gone_el, element(list)), (SafeClickResult{false, 0, 0}));
    ASSERT_EQ(console.lines().size(), 2u);
    EXPECT_EQ(console.lines()[0].rfind("❌ 点击异常: ", 0), 0u);
}
