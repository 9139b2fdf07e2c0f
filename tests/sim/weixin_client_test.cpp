// The simulated client's first slice: main window, navigation bar, the avatar's profile
// pop-up, processes, and the demo desktop's 多开 reaction.

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/memory/memory_desktop.h"
#include "sim/demo_scenario.h"
#include "sim/weixin_client.h"
#include "utils/automation/control_search.h"
#include "utils/automation/weixin_surface.h"
#include "utils/core/console.h"

namespace korvane::sim {
namespace {

using platform::UiElement;

class WeixinClientTest : public ::testing::Test {
protected:
    platform::VirtualClock clock;
    platform::memory::MemoryDesktop desktop{clock};
    ConsoleCapture console;

    void click(long x, long y) {
        desktop.move_pointer({x, y});
        desktop.click(platform::MouseButton::Left);
    }
};

TEST_F(WeixinClientTest, MainWindowCarriesTheClientsIdentifiers) {
    WeixinClient client(desktop, {"张三", "wxid_zs"}, 100, 50);
    const auto windows = weixin::main_windows(desktop);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].ProcessId(), client.pid());
    EXPECT_EQ(windows[0].BoundingRectangle(), (platform::Rect{100, 50, 100 + 692, 50 + 758}));
    ASSERT_EQ(desktop.list_processes("weixin.exe").size(), 1u);
    for (const char* button : {"微信", "通讯录", "朋友圈"}) {
        platform::Conditions c;
        c.name = button;
        const UiElement found = windows[0].find_first(platform::ControlType::Button, c);
        EXPECT_TRUE(found.wait_exists(0.1)) << button;
    }
}

TEST_F(WeixinClientTest, AvatarClickOpensTheProfileAndASecondClickClosesIt) {
    WeixinClient client(desktop, {"张三", "wxid_zs"}, 100, 50);
    const long ax = 100 + WeixinClient::kAvatarX, ay = 50 + WeixinClient::kAvatarY;
    click(ax, ay);
    ASSERT_TRUE(client.profile_popup());
    const UiElement root = UiElement::desktop_root(desktop);
    auto popup = automation::find_control(root, std::string(WeixinClient::kProfilePopupClass));
    ASSERT_TRUE(popup);
    auto nick = automation::find_control(*popup, std::nullopt, std::nullopt, std::string(WeixinClient::kNicknameId),
                                         3.0, 8);
    auto account = automation::find_control(*popup, std::nullopt, std::nullopt,
                                            std::string(WeixinClient::kAccountId), 3.0, 8);
    auto head = automation::find_control(*popup, std::nullopt, std::nullopt,
                                         std::string(WeixinClient::kHeadImageId), 3.0, 7);
    ASSERT_TRUE(nick && account && head);
    EXPECT_EQ(nick->Name(), "张三");
    EXPECT_EQ(account->Name(), "wxid_zs");
    // The pop-up stands beside the avatar, so the same point reaches the avatar again.
    EXPECT_FALSE(popup->BoundingRectangle().contains(ax, ay));
    click(ax, ay);
    EXPECT_FALSE(client.profile_popup());
    EXPECT_EQ(client.avatar_clicks(), 2);
}

TEST_F(WeixinClientTest, EndingTheProcessClosesItsWindows) {
    WeixinClient a(desktop, {"a", "a"}), b(desktop, {"b", "b"});
    click(WeixinClient::kAvatarX, WeixinClient::kAvatarY);  // b is in front: its pop-up opens
    EXPECT_EQ(desktop.kill_processes("Weixin.exe"), 2);
    EXPECT_FALSE(a.running());
    EXPECT_FALSE(b.running());
    EXPECT_TRUE(desktop.windows().empty());
}

TEST(DemoScenarioTest, StartsTwoClientsAndOpeningWeixinExeStartsAnother) {
    platform::VirtualClock clock;
    DemoScenario demo(clock);
    EXPECT_EQ(demo.running_clients().size(), 2u);
    platform::Desktop& desktop = demo.desktop();
    EXPECT_TRUE(desktop.open_path(R"(C:\Program Files\Tencent\Weixin\Weixin.exe)"));
    EXPECT_EQ(demo.running_clients().size(), 3u);
    desktop.open_path("/opt/notes.txt");
    EXPECT_EQ(demo.running_clients().size(), 3u);
    desktop.kill_processes("WEIXIN.EXE");
    EXPECT_TRUE(demo.running_clients().empty());
    EXPECT_EQ(demo.memory().opened_paths().size(), 2u);
}

}  // namespace
}  // namespace korvane::sim
