#include <gtest/gtest.h>

#include "memory_desktop_fixture.h"
#include "utils/automation/weixin_surface.h"
#include "utils/automation/window_routines.h"
#include "utils/core/app_identity.h"

using namespace korvane::testing;
using namespace korvane::automation;
using korvane::platform::Key;
using korvane::platform::memory::InputEvent;

class WindowRoutines : public MemoryDesktopTest {
protected:
    std::vector<InputEvent> sent() {
        std::vector<InputEvent> out;
        for (const auto& e : desktop.inputs())
            if (e.kind != InputEvent::Kind::Move) out.push_back(e);
        return out;
    }
};

TEST_F(WindowRoutines, ScrollScreenMapsDirectionAndMethod) {
    auto w = window("w", {0, 0, 100, 100});
    auto list = element(child(w, ControlType::List, "l", {0, 0, 100, 100}));
    auto elsewhere = child(w, ControlType::Edit, "e", {0, 0, 1, 1});
    struct Case {
        const char* direction;
        int pages;
        const char* method;
        std::vector<std::pair<InputEvent::Kind, int>> expect;  // key code or wheel delta
        const char* console;
    };
    const int pgdn = static_cast<int>(Key::PageDown), pgup = static_cast<int>(Key::PageUp);
    const Case cases[] = {
        {"up", 2, "key", {{InputEvent::Kind::Key, pgdn}, {InputEvent::Kind::Key, pgdn}}, nullptr},
        {"down", 1, "key", {{InputEvent::Kind::Key, pgup}}, nullptr},
        {"down", 1, "mouse", {{InputEvent::Kind::Wheel, 50}}, nullptr},
        {"up", 3, "mouse", {{InputEvent::Kind::Wheel, -50}, {InputEvent::Kind::Wheel, -50}, {InputEvent::Kind::Wheel, -50}}, nullptr},
        {"down", 0, "key", {}, nullptr},
        {"left", 2, "key", {}, nullptr},
        {"down", 4, "wheel", {}, "⚠️ 不支持的滚动方式: wheel"},
    };
    for (const auto& c : cases) {
        desktop.clear_inputs();
        console.clear();
        elsewhere->set_focus();
        scroll_screen(list, c.direction, c.pages, c.method);
        std::vector<std::pair<InputEvent::Kind, int>> got;
        for (const auto& e : sent())
            got.emplace_back(e.kind, e.kind == InputEvent::Kind::Wheel ? e.delta : static_cast<int>(e.key));
        EXPECT_EQ(got, c.expect) << c.direction << " " << c.pages << " " << c.method;
        EXPECT_EQ(desktop.focused(), list.node()) << "the list is focused first";
        if (c.console) {
            EXPECT_EQ(console.lines(), std::vector<std::string>{c.console});
        } else {
            EXPECT_TRUE(console.lines().empty());
        }
    }
}

TEST_F(WindowRoutines, SetWindowsPositionMovesOnlyTheFirstWindowOfThatTitle) {
    auto second = window("朋友圈", {5, 5, 50, 50});
    auto first = window("朋友圈", {5, 5, 50, 50});  // opened last: first in desktop order
    set_windows_position(desktop, 725, 0, 550, 1000, "朋友圈");
    EXPECT_EQ(first->bounding_rectangle(), (Rect{725, 0, 1275, 1000}));
    EXPECT_EQ(second->bounding_rectangle(), (Rect{5, 5, 50, 50}));
    set_windows_position(desktop, 0, 0, 1, 1, "图片和视频");
    EXPECT_EQ(console.lines(), std::vector<std::string>{"⚠️ 没有找到标题为 图片和视频 的窗口"});
}

TEST_F(WindowRoutines, SetControlPositionNeedsAnElement) {
    auto w = window("微信", {10, 10, 20, 20});
    auto el = element(w);
    set_control_position(&el, 0, 0, 692, 758);
    EXPECT_EQ(w->bounding_rectangle(), (Rect{0, 0, 692, 758}));
    set_control_position(nullptr, 0, 0, 1, 1);
    EXPECT_EQ(console.lines(), std::vector<std::string>{"⚠️ 无效的窗口控件"});
    korvane::platform::Conditions c;
    c.name = "absent";
    auto pending = root().find_first(ControlType::Window, c);
    EXPECT_THROW(set_control_position(&pending, 0, 0, 1, 1), korvane::platform::ElementNotFound);
}

TEST_F(WindowRoutines, BringWindowToFrontRaisesKeepsTopmostAndIgnoresClosedWindows) {
    auto w = window("微信", {0, 0, 10, 10});
    window("other", {0, 0, 10, 10});
    bring_window_to_front(element(w));
    EXPECT_EQ(desktop.windows().front(), w);
    EXPECT_TRUE(desktop.is_topmost(w->native_window_handle()));
    EXPECT_EQ(desktop.focused(), w);
    EXPECT_EQ(console.lines(), std::vector<std::string>{"✅ 微信 窗口已置顶"});

    console.clear();
    auto closed = element(w);
    w->remove();
    bring_window_to_front(closed);
    EXPECT_TRUE(console.lines().empty());
}

TEST_F(WindowRoutines, IsWeixinRunningFindsTheToolsOwnWindowToo) {
    EXPECT_FALSE(is_weixin_running(desktop));
    window("", {0, 0, 10, 10});
    auto tool = window(korvane::kMainWindowTitle, {0, 0, 10, 10});
    window("记事本", {0, 0, 10, 10});
    EXPECT_TRUE(is_weixin_running(desktop));
    EXPECT_EQ(desktop.windows().front(), tool);
}

TEST_F(WindowRoutines, SetEnglishInputPostsToTheForegroundWindowAndWaits) {
    auto w = window("记事本", {0, 0, 10, 10});
    EXPECT_TRUE(set_english_input(desktop));
    ASSERT_EQ(desktop.language_requests().size(), 1u);
    EXPECT_EQ(desktop.language_requests()[0].first, w->native_window_handle());
    EXPECT_EQ(desktop.language_requests()[0].second, 0x0409u);
    EXPECT_DOUBLE_EQ(clock.slept_seconds(), 0.1);
    w->remove();
    EXPECT_FALSE(set_english_input(desktop));
}

TEST_F(WindowRoutines, StartupSetUpPlacesClientAndToolWindows) {
    const long pid = desktop.add_process("Weixin.exe");
    auto tool = window(korvane::kMainWindowTitle, {300, 300, 900, 900});
    auto main = window("微信", {50, 50, 400, 400}, "mmui::MainWindow", pid);
    auto weixin_win = korvane::weixin::make_weixin_win_handle(desktop);
    check_and_launch_weixin(desktop, weixin_win);
    EXPECT_EQ(main->bounding_rectangle(), (Rect{0, 0, 692, 750}));
    EXPECT_EQ(tool->bounding_rectangle(), (Rect{721, 0, 1271, 700}));
    const auto lines = console.lines();
    ASSERT_GE(lines.size(), 1u);
    EXPECT_EQ(lines[0], "检查微信是否运行中...");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "微信未运行，请先手动启动微信..."), 0);

    // With no client at all the set-up goes on and only reports.
    main->remove();
    tool->remove();
    console.clear();
    check_and_launch_weixin(desktop, korvane::weixin::make_weixin_win_handle(desktop));
    EXPECT_EQ(console.lines(), (std::vector<std::string>{
                                   "检查微信是否运行中...", "微信未运行，请先手动启动微信...",
                                   "⚠️ 没有找到标题为 微信 的窗口",
                                   std::string("⚠️ 没有找到标题为 ") + korvane::kMainWindowTitle + " 的窗口"}));
}

TEST_F(WindowRoutines, MainWindowsAreEnumeratedAfreshByClassAndName) {
    const long pid = desktop.add_process("Weixin.exe");
    auto a = window("微信", {0, 0, 10, 10}, "mmui::MainWindow", pid);
    window("微信", {0, 0, 10, 10}, "Qt5QWindowIcon");
    window("朋友圈", {0, 0, 10, 10}, "mmui::MainWindow");
    auto b = window("微信", {0, 0, 10, 10}, "mmui::MainWindow", pid);
    auto wins = korvane::weixin::main_windows(desktop);
    ASSERT_EQ(wins.size(), 2u);
    EXPECT_TRUE(wins[0].same_element(element(b)));
    EXPECT_TRUE(wins[1].same_element(element(a)));
    b->remove();
    EXPECT_EQ(korvane::weixin::main_windows(desktop).size(), 1u);
}
