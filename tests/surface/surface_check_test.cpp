// The surface check on simulated clients: a whole client passes, a renamed control fails the
// flows that need it, controls behind a click are told apart, and the check never acts.

#include <algorithm>

#include "surface_fixture.h"
#include "utils/core/operator_text.h"
#include "utils/monitoring/monitor_steps.h"
#include "utils/settings/setting_keys.h"
#include "utils/surface/surface_report.h"

namespace korvane::surface {
namespace {

using Kinds = std::map<std::string, Status>;

std::string label_of(const std::string& key) {
    for (const SurfaceItem& i : surface_items())
        if (i.key == key) return i.label;
    return key;
}

bool has_line(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

TEST_F(SurfaceTest, WholeClientsPassAndTheCheckOnlyReads) {
    sim::SimClient& a = add_client("甲", 0);
    sim::SimClient& b = add_client("乙", 700, true);
    a.open_chat(0);
    desktop.clear_inputs();
    const auto focused_before = desktop.focused();
    const platform::Rect rect_before = a.main_window()->bounding_rectangle();
    const auto front_before = desktop.windows();

    const SurfaceReport report = check_surface(desktop);

    EXPECT_TRUE(report.passes());
    ASSERT_EQ(report.clients.size(), 2u);
    for (const ClientResult& c : report.clients) {
        for (const ItemResult& r : c.items) {
            if (view_of(*r.item).shown == Shown::Always) {
                EXPECT_EQ(r.status, Status::Present) << r.item->key;
            }
            EXPECT_NE(r.status, Status::Missing) << r.item->key;
        }
    }
    const Kinds on_a = statuses(report, a.pid());
    EXPECT_EQ(on_a.at("chat-input"), Status::Present);
    EXPECT_EQ(on_a.at("text-message"), Status::Present);  // the open chat holds text
    EXPECT_EQ(on_a.at("sticky-folder"), Status::NotShown);
    EXPECT_EQ(statuses(report, b.pid()).at("sticky-folder"), Status::Present);
    EXPECT_EQ(on_a.at("moments-window"), Status::NotShown);
    EXPECT_EQ(on_a.at("file-dialog"), Status::AfterClick);
    EXPECT_EQ(on_a.at("forward-send"), Status::AfterClick);

    // No pointer move, click, wheel turn, key or text; no focus, window or path change.
    EXPECT_TRUE(desktop.inputs().empty());
    EXPECT_EQ(desktop.focused(), focused_before);
    EXPECT_EQ(a.main_window()->bounding_rectangle(), rect_before);
    EXPECT_EQ(desktop.windows(), front_before);
    EXPECT_TRUE(desktop.opened_paths().empty());
    EXPECT_TRUE(desktop.language_requests().empty());

    const std::vector<std::string> lines = report_lines(report);
    EXPECT_TRUE(has_line(lines, "桌面上的微信客户端：2 个"));
    EXPECT_TRUE(has_line(lines, "PID " + std::to_string(a.pid()) + "：窗口“微信”位于 0,0 692×758（技术信息：类名 mmui::MainWindow）"));
    EXPECT_TRUE(has_line(lines, "  聊天：正常"));
    EXPECT_TRUE(has_line(lines, "点击后出现  文件对话框、文件名输入框 — 在打开的聊天中点击“发送文件”后才出现"));
    EXPECT_EQ(lines.back(), "界面检查：屏幕上的标识全部存在 — 各功能能找到它们的控件");
}

// A client version that renames one control: the check names the control and the flows
// that need it, and the other flows stay ok.
TEST_F(SurfaceTest, ARenamedControlFailsTheFlowsThatNeedIt) {
    struct Case {
        const char* what;
        std::function<MemoryNodePtr(sim::SimClient&)> node;
        bool by_class;           // rename the class, else the name
        const char* key;         // the identifier then missing
        std::vector<std::string> failing;
    };
    const std::vector<Case> cases = {
        {"navigation button 通讯录", [](sim::SimClient& c) { return by_name(c.main_window(), "通讯录"); },
         false, "contacts-button", {"聊天", "通讯录", "好友验证"}},
        {"chat input", [](sim::SimClient& c) { return by_class(c.main_window(), "mmui::ChatInputField"); },
         true, "chat-input", {"聊天", "群发"}},
        {"message list", [](sim::SimClient& c) { return by_name(c.main_window(), "消息"); }, false,
         "message-list", {"监控", "聊天"}},
        {"chat list", [](sim::SimClient& c) { return by_name(c.main_window(), "会话"); }, false,
         "chat-list", {"监控"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        desktop.kill_processes("Weixin.exe");
        clients.clear();
        sim::SimClient& c = add_client("甲");
        c.open_chat(0);
        const MemoryNodePtr node = k.node(c);
        ASSERT_TRUE(node);
        if (k.by_class)
            node->set_class_name("mmui::Renamed");
        else
            node->set_name("改名");

        const SurfaceReport report = check_surface(desktop);
        EXPECT_FALSE(report.passes());
        EXPECT_EQ(statuses(report, c.pid()).at(k.key), Status::Missing);
        EXPECT_EQ(failing_flows(report), k.failing);
        const auto lines = report_lines(report);
        // The operator reads the control's name and the flows that need it, no lookup.
        const std::string missing = "  缺失        " + label_of(k.key) + " 不在";
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(missing, 0) == 0; });
        ASSERT_NE(line, lines.end()) << k.key;
        const std::string shown = operator_text::for_operator(*line);
        EXPECT_EQ(shown.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"), std::string::npos) << shown;
        EXPECT_NE(line->find(k.by_class ? "ClassName=" : "Name="), std::string::npos) << "the log file keeps the lookup";
        for (const std::string& flow : k.failing) EXPECT_TRUE(has_line(lines, "  " + flow + "：不可用 — 缺少 PID "));
        EXPECT_TRUE(has_line(lines, "界面检查：有标识缺失 — "));
    }
}

TEST_F(SurfaceTest, ARenamedMainWindowStillShowsItsProcessAndLeavesItsControlsUnchecked) {
    sim::SimClient& c = add_client("甲");
    c.main_window()->set_class_name("mmui::MainWindowV5");
    const SurfaceReport report = check_surface(desktop);
    const Kinds s = statuses(report, c.pid());
    EXPECT_EQ(s.at("main-window"), Status::Missing);
    EXPECT_EQ(s.at("search-box"), Status::Unchecked);
    EXPECT_EQ(failing_flows(report), (std::vector<std::string>{"账号", "监控", "聊天", "朋友圈", "朋友圈采集",
                                                              "通讯录", "好友验证", "群发"}));
    EXPECT_TRUE(has_line(report_lines(report), "未检查：它所在的主窗口缺失"));
}

TEST_F(SurfaceTest, TheSearchBoxFoundOnlyByItsNameIsPresentAndSaysSo) {
    sim::SimClient& c = add_client("甲");
    by_class(c.main_window(), "mmui::XValidatorTextEdit")->set_class_name("mmui::XLineEdit");
    const SurfaceReport report = check_surface(desktop);
    EXPECT_TRUE(report.passes());
    EXPECT_TRUE(has_line(report_lines(report), "搜索框（只按备用方式找到：输入框“搜索”）（聊天、群发）（技术信息：查找 Edit "
                                               "[ClassName=\"mmui::XValidatorTextEdit\"] 或 Edit [Name=\"搜索\"]，由 Edit "
                                               "[Name=\"搜索\"] 找到）"));
}

// Controls behind a click are checked when that click has happened (here the operator's),
// and fail like the others when renamed.
TEST_F(SurfaceTest, AnOpenDialogOrMomentsWindowIsCheckedWhole) {
    sim::SimClient& c = add_client("甲");
    c.open_chat(0);
    const MemoryNodePtr send_file = by_name(c.main_window(), "发送文件");
    const platform::Rect r = send_file->bounding_rectangle();
    desktop.move_pointer({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    desktop.click(platform::MouseButton::Left);
    c.show_page(sim::Page::Moments);
    clock.sleep(sim::kLongestReaction);  // both were opened before the check

    SurfaceReport report = check_surface(desktop);
    Kinds s = statuses(report, c.pid());
    EXPECT_EQ(s.at("file-dialog"), Status::Present);
    EXPECT_EQ(s.at("file-name-field"), Status::Present);
    EXPECT_EQ(s.at("moments-window"), Status::Present);
    EXPECT_EQ(s.at("moments-close"), Status::Present);
    EXPECT_EQ(s.at("forward-dialog"), Status::AfterClick);
    EXPECT_TRUE(report.passes());

    by_name(c.main_window(), "文件名(N):")->set_name("File name:");
    by_class(desktop.memory_root(), "mmui::SNSWindowToolBar")->set_class_name("mmui::SNSToolBar");
    report = check_surface(desktop);
    s = statuses(report, c.pid());
    EXPECT_EQ(s.at("file-name-field"), Status::Missing);
    EXPECT_EQ(s.at("moments-toolbar"), Status::Missing);
    EXPECT_EQ(s.at("moments-close"), Status::Unchecked);
    EXPECT_EQ(failing_flows(report), (std::vector<std::string>{"聊天", "朋友圈", "群发"}));
}

// The Moments timeline and the contacts manager: shown, their controls are checked and a
// renamed one fails only the flows that find it.
TEST_F(SurfaceTest, LaterFlowsControlsAreCheckedWhileShown) {
    struct Case {
        const char* what;
        std::function<void(sim::SimClient&)> show;
        std::vector<const char*> present;
        const char* renamed_class;  // renamed to another class while shown
        const char* missing;
        std::vector<std::string> failing;
    };
    const auto click_centre_of = [this](const MemoryNodePtr& node) {
        const platform::Rect r = node->bounding_rectangle();
        desktop.move_pointer({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        desktop.click(platform::MouseButton::Left);
    };
    const std::vector<Case> cases = {
        {"Moments timeline", [](sim::SimClient& c) { c.show_page(sim::Page::Moments); },
         {"moments-list", "timeline-list", "moments-refresh", "moments-post"}, "mmui::TimeLineListView", "timeline-list",
         {"朋友圈采集"}},
        {"contacts manager",
         [&](sim::SimClient& c) {
             c.show_page(sim::Page::Contacts);
             click_centre_of(by_class(c.main_window(), "mmui::ContactsCellMangerBtnView"));
         },
         {"manager-window", "manager-filter"}, "mmui::ContactsManagerControlView", "manager-filter", {"通讯录"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        desktop.kill_processes("Weixin.exe");
        clients.clear();
        sim::SimClient& c = add_client("甲");
        k.show(c);
        clock.sleep(sim::kLongestReaction);  // opened before the check
        SurfaceReport report = check_surface(desktop);
        Kinds s = statuses(report, c.pid());
        for (const char* key : k.present) EXPECT_EQ(s.at(key), Status::Present) << key;
        EXPECT_TRUE(report.passes());

        const MemoryNodePtr node = by_class(desktop.memory_root(), k.renamed_class);
        ASSERT_TRUE(node);
        node->set_class_name("mmui::Renamed");
        report = check_surface(desktop);
        EXPECT_EQ(statuses(report, c.pid()).at(k.missing), Status::Missing);
        EXPECT_EQ(failing_flows(report), k.failing);
    }
}

TEST_F(SurfaceTest, NoClientIsAFailureThatSaysWhatToDo) {
    const SurfaceReport report = check_surface(desktop);
    EXPECT_FALSE(report.passes());
    const auto lines = report_lines(report);
    EXPECT_EQ(lines.front(), "桌面上的微信客户端：0 个");
    EXPECT_EQ(lines.back(), "界面检查：桌面上没有微信主窗口 — 请启动并登录微信后再检查");
}

// Monitoring's flows on the surface come from its steps: an item a step names fails that
// step's flow when it is missing, and a step naming no item of the table is refused.
TEST_F(SurfaceTest, TheItemsAMonitoringStepNamesCountForItsFlow) {
    sim::SimClient& c = add_client("甲");
    c.open_chat(0);
    by_class(c.main_window(), "mmui::ChatInputField")->set_class_name("mmui::Renamed");

    EXPECT_EQ(failing_flows(check_surface(desktop)), (std::vector<std::string>{"聊天", "群发"}));
    monitoring::MonitorSteps steps = monitoring::standard_steps();
    steps.at(settings::keys::auto_reply).surface.push_back("chat-input");
    const std::vector<SurfaceItem> items = surface_items_with(steps);
    EXPECT_EQ(failing_flows(check_clients(read_clients(desktop), items)),
              (std::vector<std::string>{"监控", "聊天", "群发"}));

    steps.at(settings::keys::auto_like).surface.push_back("no-such-item");
    EXPECT_THROW(surface_items_with(steps), std::logic_error);
}

}  // namespace
}  // namespace korvane::surface
