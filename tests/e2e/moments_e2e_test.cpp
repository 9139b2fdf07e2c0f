// The Moments steps of the slow task over simulated clients: auto-like pages and targets,
// timed posting from the Moments database, and publishing with each visibility choice.

#include "locked_workbook.h"
#include "moments_scenario.h"
#include "utils/core/utf8.h"
#include "utils/moments/publish.h"

namespace korvane::testing {
namespace {

class AutoLikeE2e : public MomentsScenarioTest {
protected:
    void SetUp() override {
        MomentsScenarioTest::SetUp();
        settings.set_bool("auto_like", true);
    }
    SimClient& client_with(const std::vector<MomentsPost>& posts) {
        SimClient& c = open_client();
        for (const auto& p : posts) c.add_post(p);
        return c;
    }
    static MomentsPost tall(const std::string& author, const std::string& text, long height) {
        MomentsPost p = post(author, text);
        p.height = height;
        return p;
    }
    static std::string found(const MomentsPost& p) {
        return "👍发现朋友圈:" + utf8::substr(sim::MomentsWindow::cell_name(p), 0, 15);
    }
    // The log up to the first page turn.
    std::vector<std::string> first_page() const {
        const auto end = std::find(log.begin(), log.end(), "已到本页最后一条朋友圈，准备翻页...");
        return {log.begin(), end};
    }
};

TEST_F(AutoLikeE2e, OnePageSettingLikesTwoPagesWithOnePageDownAfterEach) {
    std::vector<MomentsPost> posts;
    for (int i = 0; i < 10; ++i) posts.push_back(post("好友" + std::to_string(i), "动态" + std::to_string(i)));
    SimClient& c = client_with(posts);

    slow_pass();
    SCOPED_TRACE(log_text());

    // Page 1: the cover, 好友0 to 好友3 (好友3 scrolled into the band), 好友4 laid out below
    // as its last child. Page 2 starts with 好友3 again, already liked, and ends with 好友7;
    // 好友8 is its last child.
    std::vector<std::string> expected;
    for (int i = 0; i <= 7; ++i) expected.push_back("好友" + std::to_string(i) + ": 动态" + std::to_string(i));
    EXPECT_EQ(c.account().record.likes, expected);
    EXPECT_EQ(key_presses(platform::Key::PageDown), 2);
    EXPECT_EQ(count("已到本页最后一条朋友圈，准备翻页..."), 2u);
    EXPECT_EQ(count("已点赞，跳过"), 1u);
    EXPECT_TRUE(logged_in_order({">> 👍自动点赞检查中...", found(posts[0]), "👍发现点赞目标", "点赞区可见，已打开点赞菜单",
                                 "点赞成功！", "已到本页最后一条朋友圈，准备翻页...", found(posts[3]), "已点赞，跳过",
                                 "已到本页最后一条朋友圈，准备翻页...", "本次自动点赞任务完成..."}));
    EXPECT_EQ(c.moments_window().refreshes(), 1);
    EXPECT_FALSE(c.moments_window().is_open());
}

// At the client's slowest the pass waits for the Moments window before placing it and for
// the refreshed timeline before closing the window (closed earlier, the refresh is lost).
TEST_F(AutoLikeE2e, TheSlowestClientsWindowAndRefreshAreWaitedFor) {
    ScopedReactionPace slowest(sim::ReactionPace::Kind::Slowest);
    std::vector<MomentsPost> posts;
    for (int i = 0; i < 6; ++i) posts.push_back(post("好友" + std::to_string(i), "动态" + std::to_string(i)));
    SimClient& c = client_with(posts);
    const platform::Rect placed{721, 0, 721 + 550, 750};
    std::optional<platform::Rect> window_at_first_like;
    bool reading = false;
    desktop.on_read([&](const auto& node) {
        if (reading || window_at_first_like) return;
        reading = true;
        if (node.name() == "赞") window_at_first_like = c.moments_window().window()->bounding_rectangle();
        reading = false;
    });
    slow_pass();
    desktop.on_read(nullptr);
    SCOPED_TRACE(log_text());
    EXPECT_FALSE(c.account().record.likes.empty());
    EXPECT_EQ(window_at_first_like, placed);
    EXPECT_EQ(c.moments_window().refreshes(), 1);
    EXPECT_FALSE(c.moments_window().is_open());
    EXPECT_TRUE(logged("本次自动点赞任务完成..."));
}

TEST_F(AutoLikeE2e, PageOfSixChildrenExaminesPositionsZeroToFourAndSkipsOtherCells) {
    // Children: cover (TimelineCell), 甲, its comments, an advertisement, 乙, and 丙 laid out below.
    MomentsPost first = post("甲", "第一条");
    first.comments = {"乙: 赞"};
    MomentsPost ad = post("广告", "新品上市");
    ad.ad = true;
    const MomentsPost second = tall("乙", "第二条", 160);
    const MomentsPost third = post("丙", "第三条");
    SimClient& c = client_with({first, ad, second, third});

    slow_pass();
    SCOPED_TRACE(log_text());

    std::vector<std::string> examined;
    for (const auto& l : first_page())
        if (l.rfind("👍发现朋友圈:", 0) == 0) examined.push_back(l);
    EXPECT_EQ(examined, (std::vector<std::string>{found(first), found(second)}));
    const auto page = first_page();
    EXPECT_EQ(std::count(page.begin(), page.end(), "点赞成功！"), 2);
    EXPECT_LT(first_page().size(), log.size());  // the page turn followed
    const auto& likes = c.account().record.likes;
    EXPECT_EQ(std::count(likes.begin(), likes.end(), "广告: 新品上市"), 0);
    EXPECT_EQ(likes.front(), "甲: 第一条");
}

TEST_F(AutoLikeE2e, LikeTargetsFollowThePersonTextAndTheLikedState) {
    struct Case {
        const char* name;
        std::string person;
        std::vector<MomentsPost> posts;
        std::vector<std::string> likes;
        std::vector<std::string> lines;
    };
    MomentsPost liked = post("甲", "旧动态");
    liked.liked = true;
    const Case cases[] = {
        {"whole text is one target", "张三|李四",
         {post("张三", "你好"), post("李四", "早安"), post("王五", "和张三|李四一起爬山"), post("尾", "末条")},
         {"王五: 和张三|李四一起爬山"},
         {"👍不符合点赞要求", "👍不符合点赞要求", "👍发现点赞目标", "点赞成功！"}},
        {"liked post has no 赞", "", {liked, post("乙", "新动态"), post("尾", "末条")}, {"乙: 新动态"},
         {"点赞区可见，已打开点赞菜单", "已点赞，跳过", "点赞成功！"}},
        {"person is trimmed", " 乙 ", {post("甲", "一"), post("乙", "二"), post("尾", "末条")}, {"乙: 二"},
         {"👍不符合点赞要求", "👍发现点赞目标", "点赞成功！"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        log.clear();
        settings.set_text("auto_like_person", k.person);
        SimClient& c = client_with(k.posts);
        slow_pass();
        SCOPED_TRACE(log_text());
        EXPECT_EQ(c.account().record.likes, k.likes);
        EXPECT_TRUE(logged_in_order(k.lines));
        c.main_window()->remove();  // the next case has a client of its own
    }
}

TEST_F(AutoLikeE2e, LikePointBelowTheBandIsScrolledIntoViewOrSkippedAfterTenAttempts) {
    // 乙's like point lies 10 px below the list's bottom; 丙 is laid out below it.
    const MomentsPost first = tall("甲", "短", 100);
    const MomentsPost second = tall("乙", "长文", 420);
    const MomentsPost third = post("丙", "后面");
    for (const bool frozen : {false, true}) {
        SCOPED_TRACE(frozen ? "list ignores the wheel" : "list scrolls");
        log.clear();
        SimClient& c = client_with({first, second, third});
        c.moments_window().list().freeze(frozen);
        settings.set_int("auto_like_pages", 1);
        slow_pass();
        SCOPED_TRACE(log_text());

        const auto& likes = c.account().record.likes;
        EXPECT_EQ(likes.front(), "甲: 短");
        EXPECT_EQ(std::count(likes.begin(), likes.end(), "乙: 长文"), frozen ? 0 : 1);
        if (frozen) {
            const auto failed = std::find(log.begin(), log.end(), "❌ 多次滚动后仍未找到点赞按钮，跳过此项");
            ASSERT_NE(failed, log.end());
            EXPECT_EQ(std::count(log.begin(), failed, "点赞区超出下界，向上滚动"), 10);
        } else {
            EXPECT_TRUE(logged_in_order({found(second), "👍发现点赞目标", "点赞区超出下界，向上滚动",
                                         "点赞区可见，已打开点赞菜单", "点赞成功！"}));
            EXPECT_EQ(count("❌ 多次滚动后仍未找到点赞按钮，跳过此项"), 0u);
        }
        c.main_window()->remove();
    }
}

TEST_F(AutoLikeE2e, ListWithFewerThanTwoChildrenEndsThePages) {
    SimClient& c = client_with({});  // the cover alone
    slow_pass();
    SCOPED_TRACE(log_text());
    EXPECT_TRUE(logged_in_order({">> 👍自动点赞检查中...", "朋友圈列表不足两条，结束翻页", "本次自动点赞任务完成..."}));
    EXPECT_FALSE(c.moments_window().is_open());
    EXPECT_TRUE(logged(">> 未勾选定时发朋友圈，跳过检查..."));
}

TEST_F(AutoLikeE2e, MomentsWindowLeftOpenIsClosedSoTheTimelineStartsAtItsTop) {
    std::vector<MomentsPost> posts;
    for (int i = 0; i < 8; ++i) posts.push_back(post("好友" + std::to_string(i), "动态" + std::to_string(i)));
    SimClient& c = client_with(posts);
    c.moments_window().open();
    c.moments_window().list().scroll_by(600);
    clock.sleep(sim::kLongestReaction);  // left open by an earlier run

    slow_pass();
    SCOPED_TRACE(log_text());
    const auto seen = lines_starting("👍发现朋友圈:");
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), found(posts[0]));
}

TEST_F(AutoLikeE2e, StopDuringThePagesEndsTheSlowTask) {
    SimClient& c = client_with({post("甲", "一"), post("乙", "二"), post("丙", "三")});
    settings.set_bool("timed_post", true);
    // The stop comes while the like menu is read.
    bool reading = false;
    desktop.on_read([&](const auto& node) {
        if (reading) return;
        reading = true;
        if (node.name() == "赞") stop = true;
        reading = false;
    });
    slow_pass();
    desktop.on_read(nullptr);
    SCOPED_TRACE(log_text());
    EXPECT_TRUE(logged(flow::kStoppedLine));
    EXPECT_FALSE(logged(">> 👫定时发朋友圈检查中..."));
    EXPECT_LE(c.account().record.likes.size(), 1u);
}

class TimedPostE2e : public MomentsScenarioTest {
protected:
    void SetUp() override {
        MomentsScenarioTest::SetUp();
        settings.set_bool("timed_post", true);
        settings.set_bool("follow_friend", false);
    }
};

TEST_F(TimedPostE2e, MatchingTimePublishesTheNextUnpostedRowWithItsPicturesAndStampsIt) {
    const std::string a = picture("a.png"), b = picture("b.png"), c = picture("c.png");
    write_database({row("早先发过的", a, "2024-03-01 08:00"), row("第一条未发", a), row("最新的一条", b + "," + c),
                    row("没有图片", "")});
    settings.set_text("post_time", "08:00|12:30");
    at(12, 30);
    SimClient& client = open_client();
    record_into_journal();

    slow_pass();
    SCOPED_TRACE(log_text());

    const auto published_rows = journal_rows(journal::kind::kPublish);
    ASSERT_EQ(published_rows.size(), 1u);
    EXPECT_EQ(published_rows[0].preview, "最新的一条");
    ASSERT_EQ(client.account().record.published.size(), 1u);
    const auto& published = client.account().record.published[0];
    EXPECT_EQ(without_zero_width(published.text), "最新的一条");
    EXPECT_EQ(published.pictures, (std::vector<std::string>{b, c}));
    EXPECT_EQ(published.visibility, "公开");
    EXPECT_TRUE(logged_in_order({">> 👫定时发朋友圈检查中...", "定时发朋友圈未到时间点:08:00", "定时发朋友圈已勾选，时间点:12:30",
                                 "本次定时发朋友圈任务完成...", ">>未勾选朋友圈跟圈，跳过检查..."}));
    EXPECT_FALSE(client.moments_window().is_open());

    const Rows rows = database_rows();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[1][5], "2024-03-01 08:00");
    EXPECT_EQ(rows[2][5], "未跟圈");
    EXPECT_EQ(rows[3][5], "2024-03-05 12:30");
    EXPECT_EQ(rows[3][2], "最新的一条");
    EXPECT_EQ(rows[4][5], "未跟圈");

    // The next matching pass publishes the row that is now the last unposted one.
    slow_pass();
    ASSERT_EQ(client.account().record.published.size(), 2u);
    EXPECT_EQ(without_zero_width(client.account().record.published[1].text), "第一条未发");
}

TEST_F(TimedPostE2e, AStampTheLockedWorkbookRefusedKeepsThePostFromGoingOutAgain) {
    const std::string a = picture("a.png"), b = picture("b.png");
    write_database({row("第一条未发", a), row("读书会的第一次聚会", b)});
    settings.set_text("post_time", "12:30");
    at(12, 30);
    SimClient& first = open_client();
    SimClient& second = open_client();
    LockedWorkbook workbook;

    slow_pass();
    SCOPED_TRACE(log_text());

    std::vector<std::string> published;
    for (SimClient* c : {&first, &second})
        for (const auto& p : c->account().record.published) published.push_back(without_zero_width(p.text));
    std::sort(published.begin(), published.end());
    EXPECT_EQ(published, (std::vector<std::string>{"第一条未发", "读书会的第一次聚会"}));
    EXPECT_EQ(lines_starting("⚠️ 朋友圈已发表，但跟圈状态未能写入 " + database).size(), 2u);

    // Once the file can be written, the next read stores both stamps.
    workbook.locked = false;
    const Rows rows = database_rows();
    EXPECT_EQ(rows[1][5], "2024-03-05 12:30");
    EXPECT_EQ(rows[2][5], "2024-03-05 12:30");
    EXPECT_EQ(moments::MomentsDatabase::pending_stamps(), 0u);
    EXPECT_EQ(formats::read_xlsx(database).active_sheet().text(1, 5), "2024-03-05 12:30");
}

// A row typed in by hand, without its key: it goes out once, not at every time point.
TEST_F(TimedPostE2e, AHandMadeRowGetsItsKeySoItIsPublishedOnce) {
    std::vector<std::string> hand_made = row("手写的一条", picture("h.png"));
    hand_made[6] = "";
    write_database({hand_made});
    settings.set_text("post_time", "12:30");
    at(12, 30);
    SimClient& client = open_client();

    slow_pass();
    slow_pass();
    SCOPED_TRACE(log_text());

    EXPECT_EQ(client.account().record.published.size(), 1u);
    EXPECT_EQ(count("🔑 已为朋友圈数据库中 1 行内容补上键: " + database), 1u);
    const Rows rows = database_rows();
    EXPECT_EQ(rows[1][6], moments::post_key("手写的一条"));
    EXPECT_EQ(rows[1][5], "2024-03-05 12:30");
}

TEST_F(TimedPostE2e, TimePointsThatDoNotMatchOnlyLog) {
    struct Case {
        std::string post_time;
        int hour, minute;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"8:00", 8, 0, {"定时发朋友圈未到时间点:8:00"}},
        {" 08:00 | 12:30 ", 12, 31, {"定时发朋友圈未到时间点:08:00", "定时发朋友圈未到时间点:12:30"}},
        {"  ", 12, 30, {"定时发朋友圈未设置时间，请重新配置..."}},
    };
    write_database({row("待发", picture("a.png"))});
    SimClient& client = open_client();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.post_time);
        log.clear();
        settings.set_text("post_time", k.post_time);
        at(k.hour, k.minute);
        slow_pass();
        SCOPED_TRACE(log_text());
        EXPECT_TRUE(logged_in_order(k.lines));
        EXPECT_TRUE(logged(">>未勾选朋友圈跟圈，跳过检查..."));
        EXPECT_TRUE(client.account().record.published.empty());
    }
    EXPECT_EQ(database_rows()[1][5], "未跟圈");
}

TEST_F(TimedPostE2e, NothingToPublishEndsTheSlowTask) {
    write_database({row("发过了", picture("a.png"), "2024-03-01 08:00"), row("没有图片", "")});
    settings.set_text("post_time", "12:30");
    at(12, 30);
    SimClient& client = open_client();
    slow_pass();
    SCOPED_TRACE(log_text());
    EXPECT_TRUE(logged_in_order({">> 👫定时发朋友圈检查中...", "❌ 未找到有效内容或图片路径", "已执行慢速监控任务，1秒后再次执行。"}));
    EXPECT_FALSE(logged(">>未勾选朋友圈跟圈，跳过检查..."));
    EXPECT_TRUE(client.account().record.published.empty());
}

// "❌" lines that say there is nothing to do are the state of most passes: each is written
// once in a run, though every pass checks again; the next run says it again.
TEST_F(TimedPostE2e, NothingToDoIsSaidOnceARun) {
    write_database({row("发过了", picture("a.png"), "2024-03-01 08:00")});
    settings.set_text("post_time", "12:30");
    settings.set_bool("auto_reply", true);
    at(12, 30);
    open_client();  // no folded sticky chats
    const auto count = [this](const std::string& line) { return std::count(log.begin(), log.end(), line); };
    const auto passes = [this] {
        for (int i = 0; i < 2; ++i) {
            fast_pass();
            slow_pass();
        }
    };
    passes();
    SCOPED_TRACE(log_text());
    EXPECT_EQ(count(">> 👫定时发朋友圈检查中..."), 2);
    EXPECT_EQ(count(">>>> 📚 自动回复检查中..."), 2);
    EXPECT_EQ(count("❌ 未找到有效内容或图片路径"), 1);
    EXPECT_EQ(count("❌ 未找到底部的折叠置顶聊天按钮"), 1);

    flow::FlowContext next_run(desktop, settings, stop, flow_context.log_sink);
    monitoring::MonitorLoop loop(next_run, monitoring::standard_steps(monitoring::seeded_uniform_int(seed)));
    loop.run_pass(monitoring::Pass::Fast, 1);
    loop.run_pass(monitoring::Pass::Slow, 1);
    loop.run_pass(monitoring::Pass::Slow, 1);
    EXPECT_EQ(count("❌ 未找到有效内容或图片路径"), 2);
    EXPECT_EQ(count("❌ 未找到底部的折叠置顶聊天按钮"), 2);
}

TEST_F(TimedPostE2e, MissingDatabaseStopsTheStepWithTheError) {
    settings.set_text("circle_database", (dir / "没有这个文件.xlsx").string());
    settings.set_text("post_time", "12:30");
    SimClient& client = open_client();
    slow_pass();
    SCOPED_TRACE(log_text());
    ASSERT_EQ(lines_starting("Error: ").size(), 1u);
    EXPECT_NE(lines_starting("Error: ")[0].find("没有这个文件.xlsx"), std::string::npos);
    EXPECT_TRUE(logged_in_order({lines_starting("Error: ")[0], "已执行慢速监控任务，1秒后再次执行。"}));
    EXPECT_TRUE(client.account().record.published.empty());
}

class PublishE2e : public MomentsScenarioTest {
protected:
    // Publishes one post through the first main window, as every caller does.
    sim::Record::Published publish(SimClient& client, const std::string& text, const std::string& pictures) {
        write_database({row(text, pictures)});
        at(9, 0);
        moments::CirclePublisher publisher(flow_context, [](int low, int) { return low; });
        EXPECT_TRUE(publisher.publish_circle(text, pictures, moments::post_key(text)));
        EXPECT_EQ(database_rows()[1][5], "2024-03-05 09:00");
        EXPECT_TRUE(client.moments_window().is_open());  // left for the caller to close
        const auto& published = client.account().record.published;
        return published.empty() ? sim::Record::Published{} : published.back();
    }
};

TEST_F(PublishE2e, PicturesInTheirOrderAndTextPastedWithZeroWidthSpaces) {
    SimClient& client = open_client();
    const std::string a = picture("一.png"), b = picture("二.png"), c = picture("三.png");
    const auto published = publish(client, "今天天气真好", a + "," + b + "," + c);
    EXPECT_EQ(published.pictures, (std::vector<std::string>{a, b, c}));
    // Draws of 2 put a mark after every second character.
    EXPECT_EQ(published.text, "今天\u200b天气\u200b真好");
    EXPECT_EQ(desktop.clipboard_text(), published.text);
    EXPECT_TRUE(console.contains("✅ 已添加图片..."));
    EXPECT_TRUE(console.contains("✅ 发表朋友圈完成"));
}

// The stamp waits for the client to show the post has gone, at its slowest too; a post still
// not gone when the upload's time is up is stamped all the same with a warning, so it never
// goes out twice.
TEST_F(PublishE2e, APostIsStampedOnceTheClientShowsItGoneOrItsTimeIsUp) {
    const struct {
        const char* what;
        sim::ReactionPace::Kind pace;
        std::optional<double> upload;
        bool warned;
    } cases[] = {
        {"slowest client", sim::ReactionPace::Kind::Slowest, std::nullopt, false},
        {"an upload of 8 s", sim::ReactionPace::Kind::Quickest, 8.0, false},
        {"an upload that never ends", sim::ReactionPace::Kind::Quickest, 1e6, true},
    };
    const std::string warning = "⚠️ 点击发表后 10 秒内朋友圈仍未显示发出，按已发表记录";
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        close_clients();
        log.clear();
        ScopedReactionPace at(k.pace);
        SimClient& client = open_client();
        client.account().upload_seconds = k.upload;
        const double start = clock.steady_seconds();
        publish(client, "周末愉快", picture("a.png"));
        EXPECT_EQ(logged(warning), k.warned) << log_text();
        // Stamped after the upload ended (or its time was up), never before.
        EXPECT_GE(clock.steady_seconds() - start, std::min(k.upload.value_or(3.0), 10.0));
        // Closing the window now keeps the post: it had gone before the stamp.
        client.moments_window().close();
        EXPECT_EQ(client.account().record.published.size(), k.warned ? 0u : 1u);
    }
}

TEST_F(PublishE2e, EachVisibilityChoice) {
    struct Case {
        const char* name;
        bool allow, deny;
        std::string tags;
        std::string visibility;
        std::vector<std::string> names;
        std::string console_line;
    };
    const Case cases[] = {
        {"no box ticked", false, false, "朋友", "公开", {}, ""},
        {"allow without tags", true, false, "", "公开", {}, ""},
        {"allow one tag", true, false, "朋友", "谁可以看", {"朋友"}, "✅ 朋友圈公开范围已设置成标签: '朋友'"},
        {"deny one tag", false, true, "家人", "不给谁看", {"家人"}, "✅ 朋友圈公开范围已设置成标签: '家人'"},
        {"both ticked: allow wins", true, true, "朋友", "谁可以看", {"朋友"}, ""},
        {"first tag unknown", true, false, "同事|朋友", "谁可以看", {"朋友"}, "❌ 未找到标签搜搜结果: '同事'"},
        {"first found tag only", true, false, "家人|朋友", "谁可以看", {"家人"}, ""},
        {"no tag found", false, true, "客户", "公开", {}, "❌ 未设置任何公开范围"},
    };
    // At the slowest pace each step waits for the client: the window shows before it is
    // placed, the tag's row before it is looked for, the tag list and the dialog close before
    // the next click (they take no click while they show).
    for (const auto pace : {sim::ReactionPace::Kind::Quickest, sim::ReactionPace::Kind::Slowest})
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.name) + " at " + pace_name(pace));
            console.clear();
            close_clients();
            ScopedReactionPace at_pace(pace);
            settings.set_bool("allow_to_see", k.allow);
            settings.set_bool("not_allow_to_see", k.deny);
            settings.set_text("tag_privilege", k.tags);
            SimClient& client = open_client();
            client.account().tags = {"朋友", "家人", "同学"};
            const auto published = publish(client, std::string("动态 ") + k.name, picture("a.png"));
            EXPECT_EQ(published.visibility, k.visibility);
            EXPECT_EQ(published.visibility_names, k.names);
            if (!k.console_line.empty()) {
                EXPECT_TRUE(console.contains(k.console_line));
            }
            EXPECT_FALSE(console.contains("⚠️ 没有找到标题为 朋友圈 的窗口")) << console_text();
            EXPECT_FALSE(client.moments_window().composer().visibility_dialog_open());
            client.moments_window().close();
        }
}

// A failed publication leaves the client as it found it: a file dialog left open would make
// the next Moments step fail until a restart.
TEST_F(PublishE2e, PicturesThatCannotBeAddedFailClearlyAndCloseWhatWasOpened) {
    struct Case {
        const char* what;
        std::string pictures;
        std::string error;
    };
    const Case cases[] = {
        {"a missing picture", (dir / "dl" / "gone.png").string(), "图片未能添加（文件对话框找不到：\"gone.png\"），未发表"},
        {"no picture at all", " , ", "这条朋友圈没有图片，未发表（纯文字朋友圈不能自动发表）"},
    };
    picture("other.png");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        console.clear();
        SimClient& client = open_client();
        const std::string text = std::string("动态 ") + k.what;
        write_database({row(text, k.pictures)});
        moments::CirclePublisher publisher(flow_context);
        try {
            publisher.publish_circle(text, k.pictures, moments::post_key(text));
            ADD_FAILURE() << "published";
        } catch (const moments::PublishFailed& e) {
            EXPECT_EQ(e.what(), k.error);
        }
        EXPECT_TRUE(client.account().record.published.empty());
        EXPECT_FALSE(client.moments_window().composer().file_dialog_open());
        EXPECT_FALSE(client.moments_window().is_open());
        EXPECT_FALSE(console.contains("✅ 已添加图片..."));
        EXPECT_EQ(database_rows()[1][5], "未跟圈");
        client.main_window()->remove();
    }
}

// The operator clicks into a window of another program once the pictures are in: the post's
// text is never pasted there, and the step stops with the line that says why.
TEST_F(PublishE2e, TheOperatorTakingTheForegroundStopsThePasteWithALine) {
    SimClient& client = open_client();
    const long notepad = desktop.add_process("notepad.exe");
    const auto mine = desktop.open_window({"记事本", "Notepad", "", ControlType::Window, {1300, 600, 1900, 1000}}, notepad);
    const auto my_edit = mine->add_child({"", "Edit", "", ControlType::Edit, {1310, 640, 1890, 990}});
    my_edit->set_focus();
    bool stepped_in = false;
    std::size_t from = 0;
    desktop.on_input([&](const platform::memory::InputEvent& e) {
        if (stepped_in || e.kind != platform::memory::InputEvent::Kind::Key || e.key != platform::Key::Enter) return;
        stepped_in = true;
        desktop.operator_works_in(mine->native_window_handle());
        from = desktop.input_count();
    });
    const std::string text = "今天天气真好";
    write_database({row(text, picture("a.png"))});
    moments::CirclePublisher publisher(flow_context);
    try {
        publisher.publish_circle(text, picture("a.png"), moments::post_key(text));
        ADD_FAILURE() << "published";
    } catch (const platform::NotInForeground& e) {
        EXPECT_NE(std::string(e.what()).find("微信窗口不在前台，已跳过输入"), std::string::npos) << e.what();
    }
    ASSERT_TRUE(stepped_in);
    for (const auto& e : desktop.inputs_since(from)) EXPECT_NE(e.window, mine->native_window_handle()) << e.text;
    EXPECT_EQ(my_edit->value(), "");
    EXPECT_TRUE(client.account().record.published.empty());
    EXPECT_NE(database_rows()[1][5], "2024-03-05 09:00");
    EXPECT_EQ(desktop.foreground_window(), mine->native_window_handle());
}

// The post's text goes through the operator's clipboard: their own text is back on it after
// the post, and a clipboard they copied to after ours was written, or one another program
// keeps open, is never pasted from: nothing is published and the row stays unstamped.
TEST_F(PublishE2e, ThePasteGivesTheOperatorsClipboardBackAndNeverPastesAnotherProgramsText) {
    struct Case {
        const char* what;
        bool operator_copies;  // right after the post's text was put on the clipboard
        bool held_open;
        bool published;
        std::string clipboard_after;
        const char* line;  // the start of the failure
    };
    const Case cases[] = {
        {"a free clipboard", false, false, true, "操作员的草稿", nullptr},
        {"the operator copies in between", true, false, false, "操作员刚复制的", "剪贴板在粘贴前被其他程序改写，已跳过粘贴（"},
        {"held open by another program", false, true, false, "操作员的草稿", "无法写入剪贴板，已跳过粘贴（"},
    };
    const long notepad = desktop.add_process("notepad.exe");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SimClient& client = open_client();
        desktop.program_copies(notepad, "操作员的草稿");
        desktop.program_holds_clipboard(k.held_open);
        desktop.on_clipboard([&](std::uint64_t) {
            if (k.operator_copies && desktop.clipboard_owner() == 0) desktop.program_copies(notepad, "操作员刚复制的");
        });
        const std::string text = std::string("动态 ") + k.what;
        write_database({row(text, picture("a.png"))});
        at(9, 0);
        moments::CirclePublisher publisher(flow_context, [](int low, int) { return low; });
        try {
            EXPECT_TRUE(publisher.publish_circle(text, picture("a.png"), moments::post_key(text)));
            EXPECT_EQ(k.line, nullptr);
        } catch (const platform::PasteRefused& e) {
            ASSERT_NE(k.line, nullptr) << e.what();
            EXPECT_EQ(std::string(e.what()).rfind(k.line, 0), 0u) << e.what();
            if (k.operator_copies) {
                EXPECT_NE(std::string(e.what()).find("现属 notepad.exe"), std::string::npos) << e.what();
            }
        }
        desktop.program_holds_clipboard(false);
        desktop.on_clipboard(nullptr);
        EXPECT_EQ(client.account().record.published.size(), k.published ? 1u : 0u);
        EXPECT_EQ(database_rows()[1][5] == "2024-03-05 09:00", k.published);
        EXPECT_EQ(desktop.clipboard_text(), std::optional<std::string>(k.clipboard_after));
        client.moments_window().close();
        client.main_window()->remove();
    }
}

}  // namespace
}  // namespace korvane::testing
