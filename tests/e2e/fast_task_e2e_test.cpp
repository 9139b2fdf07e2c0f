// The fast task over simulated clients: one pass answers unread chats from the reply
// template, forwards sync messages in batches, and ends a window's task or the run as the
// monitoring loop expects.

#include "chat_scenario.h"
#include "sim/chat/chat_page.h"

namespace korvane::testing {
namespace {

class FastTaskE2e : public ChatScenarioTest {};

TEST_F(FastTaskE2e, OnePassAnswersEveryUnreadChatOfEveryWindow) {
    // Opened last stands first on the desktop: window A is served first.
    SimClient& c = open_client();
    c.add_chat(person("周九", {}));

    SimClient& b = open_client();
    SimChat boss = person("孙八", {"在吗", "你好呀"});
    boss.pinned = true;
    b.add_chat(boss);
    b.add_chat(person("吴十", {}));
    b.set_pinned_folded(true);

    SimClient& a = open_client();
    a.add_chat(person("张三", {"你好"}));
    a.add_chat(person("李四", {"发我资料"}));
    a.add_chat(person("王五", {"我想进群"}));
    SimChat news = person("腾讯新闻", {"你好 早报"});
    news.account_kind = "公众号";
    a.add_chat(news);
    a.add_chat(person("赵六", {}));
    a.add_chat(group("客户交流群", {"甲", "乙", "丙", "丁"}, /*needs_invite=*/true));
    a.add_chat(person("钱七", {"随便聊聊"}));

    fast_pass();
    SCOPED_TRACE(log_text());

    EXPECT_EQ(sent_texts(*a.chat("张三")), std::vector<std::string>{"您好，请问有什么可以帮您？"});
    EXPECT_EQ(sent_texts(*a.chat("李四")), std::vector<std::string>{"file:介绍.pdf"});
    EXPECT_EQ(a.chat("客户交流群")->invited, std::vector<std::string>{"王五"});
    EXPECT_TRUE(a.chat("王五")->sent().empty());
    EXPECT_TRUE(a.chat("腾讯新闻")->sent().empty());
    EXPECT_EQ(a.chat("腾讯新闻")->unread, 1);  // never opened
    EXPECT_TRUE(a.chat("赵六")->sent().empty());
    EXPECT_TRUE(a.chat("钱七")->sent().empty());
    EXPECT_EQ(a.chat("钱七")->unread, 0);
    // Folded pinned chat: the fold button opened it, and only 你好呀 has a template row.
    EXPECT_EQ(sent_texts(*b.chat("孙八")), std::vector<std::string>{"您好，请问有什么可以帮您？"});
    EXPECT_TRUE(c.chat("周九")->sent().empty());

    const std::string pid_a = std::to_string(a.window()->process_id());
    EXPECT_TRUE(logged_in_order({
        "***开始执行微信窗口: " + pid_a + "快速任务***",
        ">>>> 📚 自动回复检查中...",
        "❌ 未找到底部的折叠置顶聊天按钮",
        "✅ 会话列表已回到顶部",
        "发现1条未读消息，来自张三，时间：12:30",
        "已获取一条消息：你好",
        "✅ 已看到消息1",
        "发现消息1:内容：你好",
        ">>>> 👤 触发模版响应： 「回复|您好，请问有什么可以帮您？」",
        "回复信息 「您好，请问有什么可以帮您？」",
        "准备发送消息：您好，请问有什么可以帮您？",
        "已发送消息：您好，请问有什么可以帮您？",
        "发现1条未读消息，来自李四，时间：12:30",
        "附件发送 「D:\\资料\\介绍.pdf」",
        "✅ 已添加附件...",
        "✅ 已发送文件给『李四』",
        "发现1条未读消息，来自王五，时间：12:30",
        "加群申请 「客户交流群」",
        "📨 准备添加『王五』到群『客户交流群』...",
        "👫 准备打开对话『客户交流群』...",
        "🖱 找到联系人『客户交流群』",
        "✅ 点击群的『聊天信息』按钮",
        "点击群成员列表中的+格子",
        "找到新成员『王五』",
        "未在群里，准备添加",
        "点击'因为人多，需要同意邀请'按钮",
        "✅ 成功发送入群邀请",
        "发现1条未读消息，来自钱七，时间：12:30",
        "👤 未触发模版回复或群同步，忽略...",
        "已执行快速监控任务，1秒后再次执行。",
        "发现2条未读消息，来自孙八，时间：12:30",
        "已获取一条消息：你好呀",
        "已获取一条消息：在吗",
        "发现消息1:内容：你好呀",
        "发现消息2:内容：在吗",
    }));
    EXPECT_FALSE(logged("发现1条未读消息，来自腾讯新闻 公众号，时间：12:30"));
    EXPECT_TRUE(console.contains("群成员数: 4"));
    for (const auto& line : log) EXPECT_EQ(line.rfind("Error:", 0), std::string::npos) << line;
}

TEST_F(FastTaskE2e, UnreadChatsFillingTheWholeListAreEveryOneAnswered) {
    // The blank point below the entries is an entry when they fill the list: a click there
    // would open that chat unanswered and clear its unread mark.
    for (const unsigned dpi : {platform::kDefaultDpi, 144u}) {
        SCOPED_TRACE(dpi);
        // At 150 % the placed window is taller than a 1080-pixel monitor.
        desktop.set_monitors({{{0, 0, dpi == 144u ? 2560 : 1920, dpi == 144u ? 1440 : 1080}, dpi}});
        close_clients();
        log.clear();
        SimClient& a = open_client(dpi);
        std::vector<std::string> names;
        for (int i = 1; i <= 11; ++i) {
            names.push_back("顾客" + std::to_string(i));
            a.add_chat(person(names.back(), {"你好"}));
        }

        fast_pass();
        SCOPED_TRACE(log_text());

        for (const auto& name : names) {
            EXPECT_EQ(sent_texts(*a.chat(name)), std::vector<std::string>{"您好，请问有什么可以帮您？"}) << name;
            EXPECT_TRUE(logged("发现1条未读消息，来自" + name + "，时间：12:30")) << name;
        }
    }
}

TEST_F(FastTaskE2e, ChatListButtonFollowsTheWindowCounter) {
    // Windows front to back; true where the window has an unread chat.
    struct Case {
        std::vector<bool> unread;
        std::vector<int> clicks;
    };
    const Case cases[] = {
        {{false, false, false, false}, {1, 1, 0, 0}},
        {{true, false, false, false}, {1, 1, 1, 0}},
        {{false, false, true, false, false, false}, {1, 1, 0, 1, 1, 0}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(::testing::PrintToString(k.clicks));
        close_clients();
        std::vector<SimClient*> front_to_back(k.unread.size());
        for (std::size_t i = k.unread.size(); i-- > 0;) {
            SimClient& client = open_client();
            client.add_chat(person("顾客" + std::to_string(i), k.unread[i] ? std::vector<std::string>{"随便"}
                                                                           : std::vector<std::string>{}));
            front_to_back[i] = &client;
        }
        fast_pass();
        for (std::size_t i = 0; i < front_to_back.size(); ++i)
            EXPECT_EQ(front_to_back[i]->chat_list_button_clicks(), k.clicks[i]) << "window " << i + 1;
    }
}

// The pass's lookups are one search of the window; a window left on the contacts page shows no
// chat list until its chat button is clicked, and is searched again then.
TEST_F(FastTaskE2e, AWindowLeftOnTheContactsPageIsAnsweredAfterTheChatButton) {
    SimClient& c = open_client();
    c.add_chat(person("张三", {"你好"}));
    c.show_page(sim::Page::Contacts);
    fast_pass();
    SCOPED_TRACE(log_text());
    EXPECT_EQ(c.chat_list_button_clicks(), 1);
    EXPECT_EQ(sent_texts(*c.chat("张三")), std::vector<std::string>{"您好，请问有什么可以帮您？"});
}

TEST_F(FastTaskE2e, AutoReplyOffDoesNothing) {
    SimClient& a = open_client();
    a.add_chat(person("张三", {"你好"}));
    settings.set_bool("auto_reply", false);
    fast_pass();
    EXPECT_TRUE(a.chat("张三")->sent().empty());
    EXPECT_EQ(a.chat("张三")->unread, 1);
    EXPECT_FALSE(logged(">>>> 📚 自动回复检查中..."));
}

TEST_F(FastTaskE2e, GroupSyncForwardsInBatchesWithRandomPausesAndNeverAnswers) {
    SimClient& a = open_client();
    a.add_chat(person("老板", {"你好，今天的通知"}));
    for (const char* g : {"群A", "群B", "群C", "群D"}) a.add_chat(group(g, {"甲", "乙", "丙"}));
    settings.set_bool("sync_group", true);
    settings.set_text("sync_group_edit", " 老板 ");
    settings.set_text("sync_group_keyword", "不会出现的词");
    settings.set_text("sync_group_list", "群A|群B|群C|群D");
    settings.set_int("sync_pause_count", 3);
    settings.set_int("sync_pause_min", 1);
    settings.set_int("sync_pause_max", 3);
    const long minutes = monitoring::seeded_uniform_int(seed)(1, 3);

    const double before = clock.slept_seconds();
    fast_pass();
    SCOPED_TRACE(log_text());

    for (const char* g : {"群A", "群B", "群C", "群D"})
        EXPECT_EQ(sent_texts(*a.chat(g)), std::vector<std::string>{"你好，今天的通知"}) << g;
    EXPECT_TRUE(a.chat("老板")->sent().empty());
    EXPECT_TRUE(logged_in_order({
        ">>>> 👣 触发群同步： 「你好，今天的通知」",
        "消息匹配到默认菜单项: DEFAULT",
        "📤 正在转发第 1 批，共 3 个",
        "同步群列表: ['群A', '群B', '群C']",
        "👣 转发到群『群A』",
        "👣 转发到群『群C』",
        "👣 已转发到群『['群A', '群B', '群C']』",
        "⏳ 等待 " + std::to_string(minutes) + " 分钟后继续下一批...",
        "消息匹配到默认菜单项: DEFAULT",
        "📤 正在转发第 2 批，共 1 个",
        "同步群列表: ['群D']",
        "👣 已转发到群『['群D']』",
        "已执行快速监控任务，1秒后再次执行。",
    }));
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("⏳", 0) == 0; }), 1);
    EXPECT_FALSE(logged(">>>> 👤 触发模版响应： 「回复|您好，请问有什么可以帮您？」"));
    EXPECT_GE(clock.slept_seconds() - before, minutes * 60.0);
}

TEST_F(FastTaskE2e, AStopDuringThePauseBetweenSyncBatchesEndsThePauseAndTheTask) {
    SimClient& a = open_client();
    a.add_chat(person("老板", {"你好，今天的通知"}));
    a.add_chat(person("张三", {"你好"}));
    for (const char* g : {"群A", "群B"}) a.add_chat(group(g, {"甲", "乙", "丙"}));
    settings.set_bool("sync_group", true);
    settings.set_text("sync_group_edit", "老板");
    settings.set_text("sync_group_list", "群A|群B");
    settings.set_int("sync_pause_count", 1);
    settings.set_int("sync_pause_min", 10);
    settings.set_int("sync_pause_max", 30);
    const long minutes = monitoring::seeded_uniform_int(seed)(10, 30);
    stop_after_line = "⏳ 等待 " + std::to_string(minutes) + " 分钟后继续下一批...";

    const double before = clock.slept_seconds();
    fast_pass();
    SCOPED_TRACE(log_text());

    EXPECT_EQ(sent_texts(*a.chat("群A")), std::vector<std::string>{"你好，今天的通知"});
    EXPECT_TRUE(a.chat("群B")->sent().empty());
    EXPECT_TRUE(a.chat("张三")->sent().empty());
    EXPECT_TRUE(logged_in_order({stop_after_line, "🔚 微信监控已停止!"}));
    // The stop is answered at once, not after the whole pause.
    EXPECT_LT(clock.slept_seconds() - before, minutes * 60.0);
}

TEST_F(FastTaskE2e, AnEmptySyncKeywordForwardsOnlyTheSourcesMessages) {
    // The keyword box is empty by default: it must not turn every private chat into a sync.
    struct Case {
        const char* source;
        std::vector<std::string> forwarded;
    };
    const Case cases[] = {
        {"", {}},
        {"李四", {"发我资料"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.source);
        close_clients();
        log.clear();
        SimClient& a = open_client();
        a.add_chat(person("张三", {"你好"}));
        a.add_chat(person("李四", {"发我资料"}));
        a.add_chat(group("群A", {"甲", "乙", "丙"}));
        settings.set_bool("sync_group", true);
        settings.set_text("sync_group_edit", k.source);
        settings.set_text("sync_group_keyword", "  ");
        settings.set_text("sync_group_list", "群A");

        fast_pass();
        SCOPED_TRACE(log_text());

        EXPECT_EQ(sent_texts(*a.chat("群A")), k.forwarded);
        // 张三 is no source: his message is answered from the template.
        EXPECT_EQ(sent_texts(*a.chat("张三")), std::vector<std::string>{"您好，请问有什么可以帮您？"});
        EXPECT_EQ(a.chat("李四")->sent().empty(), !k.forwarded.empty());
    }
}

TEST_F(FastTaskE2e, AForwardThatPickedNoGroupIsCancelledAndTheNextChatIsAnsweredInItsOwnChat) {
    SimClient& a = open_client();
    a.add_chat(person("老板", {"今天的通知"}));
    a.add_chat(person("张三", {"你好"}));
    a.add_chat(person("李四", {"发我资料"}));
    settings.set_bool("sync_group", true);
    settings.set_text("sync_group_edit", "老板");
    settings.set_text("sync_group_list", "不存在的群");

    fast_pass();
    SCOPED_TRACE(log_text());

    EXPECT_TRUE(logged_in_order({
        "👣 转发到群『不存在的群』",
        "⚠️ 群组『不存在的群』未找到，可能未加载或命名不一致",
        "❌ 转发失败：没有找到任何目标群，已关闭转发窗口",
    }));
    for (const auto& line : log) EXPECT_EQ(line.rfind("👣 已转发到群", 0), std::string::npos) << line;
    EXPECT_FALSE(a.chat_page().forward_dialog_open());
    EXPECT_TRUE(a.chat("老板")->sent().empty());
    EXPECT_EQ(sent_texts(*a.chat("张三")), std::vector<std::string>{"您好，请问有什么可以帮您？"});
    EXPECT_EQ(sent_texts(*a.chat("李四")), std::vector<std::string>{"file:介绍.pdf"});
}

TEST_F(FastTaskE2e, KeywordSyncWaitsForAFileToArriveAndUsesTheFileMenu) {
    SimClient& a = open_client();
    a.watch_transfers();
    SimChat sender = person("客户", {});
    SimMessage file = SimMessage::file("报价单.pdf");
    file.receiving_until = clock.steady_seconds() + 7;
    sender.history.push_back(file);
    sender.unread = 1;
    a.add_chat(sender);
    a.add_chat(group("群A", {"甲", "乙", "丙"}));
    settings.set_bool("sync_group", true);
    settings.set_text("sync_group_keyword", "报价");
    settings.set_text("sync_group_list", "群A|不存在的群");

    fast_pass();
    SCOPED_TRACE(log_text());

    EXPECT_EQ(sent_texts(*a.chat("群A")), std::vector<std::string>{"file:报价单.pdf"});
    EXPECT_TRUE(logged_in_order({
        ">>>> 👣 触发群同步： 「[文件] 报价单.pdf 接收中」",
        "等待文件传输完成: [文件] 报价单.pdf 接收中",
        "消息匹配到菜单项: 文件 mmui::ChatFileItemView",
        "👣 转发到群『不存在的群』",
        "⚠️ 群组『不存在的群』未找到，可能未加载或命名不一致",
        "👣 已转发到群『['群A']』",
    }));
}

TEST_F(FastTaskE2e, AMessageThatNeverShowsEndsTheWindowsTaskAfterThreeScrolls) {
    SimClient& a = open_client();
    std::vector<std::string> texts;
    for (int i = 1; i <= 30; ++i) texts.push_back("消息" + std::to_string(i));
    a.add_chat(person("话痨", texts));
    a.add_chat(person("张三", {"你好"}));

    fast_pass();
    SCOPED_TRACE(log_text());

    EXPECT_TRUE(logged_in_order({
        "发现30条未读消息，来自话痨，时间：12:30",
        "⚠️ 未能看到消息1：消息30，可能需要翻页",
        "⚠️ 未能看到消息1：消息30，可能需要翻页",
        "⚠️ 未能看到消息1：消息30，可能需要翻页",
        "⚠️ 未能看到消息1，尝试3次后仍未找到",
        "已执行快速监控任务，1秒后再次执行。",
    }));
    EXPECT_EQ(std::count(log.begin(), log.end(), "已获取一条消息：消息1"), 1);
    EXPECT_TRUE(a.chat("话痨")->sent().empty());
    // The rest of the window waits for the next pass.
    EXPECT_TRUE(a.chat("张三")->sent().empty());
    EXPECT_EQ(a.chat("张三")->unread, 1);
}

// The opened chat draws its messages late, at its slowest later than the collection's first
// scroll: read before they show, the list would be paged while empty and the scroll counts
// below would not hold.
TEST_F(FastTaskE2e, AMessageShownOnlyByTheThirdScrollIsHandled) {
    for (const auto pace : {sim::ReactionPace::Kind::Quickest, sim::ReactionPace::Kind::Slowest}) {
        SCOPED_TRACE(pace_name(pace));
        close_clients();
        log.clear();
        ScopedReactionPace at(pace);
        SimClient& a = open_client();
        std::vector<std::string> texts;
        for (int i = 1; i <= 17; ++i) texts.push_back("消息" + std::to_string(i));
        SimChat chatty = person("话痨", texts);
        // More unread than the chat holds: the collection pages up to the oldest message.
        chatty.unread = 20;
        a.add_chat(chatty);

        fast_pass();
        SCOPED_TRACE(log_text());

        EXPECT_TRUE(logged_in_order({
            "发现20条未读消息，来自话痨，时间：12:30",
            "已获取一条消息：早上好",
            "⚠️ 未能看到消息1：消息17，可能需要翻页",
            "⚠️ 未能看到消息1：消息17，可能需要翻页",
            "⚠️ 未能看到消息1：消息17，可能需要翻页",
            "✅ 已看到消息1",
            "发现消息1:内容：消息17",
            // Older messages that scrolled out above the list are scrolled back into view.
            "发现消息18:内容：早上好",
            "已执行快速监控任务，1秒后再次执行。",
        }));
        for (const auto& line : log) EXPECT_EQ(line.find("次后仍未找到"), std::string::npos) << line;
    }
}

TEST_F(FastTaskE2e, AWindowWithoutChatListFailsWithItsLineAndTheNextWindowIsServed) {
    SimClient& served_second = open_client();
    served_second.add_chat(person("张三", {"你好"}));
    const long pid = desktop.add_process("Weixin.exe");
    auto bare = desktop.open_window(
        NodeProps{"微信", "mmui::MainWindow", "", ControlType::Window, Rect{0, 0, 692, 758}}, pid);
    child(bare, ControlType::Button, "微信", Rect{12, 70, 48, 106});

    fast_pass();

    const auto error = std::find_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("Error: ", 0) == 0; });
    ASSERT_NE(error, log.end()) << log_text();
    EXPECT_NE(error->find("会话"), std::string::npos) << *error;
    EXPECT_EQ(served_second.chat("张三")->sent().size(), 1u) << log_text();
}

TEST_F(FastTaskE2e, ChatListIsBroughtBackToItsTopBeforeTheScan) {
    SimClient& a = open_client();
    a.add_chat(person("张三", {"你好"}));
    for (int i = 0; i < 20; ++i) a.add_chat(person("客户" + std::to_string(i), {}));
    a.scroll_chat_list(600);

    fast_pass();
    SCOPED_TRACE(log_text());
    EXPECT_TRUE(logged("✅ 会话列表已回到顶部"));
    EXPECT_EQ(sent_texts(*a.chat("张三")), std::vector<std::string>{"您好，请问有什么可以帮您？"});
}

// Where the chat input takes text only by paste, the reply goes through the operator's
// clipboard: their own text is back on it afterwards, and a clipboard they copied to after the
// reply was written, or one another program keeps open, is never pasted from: nothing is sent.
TEST_F(FastTaskE2e, AReplyPastedThroughTheClipboardGivesTheOperatorsTextBackAndNeverSendsTheirs) {
    struct Case {
        const char* what;
        bool operator_copies;  // right after the reply was put on the clipboard
        bool held_open;
        std::vector<std::string> sent;
        std::string clipboard_after;
        const char* line;  // the start of the named failure
    };
    const std::string reply = "您好，请问有什么可以帮您？";
    const Case cases[] = {
        {"a free clipboard", false, false, {reply}, "我复制的地址", nullptr},
        {"the operator copies in between", true, false, {}, "我刚复制的", "Error: 剪贴板在粘贴前被其他程序改写，已跳过粘贴（"},
        {"held open by another program", false, true, {}, "我复制的地址", "Error: 无法写入剪贴板，已跳过粘贴（"},
    };
    const long notepad = desktop.add_process("notepad.exe");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        log.clear();
        close_clients();
        SimClient& c = open_client();
        c.add_chat(person("张三", {"你好"}));
        c.chat_page().chat_input()->set_value_pattern(false);
        desktop.program_copies(notepad, "我复制的地址");
        desktop.program_holds_clipboard(k.held_open);
        desktop.on_clipboard([&](std::uint64_t) {
            if (k.operator_copies && desktop.clipboard_owner() == 0) desktop.program_copies(notepad, "我刚复制的");
        });

        fast_pass();
        SCOPED_TRACE(log_text());
        desktop.program_holds_clipboard(false);
        desktop.on_clipboard(nullptr);

        EXPECT_EQ(sent_texts(*c.chat("张三")), k.sent);
        EXPECT_EQ(c.chat_page().chat_input()->value(), "");
        EXPECT_EQ(desktop.clipboard_text(), std::optional<std::string>(k.clipboard_after));
        if (k.line) {
            EXPECT_EQ(std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(k.line, 0) == 0; }), 1)
                << k.line;
        }
    }
}

// A client that stops answering (busy, hung) ends its window's pass with 微信无响应, not with
// an element said to be missing; once it answers again the next pass replies.
TEST_F(FastTaskE2e, ABusyClientIsReportedAsNotAnsweringAndServedOnceItAnswers) {
    SimClient& c = open_client();
    c.add_chat(person("张三", {"你好"}));
    desktop.set_process_busy(c.pid(), true);

    fast_pass();
    SCOPED_TRACE(log_text());
    const auto starts = [&](const std::string& prefix) {
        return std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };
    EXPECT_EQ(starts("Error: 微信无响应（"), 1);
    for (const auto& l : log) EXPECT_EQ(l.find("element not found"), std::string::npos) << l;
    EXPECT_TRUE(c.chat("张三")->sent().empty());

    desktop.set_process_busy(c.pid(), false);
    log.clear();
    fast_pass();
    EXPECT_EQ(sent_texts(*c.chat("张三")), std::vector<std::string>{"您好，请问有什么可以帮您？"});
    EXPECT_EQ(starts("Error: "), 0);
}

// A client started as administrator would drop every input of the pass while the log said
// it worked: it is refused with a line before anything is sent, and the other client is served.
TEST_F(FastTaskE2e, AnElevatedClientGetsNoInputAndALineWhileTheOtherIsServed) {
    SimClient& plain = open_client();
    plain.add_chat(person("李四", {"你好"}));
    SimClient& elevated = open_client();
    elevated.add_chat(person("张三", {"你好"}));
    desktop.set_process_integrity(elevated.pid(), platform::Integrity::High);

    monitoring::MonitorLoop run(flow_context, monitoring::standard_steps(monitoring::seeded_uniform_int(seed)));
    run.run_pass(monitoring::Pass::Fast, 1);
    SCOPED_TRACE(log_text());
    const std::string line = "❌ 微信进程 " + std::to_string(elevated.pid()) + " 以管理员权限运行";
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(line, 0) == 0; }), 1);
    for (const auto& e : desktop.inputs())
        if (e.kind != platform::memory::InputEvent::Kind::Move) {
            EXPECT_NE(e.window, elevated.window()->native_window_handle()) << "input reached the elevated client";
        }
    EXPECT_TRUE(elevated.chat("张三")->sent().empty());
    EXPECT_EQ(sent_texts(*plain.chat("李四")), std::vector<std::string>{"您好，请问有什么可以帮您？"});
    // Said once a run, however many passes.
    run.run_pass(monitoring::Pass::Fast, 1);
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(line, 0) == 0; }), 1);
}

// The operator locks the PC in the middle of a pass: the step that meets the lock stops with
// a line naming it, no unit begins while it lasts (the run says it waits, in the log and the
// status), and after the unlock the run goes on and answers every chat once.
TEST_F(FastTaskE2e, ALockedSessionPausesTheRunUntilUnlockAndNothingIsSentTwice) {
    SimClient& a = open_client();
    a.add_chat(person("张三", {"你好"}));
    SimClient& b = open_client();
    b.add_chat(person("李四", {"你好"}));
    std::vector<std::string> statuses;
    flow_context.status_sink = [&](const flow::RunStatus& s) { statuses.push_back(s.doing); };
    bool locked = false;
    desktop.on_input([&](const platform::memory::InputEvent& e) {
        if (locked || e.kind != platform::memory::InputEvent::Kind::Click) return;
        locked = true;
        desktop.lock_session_for(600);
    });

    monitoring::MonitorLoop run(flow_context, monitoring::standard_steps(monitoring::seeded_uniform_int(seed)));
    // The failing step ends only itself: the pass's next unit is the one that waits.
    const double paused_from = clock.steady_seconds();
    run.run_pass(monitoring::Pass::Fast, 1);
    run.run_pass(monitoring::Pass::Fast, 1);
    SCOPED_TRACE(log_text());

    ASSERT_TRUE(locked);
    const auto starts = [&](const std::string& prefix) {
        return std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };
    EXPECT_EQ(starts("Error: 会话已锁定，输入未送达"), 1);
    EXPECT_TRUE(logged_in_order({"⏸️ 会话已锁定，等待解锁", "▶️ 会话已解锁，继续运行"}));
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "会话已锁定，等待解锁"), statuses.end());
    EXPECT_GE(clock.steady_seconds() - paused_from, 590.0) << "the run waited for the unlock";
    EXPECT_EQ(sent_texts(*a.chat("张三")), std::vector<std::string>{"您好，请问有什么可以帮您？"});
    EXPECT_EQ(sent_texts(*b.chat("李四")), std::vector<std::string>{"您好，请问有什么可以帮您？"});
}

// A client slowed down so far that it draws an opened chat later than the reply's wait: what
// the list holds then is not the newest message, and answering it would answer an older one
// again. The chat is skipped with a line, and nothing is sent into it.
TEST_F(FastTaskE2e, AChatNotDrawnWithinTheWaitIsSkippedAndNeverAnsweredFromOlderMessages) {
    ScopedReactionPace at(sim::ReactionPace::Kind::Slowest);
    SimClient& a = open_client();
    a.set_reaction_scale(6.0);
    std::vector<std::string> older(30, "你好");
    a.add_chat(person("王五", {"随便聊聊"}, older));

    fast_pass();
    SCOPED_TRACE(log_text());

    EXPECT_TRUE(a.chat("王五")->sent().empty());
    EXPECT_TRUE(logged("⚠️ 『王五』的聊天打开后未显示消息，本轮跳过该聊天"));
    for (const auto& line : log) EXPECT_EQ(line.rfind("已获取一条消息：", 0), std::string::npos) << line;
}

// A stop while the run waits for the unlock ends it there with the stop line; nothing is sent.
TEST_F(FastTaskE2e, AStopWhileTheSessionIsLockedEndsTheWait) {
    SimClient& c = open_client();
    c.add_chat(person("张三", {"你好"}));
    desktop.lock_session_for(3600);
    flow_context.status_sink = [&](const flow::RunStatus& s) {
        if (s.doing == flow::kSessionLockedLine) stop = true;  // the operator presses 停止
    };
    fast_pass();
    SCOPED_TRACE(log_text());
    EXPECT_TRUE(logged_in_order({"⏸️ 会话已锁定，等待解锁", flow::kStoppedLine}));
    EXPECT_FALSE(logged(flow::kSessionUnlockedLine));
    EXPECT_TRUE(c.chat("张三")->sent().empty());
    EXPECT_LT(clock.steady_seconds(), 60.0) << "the stop did not wait for the unlock";
}

}  // namespace
}  // namespace korvane::testing
