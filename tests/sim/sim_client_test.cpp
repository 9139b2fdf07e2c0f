// The simulated client's first slice: main window, navigation bar, the avatar's profile
// pop-up, processes, and the demo desktop's 多开 reaction.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/clock.h"
#include "platform/memory/memory_desktop.h"
#include "sim/demo_scenario.h"
#include "sim/client.h"
#include "sim/scenario.h"
#include "utils/automation/control_search.h"
#include "utils/automation/weixin_surface.h"
#include "utils/core/console.h"

namespace korvane::sim {
namespace {

using platform::UiElement;

class SimClientTest : public ::testing::Test {
protected:
    platform::VirtualClock clock;
    platform::memory::MemoryDesktop desktop{clock};
    ConsoleCapture console;

    void click(long x, long y) {
        desktop.move_pointer({x, y});
        desktop.click(platform::MouseButton::Left);
    }
};

TEST_F(SimClientTest, MainWindowCarriesTheClientsIdentifiers) {
    SimClient client(desktop, scenario::account("张三", "wxid_zs"), 100, 50);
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

TEST_F(SimClientTest, AvatarClickOpensTheProfileAndASecondClickClosesIt) {
    SimClient client(desktop, scenario::account("张三", "wxid_zs"), 100, 50);
    const long ax = 100 + SimClient::kAvatarX, ay = 50 + SimClient::kAvatarY;
    click(ax, ay);
    ASSERT_TRUE(client.profile_popup());
    const UiElement root = UiElement::desktop_root(desktop);
    // The pop-up takes the client's time to show: no lookup finds it at once. It shows with
    // its head image, and its lines are filled in later.
    EXPECT_FALSE(automation::find_control(root, std::string(SimClient::kProfilePopupClass)));
    const UiElement shown = root.find_first(platform::ControlType::Window,
                                            platform::Conditions::by_class(SimClient::kProfilePopupClass), 1);
    ASSERT_TRUE(shown.wait_exists(kPopupDelay * kSlowestReaction, 0.05));
    auto popup = automation::find_control(root, std::string(SimClient::kProfilePopupClass));
    ASSERT_TRUE(popup);
    EXPECT_TRUE(automation::find_control(*popup, std::nullopt, std::nullopt, std::string(SimClient::kHeadImageId), 3.0, 7));
    EXPECT_FALSE(automation::find_control(*popup, std::nullopt, std::nullopt, std::string(SimClient::kNicknameId), 3.0, 8));
    clock.sleep(2 * kPopupDelay * kSlowestReaction);
    auto nick = automation::find_control(*popup, std::nullopt, std::nullopt, std::string(SimClient::kNicknameId),
                                         3.0, 8);
    auto account = automation::find_control(*popup, std::nullopt, std::nullopt,
                                            std::string(SimClient::kAccountId), 3.0, 8);
    auto head = automation::find_control(*popup, std::nullopt, std::nullopt,
                                         std::string(SimClient::kHeadImageId), 3.0, 7);
    ASSERT_TRUE(nick && account && head);
    EXPECT_EQ(nick->Name(), "张三");
    EXPECT_EQ(account->Name(), "wxid_zs");
    // The pop-up stands beside the avatar, so the same point reaches the avatar again.
    EXPECT_FALSE(popup->BoundingRectangle().contains(ax, ay));
    click(ax, ay);
    EXPECT_FALSE(client.profile_popup());
    EXPECT_EQ(client.avatar_clicks(), 2);
}

TEST_F(SimClientTest, EndingTheProcessClosesItsWindows) {
    SimClient a(desktop, scenario::account("a", "a")), b(desktop, scenario::account("b", "b"));
    click(SimClient::kAvatarX, SimClient::kAvatarY);  // b is in front: its pop-up opens
    EXPECT_EQ(desktop.kill_processes("Weixin.exe"), 2);
    EXPECT_FALSE(a.running());
    EXPECT_FALSE(b.running());
    EXPECT_TRUE(desktop.windows().empty());
}

// The navigation bar's buttons show their pages: the contacts page with its folding groups,
// and the Moments window with its tool bar, whose "关闭" closes it again.
TEST_F(SimClientTest, NavigationButtonsShowTheirPages) {
    SimClient client(desktop, scenario::account("张三", "wxid_zs"));
    client.add_friend_request(scenario::friend_request("李四", "我是李四"));
    client.add_contact(scenario::contact("王五", "wxid_ww"));
    client.add_post(scenario::post("王五", "今天天气很好", {"a.jpg", "b.jpg"}, "2小时前"));
    const UiElement window(desktop, client.main_window());
    const auto names = [&](const UiElement& list) {
        std::vector<std::string> out;
        for (const UiElement& e : list.child_elements()) out.push_back(e.Name());
        return out;
    };

    EXPECT_FALSE(window.find_first(platform::ControlType::List, platform::Conditions::by_name("通讯录"), 10)
                     .wait_exists(0, 0));
    const auto nav = automation::find_control(window, std::nullopt, std::nullopt, std::string("main_tabbar"));
    ASSERT_TRUE(nav);
    nav->find_first(platform::ControlType::Button, platform::Conditions::by_name("通讯录")).click_centre();
    EXPECT_EQ(client.page(), Page::Contacts);
    const UiElement list = window.find_first(platform::ControlType::List, platform::Conditions::by_name("通讯录"), 10);
    EXPECT_EQ(names(list), (std::vector<std::string>{"新的朋友", "李四 我是李四 等待验证", "群聊", "联系人", "王五"}));
    list.child_elements().at(3).click_centre();  // folds "联系人"
    // The rows stay as they were until the client has drawn the fold.
    EXPECT_EQ(names(list).size(), 5u);
    clock.sleep(kPopupDelay * kSlowestReaction);
    EXPECT_EQ(names(list), (std::vector<std::string>{"新的朋友", "李四 我是李四 等待验证", "群聊", "联系人"}));
    list.child_elements().at(0).click_centre();
    clock.sleep(kPopupDelay * kSlowestReaction);
    EXPECT_EQ(names(list), (std::vector<std::string>{"新的朋友", "群聊", "联系人"}));

    nav->find_first(platform::ControlType::Button, platform::Conditions::by_name("朋友圈")).click_centre();
    const UiElement moments = UiElement::desktop_root(desktop).find_first(platform::ControlType::Window,
                                                                         platform::Conditions::by_name("朋友圈"), 1);
    EXPECT_FALSE(moments.wait_exists(0, 0));  // the window takes its time to open
    ASSERT_TRUE(moments.wait_exists(kLongestReaction + 0.1, 0.1));
    EXPECT_EQ(moments.ProcessId(), client.pid());
    const UiElement posts = moments.find_first(platform::ControlType::List, platform::Conditions::by_name("朋友圈"));
    // The cover cell (named after the account) leads the posts.
    EXPECT_EQ(names(posts), (std::vector<std::string>{"张三", "王五今天天气很好包含2张图片2小时前"}));
    const auto bar = automation::find_control(moments, std::string("mmui::SNSWindowToolBar"), std::nullopt,
                                              std::nullopt, 3.0, 3);
    ASSERT_TRUE(bar);
    bar->find_first(platform::ControlType::Button, platform::Conditions::by_name("关闭")).click_centre();
    EXPECT_FALSE(moments.wait_exists(0, 0));
}

// Each pace draws the client's reactions as it says: a spread one stays between the base and
// 3 x it, differs from one reaction to the next, and repeats in a run with the same seed.
TEST(ReactionPaceTest, EachPaceDrawsItsReactionsAndASpreadRunRepeats) {
    const ReactionPace before = default_reaction_pace();
    const auto draws = [](ReactionPace::Kind kind, std::uint32_t seed) {
        set_default_reaction_pace(ReactionPace{kind, seed});
        platform::VirtualClock clock;
        platform::memory::MemoryDesktop desktop{clock};
        SimClient client(desktop, scenario::account("张三", "wxid_zs"));
        std::vector<double> out;
        for (int i = 0; i < 20; ++i) out.push_back(client.reaction(kPopupDelay));
        return out;
    };
    EXPECT_EQ(draws(ReactionPace::Kind::Quickest, 1), std::vector<double>(20, kPopupDelay));
    EXPECT_EQ(draws(ReactionPace::Kind::Slowest, 1), std::vector<double>(20, kPopupDelay * kSlowestReaction));
    const std::vector<double> spread = draws(ReactionPace::Kind::Spread, 7);
    for (const double d : spread) {
        EXPECT_GE(d, kPopupDelay);
        EXPECT_LE(d, kPopupDelay * kSlowestReaction);
    }
    EXPECT_GT(*std::max_element(spread.begin(), spread.end()) - *std::min_element(spread.begin(), spread.end()),
              kPopupDelay / 2);
    EXPECT_EQ(draws(ReactionPace::Kind::Spread, 7), spread);
    EXPECT_NE(draws(ReactionPace::Kind::Spread, 8), spread);
    set_default_reaction_pace(before);
    // Without the variable the clients react spread, the pace closest to a real client's.
    if (std::getenv("KORVANE_SIM_REACTIONS") == nullptr) {
        EXPECT_EQ(before.kind, ReactionPace::Kind::Spread);
    }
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
