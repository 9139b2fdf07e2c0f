// Friend requests at the slow pass of the monitoring loop, on the simulated client: the first
// waiting request is accepted and the new friend filed by the rules file (remark, tags,
// description, invitation), one request per pass; without a rule only the acceptance happens.

#include "chat_scenario.h"
#include "sim/contacts/contacts_page.h"
#include "sim/contacts/remark_dialog.h"
#include "sim/demo_scenario.h"
#include "utils/automation/window_routines.h"
#include "utils/friends/friend_verification.h"

namespace korvane::testing {
namespace {

using sim::scenario::friend_request;
using Filed = sim::Record::Filed;

class FriendsE2e : public ChatScenarioTest {
protected:
    std::filesystem::path rules;

    void SetUp() override {
        ChatScenarioTest::SetUp();
        settings.set_bool("auto_friend", true);
        settings.set_bool("auto_like", false);
        settings.set_bool("timed_post", false);
        settings.set_bool("follow_friend", false);
        rules = dir / "自动验证规则配置.csv";
        settings.set_text("auto_pass_friend", "  " + rules.string() + " ");
    }
    void write_rules(const std::string& rows) { std::ofstream(rules, std::ios::binary) << rows; }

    // A client with one friend (陈一), the tag VIP, and a group whose additions need consent.
    SimClient& client_with_requests(const std::vector<sim::FriendRequest>& requests,
                                    unsigned dpi = platform::kDefaultDpi) {
        SimClient& c = open_client(dpi);
        c.account().tags = {"VIP"};
        c.add_contact(sim::scenario::contact("陈一"));
        c.add_chat(group("客户交流群", {"甲", "乙", "丙", "丁"}, /*needs_invite=*/true));
        for (const auto& r : requests) c.add_friend_request(r);
        return c;
    }

    void slow_pass() {
        monitoring::MonitorLoop loop(flow_context, monitoring::standard_steps(monitoring::seeded_uniform_int(seed)));
        loop.run_pass(monitoring::Pass::Slow, 60);
    }
    void expect_no_error() const {
        for (const auto& line : log) EXPECT_EQ(line.rfind("Error:", 0), std::string::npos) << line;
    }
};

// Each filing as "person / remark / tag,tag / description".
std::vector<std::string> filed(const sim::Account& account) {
    std::vector<std::string> out;
    for (const Filed& f : account.record.filed) {
        std::string tags;
        for (const auto& t : f.tags) tags += (tags.empty() ? "" : ",") + t;
        out.push_back(f.person + " / " + f.remark + " / " + tags + " / " + f.description);
    }
    return out;
}

TEST_F(FriendsE2e, AMatchingRuleAcceptsFilesAndInvitesUnderTheNewRemark) {
    write_rules("标题行,,,,,\n代理,A,B,VIP|重点,老客户介绍,客户交流群\n*,新客,,,,\n");
    SimClient& a = client_with_requests({friend_request("张三", "你好我是张三，想做代理")});
    record_into_journal();

    slow_pass();
    SCOPED_TRACE(log_text());
    const auto accepted = journal_rows(journal::kind::kFriendAccepted);
    ASSERT_EQ(accepted.size(), 1u);
    EXPECT_EQ(accepted[0].target, "张三");
    EXPECT_EQ(accepted[0].preview, "备注: A 张三 B，标签: VIP|重点，拉群: 客户交流群");
    EXPECT_EQ(accepted[0].account, "PID " + std::to_string(a.pid()));

    const sim::Account& account = a.account();
    EXPECT_EQ(account.record.accepted_requests, std::vector<std::string>{"张三"});
    EXPECT_EQ(filed(account), std::vector<std::string>{"张三 / A 张三 B / VIP,重点 / 老客户介绍"});
    EXPECT_EQ(account.tags, (std::vector<std::string>{"VIP", "重点"}));
    EXPECT_EQ(a.chat("客户交流群")->invited, std::vector<std::string>{"A 张三 B"});
    EXPECT_FALSE(a.contacts_page().remark_dialog().is_open());

    const std::string pid = std::to_string(a.pid());
    EXPECT_TRUE(logged_in_order({
        "***开始执行微信窗口: " + pid + "慢速任务***",
        ">> 👨自动通过好友申请检查中...",
        "🔍 找到新朋友组: 新的朋友",
        "🔍 重新展开新的朋友组...",
        "👨正在进入验证页面...",
        "👨已同意好友申请...",
        "👨 发现新的好友申请：张三，消息：你好我是，想做代理",
        "读取自动回复模板文件, 信息: 你好我是，想做代理",
        "👨 申请消息 ===> 对应模板内容：前缀:A,后缀:B,标签:VIP|重点,备注:老客户介绍,拉群:客户交流群",
        "👨添加标签：VIP",
        "👨添加标签：重点",
        "👨已添加标签：VIP|重点",
        "👨已添加好友备注...",
        "👨已修改好友详细信息...",
        "📨 准备添加『A 张三 B』到群『客户交流群』...",
        "找到新成员『A 张三 B』",
        "✅ 成功发送入群邀请",
        ">> 未勾选自动点赞，跳过检查...",
        "已执行慢速监控任务，60秒后再次执行。",
    }));
    EXPECT_FALSE(logged("🔁 未匹配到关键字，使用默认模板 * 行"));
    EXPECT_FALSE(logged("⚠️ 找不到标签或新建标签入口：重点"));
    expect_no_error();
}

// The client shows the new friend only once it has accepted, draws its menus late, takes each
// picked tag after its time and shows the invitation's windows late; at its slowest every step
// still waits for what the next one needs.
TEST_F(FriendsE2e, AtEveryPaceOfTheClientTheRequestIsAcceptedAndFiled) {
    write_rules("代理,A,B,VIP|重点,老客户介绍,客户交流群\n");
    for (const auto pace : {sim::ReactionPace::Kind::Quickest, sim::ReactionPace::Kind::Slowest}) {
        SCOPED_TRACE(pace_name(pace));
        close_clients();
        log.clear();
        ScopedReactionPace at(pace);
        SimClient& a = client_with_requests({friend_request("张三", "你好我是张三，想做代理")});

        slow_pass();
        SCOPED_TRACE(log_text());

        EXPECT_EQ(a.account().record.accepted_requests, std::vector<std::string>{"张三"});
        EXPECT_EQ(filed(a.account()), std::vector<std::string>{"张三 / A 张三 B / VIP,重点 / 老客户介绍"});
        EXPECT_EQ(a.chat("客户交流群")->invited, std::vector<std::string>{"A 张三 B"});
        EXPECT_FALSE(logged("没有找到“更多”按钮，跳过添加好友详细信息..."));
        expect_no_error();
    }
}

// The menu entry beside "更多", the add-member cell of the group's grid and the window's
// placement are fixed distances: at 150 % scaling (144 DPI) the client's layout is half as
// large again, and each is still hit. The placed window is taller than a 1080-pixel monitor
// at 150 %, so that case has a monitor that holds it (a click below a monitor is refused).
TEST_F(FriendsE2e, RemarkAndInvitationAreMadeAtEveryScreenScaling) {
    write_rules("代理,A,B,VIP,老客户介绍,客户交流群\n");
    const struct {
        unsigned dpi;
        platform::Rect placed;  // where the loop puts the served window
        platform::Rect monitor;
    } cases[] = {{96, {0, 0, 692, 758}, {0, 0, 1920, 1080}},
                 {120, {0, 0, 865, 948}, {0, 0, 1920, 1080}},
                 {144, {0, 0, 1038, 1137}, {0, 0, 2560, 1440}}};
    for (const auto& [dpi, placed, monitor] : cases) {
        SCOPED_TRACE("DPI " + std::to_string(dpi));
        desktop.set_monitors({{monitor, dpi}});
        for (auto& c : clients) desktop.end_process(c->pid());
        SimClient& a = client_with_requests({friend_request("张三", "想做代理")}, dpi);
        log.clear();
        slow_pass();
        SCOPED_TRACE(log_text());
        EXPECT_EQ(filed(a.account()), std::vector<std::string>{"张三 / A 张三 B / VIP / 老客户介绍"});
        EXPECT_EQ(a.chat("客户交流群")->invited, std::vector<std::string>{"A 张三 B"});
        EXPECT_EQ(a.main_window()->bounding_rectangle(), placed);
        expect_no_error();
    }
}

TEST_F(FriendsE2e, TwoWaitingRequestsAreAcceptedInTwoPasses) {
    write_rules("不会匹配,A,,,,\n");
    SimClient& a = client_with_requests({friend_request("李四", "我是李四"), friend_request("王五", "朋友介绍")});

    slow_pass();
    EXPECT_EQ(a.account().record.accepted_requests, std::vector<std::string>{"李四"});
    slow_pass();
    EXPECT_EQ(a.account().record.accepted_requests, (std::vector<std::string>{"李四", "王五"}));
    slow_pass();
    SCOPED_TRACE(log_text());

    EXPECT_EQ(a.account().record.accepted_requests, (std::vector<std::string>{"李四", "王五"}));
    EXPECT_TRUE(a.account().record.filed.empty());
    EXPECT_TRUE(a.chat("客户交流群")->invited.empty());
    ASSERT_NE(a.account().contact("王五"), nullptr);
    EXPECT_TRUE(logged_in_order({
        "👨 发现新的好友申请：李四，消息：我是",
        "👨分类好友验证消息没有规则对应，跳过...",
        "👨 发现新的好友申请：王五，消息：朋友介绍",
        "👨分类好友验证消息没有规则对应，跳过...",
        ">> 👨自动通过好友申请检查中...",
        "👨 未发现新的好友申请，跳过...",
    }));
    expect_no_error();
}

// Reading the rules for the same message says the same: once a run; each request is still
// found, accepted and named.
TEST_F(FriendsE2e, RulesReadForTheSameMessageAreSaidOnceARun) {
    write_rules("不会匹配,A,,,,\n");
    SimClient& a = client_with_requests({friend_request("李四", "朋友介绍"), friend_request("王五", "朋友介绍")});
    slow_pass();
    slow_pass();
    SCOPED_TRACE(log_text());
    EXPECT_EQ(a.account().record.accepted_requests, (std::vector<std::string>{"李四", "王五"}));
    EXPECT_EQ(std::count(log.begin(), log.end(), "读取自动回复模板文件, 信息: 朋友介绍"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "👨分类好友验证消息没有规则对应，跳过..."), 2);
    EXPECT_TRUE(logged("👨 发现新的好友申请：王五，消息：朋友介绍"));
    expect_no_error();
}

// One request ("张三", message 想做代理) against different rules files.
TEST_F(FriendsE2e, WhatTheRuleHoldsIsWhatHappensAfterTheAcceptance) {
    struct Case {
        const char* what;
        std::optional<std::string> rules;  // none: the file is missing
        std::vector<std::string> filed;
        std::vector<std::string> invited;
        std::vector<std::string> lines;
        std::vector<std::string> absent;
    };
    const Case cases[] = {
        {"no matching rule and no default row", "客服,A,,,,\n", {}, {},
         {"👨分类好友验证消息没有规则对应，跳过..."}, {"👨 申请消息 ===> 对应模板内容：前缀:A,后缀:,标签:,备注:,拉群:"}},
        {"a rule with only a group opens no remark dialog; the invitation uses the head name",
         "代理,,,,,客户交流群\n", {}, {"张三"},
         {"👨 申请消息 ===> 对应模板内容：前缀:,后缀:,标签:,备注:,拉群:客户交流群", "✅ 成功发送入群邀请"},
         {"无需添加好友标签...", "👨已修改好友详细信息..."}},
        {"empty pieces of the tags are skipped", "代理,,,VIP||客户,,\n", {"张三 /  / VIP,客户 / "}, {},
         {"👨添加标签：VIP", "👨添加标签：客户", "👨已添加标签：VIP||客户", "👨已修改好友详细信息..."},
         {"👨添加标签：", "👨已添加好友备注..."}},
        {"the default row applies when no keyword matches", "客服,A,,,,\n*,新客,,,,\n",
         {"张三 / 新客 张三 /  / "}, {},
         {"🔁 未匹配到关键字，使用默认模板 * 行", "无需添加好友标签...", "👨已修改好友详细信息..."}, {}},
        {"a missing rules file still accepts", std::nullopt, {}, {},
         {"👨分类好友验证消息没有规则对应，跳过..."}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        close_clients();
        log.clear();
        std::filesystem::remove(rules);
        if (k.rules) write_rules(*k.rules);
        SimClient& a = client_with_requests({friend_request("张三", "想做代理")});

        slow_pass();
        SCOPED_TRACE(log_text());

        EXPECT_EQ(a.account().record.accepted_requests, std::vector<std::string>{"张三"});
        EXPECT_EQ(filed(a.account()), k.filed);
        EXPECT_EQ(a.chat("客户交流群")->invited, k.invited);
        std::vector<std::string> lines{"👨已同意好友申请...", "👨 发现新的好友申请：张三，消息：想做代理"};
        lines.insert(lines.end(), k.lines.begin(), k.lines.end());
        lines.push_back("已执行慢速监控任务，60秒后再次执行。");
        EXPECT_TRUE(logged_in_order(lines));
        for (const auto& line : k.absent) EXPECT_FALSE(logged(line)) << line;
        if (!k.rules) {
            EXPECT_TRUE(logged("⚠️ 找不到模板文件：" + rules.string()));
        }
        expect_no_error();
    }
}

// A stop before a tag or while the last picked tag is being taken: the dialog and the picker
// stay open, nothing is filed and the slow task ends.
TEST_F(FriendsE2e, AStopInTheTagLoopLeavesTheDialogOpenAndEndsTheSlowTask) {
    write_rules("代理,A,,VIP|重点,描述,客户交流群\n");
    const struct {
        const char* stop_after;
        std::vector<std::string> absent;
    } cases[] = {
        {"👨添加标签：VIP", {"👨添加标签：重点"}},
        {"👨添加标签：重点", {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.stop_after);
        close_clients();
        log.clear();
        stop = false;
        SimClient& a = client_with_requests({friend_request("张三", "想做代理")});
        stop_after_line = k.stop_after;

        slow_pass();
        SCOPED_TRACE(log_text());

        EXPECT_EQ(a.account().record.accepted_requests, std::vector<std::string>{"张三"});
        EXPECT_TRUE(a.account().record.filed.empty());
        EXPECT_TRUE(a.contacts_page().remark_dialog().is_open());
        EXPECT_TRUE(a.contacts_page().remark_dialog().picker_open());
        EXPECT_TRUE(a.chat("客户交流群")->invited.empty());
        EXPECT_TRUE(logged_in_order({k.stop_after, "🔚 微信监控已停止!", "已执行慢速监控任务，60秒后再次执行。"}));
        std::vector<std::string> absent = k.absent;
        for (const char* line : {"👨已添加标签：VIP|重点", "👨已修改好友详细信息...", ">> 未勾选自动点赞，跳过检查..."})
            absent.push_back(line);
        for (const auto& line : absent) EXPECT_FALSE(logged(line)) << line;
        EXPECT_FALSE(std::any_of(log.begin(), log.end(), [](const std::string& l) { return l.rfind("📨", 0) == 0; }));
    }
}

// Another client's verification window, left in front always-on-top by an earlier step,
// is not the one confirmed: each client's request is accepted in its own window.
TEST_F(FriendsE2e, TheVerificationConfirmedIsTheServedClientsOwn) {
    write_rules("不会匹配,A,,,,\n");
    SimClient& a = client_with_requests({friend_request("张三", "想做代理")});
    // The other client stands beside it, its verification window left open in front.
    clients.push_back(std::make_unique<SimClient>(desktop, sim::scenario::account("客服2", "wxid_e2e_2"), 900, 0));
    SimClient& b = *clients.back();
    b.add_friend_request(friend_request("李四", "朋友介绍"));
    b.contacts_page().open_verification(0);
    clock.sleep(1.0);
    MemoryNodePtr left_open;
    for (const auto& w : desktop.windows())
        if (w->name() == "通过朋友验证" && w->process_id() == b.pid()) left_open = w;
    ASSERT_NE(left_open, nullptr);
    UiElement(desktop, left_open).make_topmost(true);

    flow_context.served_window = UiElement(desktop, a.main_window());
    automation::bring_window_to_front(flow_context.served_window);
    friends::FriendVerification(flow_context).friend_request_step();
    SCOPED_TRACE(log_text());

    EXPECT_EQ(a.account().record.accepted_requests, std::vector<std::string>{"张三"});
    EXPECT_TRUE(b.account().record.accepted_requests.empty());
    EXPECT_TRUE(left_open->is_alive());
}

TEST_F(FriendsE2e, NoWaitingRequestAndTheSettingOff) {
    write_rules("*,新客,,,,\n");
    SimClient& a = client_with_requests({});
    slow_pass();
    settings.set_bool("auto_friend", false);
    slow_pass();
    SCOPED_TRACE(log_text());
    EXPECT_TRUE(a.account().record.accepted_requests.empty());
    EXPECT_TRUE(logged_in_order({">> 👨自动通过好友申请检查中...", "👨 未发现新的好友申请，跳过...",
                                 ">> 未勾选自动验证好友，跳过..."}));
    EXPECT_FALSE(logged("读取自动回复模板文件, 信息: "));
}

// The Linux demo: two slow passes with the demo rules accept and file every demo request.
TEST(DemoFriends, TheDemoRulesAcceptAndFileTheDemoRequests) {
    ConsoleCapture console;
    platform::VirtualClock clock;
    sim::DemoScenario demo(clock);
    LiveSettings settings;
    settings.set_bool("auto_friend", true);
    settings.set_text("auto_pass_friend", KORVANE_SOURCE_DIR "/demo/自动验证规则配置.csv");
    std::atomic<bool> stop{false};
    std::vector<std::string> log;
    flow::FlowContext context(demo.desktop(), settings, stop, [&](const std::string& line) { log.push_back(line); });
    monitoring::MonitorLoop loop(std::move(context), monitoring::standard_steps());
    EXPECT_TRUE(loop.run_pass(monitoring::Pass::Slow, 60));
    EXPECT_TRUE(loop.run_pass(monitoring::Pass::Slow, 60));

    std::string text;
    for (const auto& l : log) text += l + "\n";
    SCOPED_TRACE(text);
    sim::SimClient& first = demo.client_at(0);
    sim::SimClient& second = demo.client_at(1);
    EXPECT_EQ(first.account().record.accepted_requests, (std::vector<std::string>{"周杰", "吴敏"}));
    EXPECT_EQ(filed(first.account()),
              (std::vector<std::string>{"周杰 / 代理- 周杰 / 代理商,重点客户 / 渠道合作", "吴敏 / 新客 吴敏 / 客户 / "}));
    EXPECT_EQ(first.chat("客户交流群")->invited, std::vector<std::string>{"代理- 周杰"});
    EXPECT_EQ(second.account().record.accepted_requests, std::vector<std::string>{"郑华"});
    EXPECT_EQ(filed(second.account()), std::vector<std::string>{"郑华 / 新客 郑华 / 客户 / "});
    for (const auto& line : log) EXPECT_EQ(line.rfind("Error:", 0), std::string::npos) << line;
}

TEST(FriendRequestMessage, TheCellLosesTheMarkAndEveryOccurrenceOfTheName) {
    const struct {
        const char* cell;
        const char* name;
        const char* message;
    } cases[] = {
        {"张三 你好我是张三 等待验证", "张三", "你好我是"},
        {"李四 等待验证", "李四", ""},
        {"王五 等待验证 我是等待验证的王五", "王五", "我是的"},
        {"  赵六 你好 等待验证", "", "赵六 你好"},  // no head name: nothing more removed
    };
    for (const auto& k : cases) EXPECT_EQ(friends::request_message(k.cell, k.name), k.message) << k.cell;
}

}  // namespace
}  // namespace korvane::testing
