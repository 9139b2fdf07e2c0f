// The chat actions against a simulated client: opening chats by search, inviting into
// groups, forwarding a message.

#include <algorithm>

#include "chat_scenario.h"

namespace korvane::testing {
namespace {

class ChatActionsE2e : public ChatScenarioTest {
protected:
    SimClient* client = nullptr;
    void SetUp() override {
        ChatScenarioTest::SetUp();
        client = &open_client();
        actions.set_served_window(UiElement(desktop, client->window()));
    }
};

TEST_F(ChatActionsE2e, OpenChatByTheSearchResults) {
    // The results show only after the client's lookup: at its slowest, later than the fixed
    // two seconds the search once waited before reading them.
    for (const auto pace : {sim::ReactionPace::Kind::Quickest, sim::ReactionPace::Kind::Slowest}) {
        SCOPED_TRACE(pace_name(pace));
        close_clients();
        ScopedReactionPace at(pace);
        client = &open_client();
        actions.set_served_window(UiElement(desktop, client->window()));
        client->add_chat(person("张三", {}));
        client->add_chat(person("张三丰", {}));
        client->add_chat(person("李四", {}));
        client->add_chat(group("读书会", {"小明", "李四"}));
        stop = false;
        struct Case {
            const char* name;
            std::optional<bool> result;
            const char* line;
            std::optional<std::string> open_after;
        };
        const Case cases[] = {
            // 联系人, 李四, 群聊 header: one contact.
            {"李四", true, "🖱 找到联系人『李四』", "李四"},
            // 联系人, 张三, 张三丰: several match, the first is opened anyway.
            {"张三", false, "🖱 找到不止一个同名联系人：『张三』", "张三"},
            // 群聊 first: nothing is clicked.
            {"小明", false, "🖱 未找到联系人『小明』", std::nullopt},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            log.clear();
            client->open_chat(*client->index_of("读书会"));
            EXPECT_EQ(actions.open_chat(c.name), c.result);
            EXPECT_TRUE(logged_in_order({std::string("👫 准备打开对话『") + c.name + "』...",
                                         std::string("🔍 搜索对话『") + c.name + "』...",
                                         std::string("🖱 点击对话『") + c.name + "』...", c.line}))
                << log_text();
            EXPECT_EQ(client->open_chat_name(), c.open_after.value_or("读书会"));
        }
        stop = true;
        log.clear();
        EXPECT_EQ(actions.open_chat("李四"), std::nullopt);
        EXPECT_TRUE(log.empty());
    }
}

// Two clients with a chat of the same name: the chat is opened, read and written in the
// served client's window even when another client's window stands first on the desktop.
TEST_F(ChatActionsE2e, TheServedClientIsReadAndWrittenWhateverWindowStandsFirst) {
    client->add_chat(person("张三", {}, {"served client's message"}));
    // Opened last, beside the served one: its window stands first on the desktop.
    clients.push_back(std::make_unique<SimClient>(desktop, sim::scenario::account("客服2", "wxid_e2e_2"), 800, 0));
    SimClient& other = *clients.back();
    other.add_chat(person("张三", {}, {"other client's message"}));
    ASSERT_EQ(UiElement::desktop_root(desktop)
                  .find_first(ControlType::Window, platform::Conditions::by_name("微信"), 1)
                  .ProcessId(),
              other.pid());

    ASSERT_EQ(actions.open_chat("张三"), std::optional<bool>(true)) << log_text();
    EXPECT_EQ(actions.last_messages(1), std::vector<std::string>{"served client's message"});
    actions.send_message("回复");
    actions.send_attachment("/tmp/资料.pdf", "张三");

    EXPECT_EQ(sent_texts(*client->chat("张三")), (std::vector<std::string>{"回复", "file:资料.pdf"}));
    EXPECT_TRUE(other.chat("张三")->sent().empty());
}

// Each step waits for what the client shows once it has done the last: at its slowest the
// client shows the add-member window, its search, the invitation prompt and the new member
// later than the quickest, and takes its time to close the prompt and the panel; the flow
// still invites or greets the right chat and leaves nothing open that it closes.
TEST_F(ChatActionsE2e, AddFriendIntoGroupInvitesAddsOrGreets) {
    struct Case {
        const char* title;
        std::vector<std::string> members;
        bool needs_invite;
        const char* person;
        std::vector<std::string> invited;
        std::vector<std::string> greeting;  // what the person's chat received
        const char* line;
        std::vector<const char*> left_open;  // of the panel, the add-member window and the prompt
    };
    const char* const kPanel = "聊天成员";
    const char* const kAddWindow = "微信添加群成员";
    const char* const kPrompt = "邀请";
    const Case cases[] = {
        {"invitation", {"甲", "乙", "丙", "丁", "戊", "己", "庚"}, true, "王五", {"王五"}, {}, "✅ 成功发送入群邀请",
         {kPanel}},
        {"added", {"甲", "乙", "丙"}, false, "王五", {}, {"您已入群：目标群"}, "❌ 暂未找到邀请按钮，发送欢迎消息", {}},
        {"member", {"甲", "乙", "丙", "王五"}, false, "王五", {}, {"您已在群里，无需重复加入哦！"}, "已在群里，无需添加", {}},
        {"unknown person", {"甲", "乙", "丙", "丁"}, false, "陌生人", {}, {}, "❌ 成员『陌生人』未能找到",
         {kPanel, kAddWindow}},
        {"small group", {"甲", "乙"}, false, "王五", {}, {}, "✅ 点击群的『聊天信息』按钮", {kPanel}},
    };
    for (const auto pace : {sim::ReactionPace::Kind::Quickest, sim::ReactionPace::Kind::Slowest}) {
        SCOPED_TRACE(pace_name(pace));
        ScopedReactionPace at(pace);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.title);
            close_clients();
            client = &open_client();
            actions.set_served_window(UiElement(desktop, client->window()));
            for (const char* p : {"甲", "乙", "丙", "丁", "戊", "己", "庚"}) client->add_contact(p);
            client->add_chat(person("王五", {}));
            client->add_chat(group("目标群", c.members, c.needs_invite));
            log.clear();

            actions.add_friend_into_group("目标群", c.person);
            SCOPED_TRACE(log_text());

            EXPECT_EQ(client->chat("目标群")->invited, c.invited);
            EXPECT_EQ(sent_texts(*client->chat("王五")), c.greeting);
            EXPECT_TRUE(sent_texts(*client->chat("目标群")).empty());
            EXPECT_TRUE(logged(c.line));
            const bool added = std::string(c.title) == "added";
            EXPECT_EQ(client->chat("目标群")->members.back(), added ? "王五" : c.members.back());
            // What the client shows the moment the flow is done.
            const UiElement window(desktop, client->window());
            const struct {
                const char* name;
                ControlType type;
            } surfaces[] = {{kPanel, ControlType::List}, {kAddWindow, ControlType::Window}, {kPrompt, ControlType::Button}};
            for (const auto& [name, type] : surfaces) {
                const bool open = std::find(c.left_open.begin(), c.left_open.end(), name) != c.left_open.end();
                EXPECT_EQ(window.find_first(type, platform::Conditions::by_name(name)).wait_exists(0, 0), open) << name;
            }
        }
    }
    EXPECT_TRUE(console.contains("不需要点击"));
}

TEST_F(ChatActionsE2e, AddFriendIntoAGroupThatCannotBeOpenedStops) {
    client->add_chat(person("王五", {}));
    actions.add_friend_into_group("没有的群", "王五");
    EXPECT_EQ(log.back(), "❌ 打开群『没有的群』失败");
}

// At the slowest pace each action moves on only once the client shows what it waited for:
// the sent file in the chat when its line says so, the emptied results before the next
// group's name is typed, the forward dialog gone once the forward says it closed it.
TEST_F(ChatActionsE2e, AtTheSlowestPaceEachActionMovesOnOnceTheClientHasReacted) {
    close_clients();
    ScopedReactionPace at(sim::ReactionPace::Kind::Slowest);
    client = &open_client();
    actions.set_served_window(UiElement(desktop, client->window()));
    client->add_chat(person("张三", {"你好"}));
    client->add_chat(group("群A", {"甲", "乙", "丙"}));
    client->add_chat(group("群B", {"甲", "乙", "丙"}));
    const UiElement window(desktop, client->window());
    const UiElement messages = window.find_first(ControlType::List, {"消息", {}, {}});
    const UiElement dialog = window.find_first(ControlType::Window, {"微信发送给", {}, {}});
    const UiElement results = dialog.find_first(std::nullopt, platform::Conditions::by_class("mmui::SearchContactView"));
    std::vector<std::string> seen;  // what the client showed as each line was written
    flow_context.log_sink = [&](const std::string& line) {
        log.push_back(line);
        if (line == "✅ 已发送文件给『张三』") seen.push_back("newest: " + messages.child_elements().back().Name());
        if (line == "👣 转发到群『群B』") seen.push_back(results.wait_exists(0, 0) ? "results of 群A" : "no results");
        if (line.rfind("❌ 转发失败", 0) == 0) seen.push_back(dialog.wait_exists(0, 0) ? "dialog open" : "dialog gone");
    };
    auto open_forward = [&] {
        client->open_chat(*client->index_of("张三"));
        const UiElement message = messages.child_elements().back();
        ASSERT_EQ(actions.sync_group_messages(message, utf8::trim(message.Name())), true);
    };

    open_forward();
    EXPECT_EQ(actions.forward_message({"群A", "群B"}), true);
    open_forward();
    EXPECT_EQ(actions.forward_message({"不存在的群"}), false);
    client->open_chat(*client->index_of("张三"));
    actions.send_attachment("/tmp/报价单.pdf", "张三");

    SCOPED_TRACE(log_text());
    EXPECT_EQ(seen, (std::vector<std::string>{"no results", "dialog gone", "newest: [文件] 报价单.pdf"}));
    // Results still coming after a group is typed are not a missing view.
    EXPECT_EQ(std::count(log.begin(), log.end(), "❌ SearchContactView 控件未找到"), 0);
    EXPECT_EQ(sent_texts(*client->chat("群A")), std::vector<std::string>{"你好"});
    EXPECT_EQ(sent_texts(*client->chat("群B")), std::vector<std::string>{"你好"});
}

// A stop that comes once the last group is ticked, while the search is emptied, sends to no
// group: the forward ends with the stop line and closes the dialog.
TEST_F(ChatActionsE2e, AStopAfterTheLastGroupIsTickedSendsNothing) {
    client->add_chat(person("张三", {"你好"}));
    client->add_chat(group("群A", {"甲", "乙", "丙"}));
    client->add_chat(group("群B", {"甲", "乙", "丙"}));
    client->open_chat(*client->index_of("张三"));
    const UiElement window(desktop, client->window());
    const UiElement message = window.find_first(ControlType::List, {"消息", {}, {}}).child_elements().back();
    ASSERT_EQ(actions.sync_group_messages(message, utf8::trim(message.Name())), true);
    bool last_group = false;
    flow_context.log_sink = [&](const std::string& line) {
        log.push_back(line);
        if (line == "👣 转发到群『群B』") last_group = true;
    };
    desktop.on_input([&](const platform::memory::InputEvent& input) {
        if (last_group && input.kind == platform::memory::InputEvent::Kind::Click) stop = true;  // 群B's box
    });

    EXPECT_EQ(actions.forward_message({"群A", "群B"}), std::nullopt);
    SCOPED_TRACE(log_text());
    EXPECT_EQ(log.back(), flow::kStoppedLine);
    EXPECT_TRUE(client->chat("群A")->sent().empty());
    EXPECT_TRUE(client->chat("群B")->sent().empty());
    clock.sleep(1.0);
    EXPECT_FALSE(window.find_first(ControlType::Window, {"微信发送给", {}, {}}).wait_exists(0, 0));
}

TEST_F(ChatActionsE2e, ForwardWithoutTheDialogReportsNo) {
    EXPECT_EQ(actions.forward_message({"群A"}), false);
    EXPECT_EQ(log.back(), "⚠️ 未找到搜索框");
}

// A stop while the dialog's search box is looked for ends the forward with the stop line,
// not with the box reported missing once its time has run out.
TEST_F(ChatActionsE2e, AStopWhileTheForwardLooksForItsSearchBoxEndsItThere) {
    stop = true;
    EXPECT_EQ(actions.forward_message({"群A"}), std::nullopt);
    EXPECT_EQ(log.back(), flow::kStoppedLine);
    EXPECT_EQ(std::count(log.begin(), log.end(), "⚠️ 未找到搜索框"), 0);
}

TEST_F(ChatActionsE2e, SyncGroupMessagesStopsBeforeTheMenuAndAsksToStopTasks) {
    SimChat c = person("老板", {"通知"});
    client->add_chat(c);
    client->open_chat(0);
    const UiElement list = UiElement(desktop, client->window()).find_first(ControlType::List, {"消息", {}, {}});
    const UiElement message = list.child_elements().back();
    stop = true;
    EXPECT_EQ(actions.sync_group_messages(message, "通知"), std::nullopt);
    EXPECT_EQ(log.back(), "🔚 微信监控已停止!");
    EXPECT_EQ(stop_requests, 1);
}

}  // namespace
}  // namespace korvane::testing

namespace korvane::testing {
namespace {

class SyncGroupMessagesE2e : public ChatScenarioTest {
protected:
    SimClient* client = nullptr;
    UiElement list;
    void SetUp() override {
        ChatScenarioTest::SetUp();
        client = &open_client();
        actions.set_served_window(UiElement(desktop, client->window()));
        client->add_chat(group("群A", {"甲", "乙", "丙"}));
    }
    // Opens a chat of many messages and gives its oldest loaded message.
    UiElement open_long_chat(const std::string& name, std::optional<SimMessage> last = std::nullopt) {
        std::vector<std::string> texts;
        for (int i = 1; i <= 12; ++i) texts.push_back("第" + std::to_string(i) + "条");
        SimChat c = person(name, texts);
        if (last) c.history.push_back(*last);
        client->add_chat(c);
        client->open_chat(*client->index_of(name));
        list = UiElement(desktop, client->window()).find_first(ControlType::List, {"消息", {}, {}});
        return list.child_elements().front();
    }
};

TEST_F(SyncGroupMessagesE2e, ScrollsAMessageIntoViewThenOpensTheForwardDialog) {
    const UiElement oldest = open_long_chat("客户");
    const long top_before = oldest.BoundingRectangle().top;
    ASSERT_LT(top_before, list.BoundingRectangle().top);

    EXPECT_EQ(actions.sync_group_messages(oldest, utf8::trim(oldest.Name())), true);

    EXPECT_TRUE(logged("⚠️ 消息超出可视范围，尝试滚屏查找" + oldest.Name())) << log_text();
    EXPECT_GT(oldest.BoundingRectangle().top, top_before);
    EXPECT_TRUE(UiElement(desktop, client->window()).find_first(ControlType::Window, {"微信发送给", {}, {}}).wait_exists(0, 0));
}

TEST_F(SyncGroupMessagesE2e, GivesUpWhenTheListNeverScrolls) {
    const UiElement oldest = open_long_chat("客户");
    // A dialog left open over the list takes the wheel turns.
    const UiElement newest = list.child_elements().back();
    ASSERT_EQ(actions.sync_group_messages(newest, "第12条"), true);
    log.clear();

    const std::string text = oldest.Name();
    EXPECT_EQ(actions.sync_group_messages(oldest, text), false);
    EXPECT_EQ(std::count(log.begin(), log.end(), "⚠️ 消息超出可视范围，尝试滚屏查找" + text), chat::kMaxMenuScrollAttempts);
    EXPECT_EQ(log.back(), "⚠️ 滚屏20次后仍未看到消息，放弃同步: " + text);
}

TEST_F(SyncGroupMessagesE2e, WaitsForAFileOnlyBoundedTimes) {
    client->watch_transfers();
    SimMessage stuck = SimMessage::file("大文件.zip");
    stuck.receiving_until = 1e9;
    open_long_chat("客户", stuck);
    const UiElement file = list.child_elements().back();

    EXPECT_EQ(actions.sync_group_messages(file, utf8::trim(file.Name())), false);
    EXPECT_EQ(std::count(log.begin(), log.end(), "等待文件传输完成: [文件] 大文件.zip 接收中"), chat::kMaxTransferWaits);
    EXPECT_EQ(log.back(), "⚠️ 等待文件传输超时（90次），放弃同步: [文件] 大文件.zip 接收中");
    EXPECT_FALSE(UiElement(desktop, client->window()).find_first(ControlType::Window, {"微信发送给", {}, {}}).wait_exists(0, 0));
}

}  // namespace
}  // namespace korvane::testing
