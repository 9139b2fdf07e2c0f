// Moments collection over simulated clients: a friend's album walked page by page, the post
// selected on the open timeline, pictures saved through the client's viewer and save dialog,
// follow-posting in the monitoring loop's slow pass, and the operations run's Moments step.

#include <fstream>

#include "moments_scenario.h"
#include "sim/moments/album_window.h"
#include "sim/moments/picture_viewer.h"
#include "utils/moments/album_collect.h"
#include "utils/moments/selected_collect.h"
#include "utils/operations/operations_run.h"
#include "utils/operations/operations_runner.h"

namespace korvane::testing {
namespace {

namespace fs = std::filesystem;
using sim::scenario::album;

class CollectE2e : public MomentsScenarioTest {
protected:
    fs::path saves;
    std::vector<std::string> boxes;  // "title|text" of every warning box

    void SetUp() override {
        MomentsScenarioTest::SetUp();
        saves = dir / "采集图片";
        settings.set_text("image_save", saves.string());
        settings.set_text("text_replace_edit", "");
        settings.set_bool("collect_selected_and_forward", false);
        flow_context.warning_box = [this](const std::string& title, const std::string& text) {
            boxes.push_back(title + "|" + text);
        };
        at(10, 0);
    }

    // A client with a chat for each friend and the albums given.
    SimClient& client_with(const std::vector<sim::FriendAlbum>& albums) {
        SimClient& c = open_client();
        for (const auto& a : albums) {
            c.add_chat(person(a.owner));
            c.add_album(a);
        }
        return c;
    }
    static MomentsPost album_post(const std::string& text, std::vector<std::string> pictures,
                                  const std::string& time = "2023年12月5日 08:30") {
        return post("", text, std::move(pictures), time);
    }
    std::optional<moments::CollectedPost> collect(const std::string& target, int pages) {
        return moments::collect_friend_circle(flow_context, target, pages);
    }
    std::string saved(const std::string& name) const { return (saves / name).string(); }
    static bool is_png(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        char head[4] = {};
        in.read(head, 4);
        return in.gcount() == 4 && std::string(head, 4) == "\x89PNG";
    }
    std::size_t console_count(const std::string& line) const {
        const auto all = console.lines();
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), line));
    }
};

TEST_F(CollectE2e, ThreePagesWriteOnePostEachWithTimesAuthorsKeysAndSavedPictures) {
    // 14 posts of 120 px under a 200 px header; a page turn moves the list by 600 px. Page 2
    // starts with post 3 cut off at the list's top (brought back by the wheel), page 3 with post 7.
    std::vector<MomentsPost> posts;
    for (int i = 0; i < 14; ++i) {
        const std::string n = std::to_string(i);
        posts.push_back(album_post("第" + n + "条动态", {"p" + n + "a.png", "p" + n + "b.png"},
                                   i == 7 ? "08:30" : "2023年12月" + std::to_string(i + 1) + "日 08:30"));
    }
    SimClient& c = client_with({album("小王", posts)});

    const auto last = collect("小王", 3);
    SCOPED_TRACE(console_text());

    const Rows rows = database_rows();
    ASSERT_EQ(rows.size(), 4u);
    const struct {
        int post;
        std::string date_time;
    } expected[] = {{0, "2023年12月1日 08:30"}, {3, "2023年12月4日 08:30"}, {7, "2024年03月05日 08:30"}};
    std::vector<std::string> all_saved;
    for (std::size_t r = 0; r < 3; ++r) {
        const std::string n = std::to_string(expected[r].post);
        const std::string text = "第" + n + "条动态";
        const std::string paths = saved("p" + n + "a.png") + "," + saved("p" + n + "b.png");
        EXPECT_EQ(rows[r + 1],
                  (std::vector<std::string>{expected[r].date_time, "小王", text, paths, "未发布", "未跟圈",
                                            moments::post_key(text)}));
        for (const auto& p : utf8::split(paths, ",")) {
            EXPECT_TRUE(is_png(p)) << p;
            all_saved.push_back(p);
        }
    }
    EXPECT_EQ(c.account().record.saved_pictures, all_saved);
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->text, "第7条动态");
    EXPECT_EQ(last->image_paths, saved("p7a.png") + "," + saved("p7b.png"));
    EXPECT_EQ(last->key, moments::post_key("第7条动态"));
    EXPECT_EQ(console_count("向下翻一整页"), 2u);
    EXPECT_GE(console_count("⚠️ 超出窗口上边界，鼠标滚轮向上移动一点位置"), 2u);
    EXPECT_TRUE(console.contains("\n✅ 全部页面采集完成，数据已保存到 " + database));
    EXPECT_FALSE(c.album_window().is_open());
    EXPECT_FALSE(c.picture_viewer().is_open());
}

// Opening the album at the client's slowest: each step waits for what the client shows next
// (the search results, the profile card, the album window before it is placed, the
// single-post view), so the post is collected as at its quickest.
TEST_F(CollectE2e, OpeningTheAlbumWaitsForEachReactionOfTheSlowestClient) {
    ScopedReactionPace slowest(sim::ReactionPace::Kind::Slowest);
    SimClient& c = client_with({album("小王", {album_post("慢慢来", {"s1.png"})})});
    std::optional<platform::Rect> album_at_post;
    bool reading = false;
    desktop.on_read([&](const auto& node) {
        if (reading || album_at_post) return;
        reading = true;
        if (node.class_name() == "mmui::AlbumDetailCell") album_at_post = c.album_window().window()->bounding_rectangle();
        reading = false;
    });
    const auto last = collect("小王", 1);
    desktop.on_read(nullptr);
    SCOPED_TRACE(console_text());
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->text, "慢慢来");
    EXPECT_EQ(last->image_paths, saved("s1.png"));
    EXPECT_TRUE(console.contains("✅ 找到联系人『小王』"));
    EXPECT_EQ(album_at_post, (platform::Rect{720, 0, 720 + 550, 750}));
    EXPECT_EQ(database_rows().size(), 2u);
    EXPECT_FALSE(c.album_window().is_open());
}

// 内容替换 replaces only while its box is ticked.
TEST_F(CollectE2e, TheReplacementAppliesOnlyWithItsBoxTicked) {
    settings.set_text("text_replace_edit", "公园|花园");
    for (const bool ticked : {false, true}) {
        SCOPED_TRACE(ticked ? "ticked" : "not ticked");
        write_database({});
        settings.set_bool("text_replace", ticked);
        SimClient& c = client_with({album("小王", {album_post("周末去公园", {"p.png"})})});
        ASSERT_TRUE(collect("小王", 1).has_value());
        const Rows rows = database_rows();
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[1][2], ticked ? "周末去花园" : "周末去公园");
        c.main_window()->remove();
    }
}

TEST_F(CollectE2e, StoredPostsAreOpenedAndSkippedWithBack) {
    const MomentsPost stored = album_post("已经采集过", {"old.png"});
    const MomentsPost fresh = album_post("新的一条", {"new.png"});
    const MomentsPost text_only = album_post("只有文字", {});
    write_database({row("已经采集过", "D:\\dl\\old.png")});

    // First cell stored, second new: both opened, the second written, the page ends there.
    SimClient& c = client_with({album("小王", {stored, fresh, album_post("第三条", {"third.png"})})});
    const auto last = collect("小王", 1);
    SCOPED_TRACE(console_text());
    EXPECT_EQ(c.album_window().opened_posts(), (std::vector<std::size_t>{0, 1}));
    EXPECT_TRUE(console.contains("⚠️ 跳过空内容或图片缺内容或已采集内容: 2023年12月5日 08:30 小王已经采集过包含1张图片2023年12月5日08:30"));
    ASSERT_EQ(database_rows().size(), 3u);
    EXPECT_EQ(database_rows()[2][2], "新的一条");
    ASSERT_TRUE(last && !last->empty());
    EXPECT_EQ(last->text, "新的一条");
    c.main_window()->remove();

    // Everything stored or without pictures, over three pages: three empty values.
    console.clear();
    SimClient& d = client_with({album("老李", {album_post("已经采集过", {"a.png"}), text_only})});
    const auto none = collect("老李", 3);
    SCOPED_TRACE(console_text());
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->text.empty() && none->image_paths.empty() && none->key.empty());
    EXPECT_EQ(d.album_window().opened_posts(), (std::vector<std::size_t>{0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(database_rows().size(), 3u);
    EXPECT_FALSE(d.album_window().is_open());
}

TEST_F(CollectE2e, FourPicturesFillATwoByTwoGridAndFiveAThreeColumnGrid) {
    // A click the grid model puts beside a picture opens no viewer, so a wrong grid loses pictures.
    const std::vector<std::string> four = {"q1.png", "q2.png", "q3.png", "q4.png"};
    const std::vector<std::string> five = {"f1.png", "f2.png", "f3.png", "f4.png", "f5.png"};
    client_with({album("小王", {album_post("四张图", four), album_post("五张图", five)})});
    collect("小王", 2);
    SCOPED_TRACE(console_text());

    const Rows rows = database_rows();
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& [r, names] : {std::pair{1, four}, std::pair{2, five}}) {
        std::string expected;
        for (const auto& n : names) expected += (expected.empty() ? "" : ",") + saved(n);
        EXPECT_EQ(rows[r][3], expected);
    }
    EXPECT_EQ(console_count("⚠️ 图片查看窗口未弹出"), 0u);
}

TEST_F(CollectE2e, PictureWhoseViewerNeverOpensIsLeftOutAndThePostStillWritten) {
    MomentsPost p = album_post("有一张打不开", {"ok1.png", "dead.png", "ok2.png"});
    p.dead_pictures = {1};
    client_with({album("小王", {p})});
    collect("小王", 1);
    SCOPED_TRACE(console_text());
    ASSERT_EQ(database_rows().size(), 2u);
    EXPECT_EQ(database_rows()[1][3], saved("ok1.png") + "," + saved("ok2.png"));
    EXPECT_EQ(console_count("⚠️ 图片查看窗口未弹出"), 1u);
    EXPECT_FALSE(fs::exists(saves / "dead.png"));
}

TEST_F(CollectE2e, ProposedNamesNeverLeaveTheImageFolderNorReplaceAFile) {
    // Names the client proposes, and the files they become.
    const std::vector<std::pair<std::string, std::string>> names = {
        {"../../逃出.png", "逃出.png"},
        {"C:\\Windows\\System32\\evil.png", "evil.png"},
        {"a|b?.png", "a_b_.png"},
        {"..", "图片_20240305_1000"},  // then the seconds the run has taken, and ".png"
        {"same.png", "same.png"},
        {"same.png", "same (2).png"},
    };
    std::vector<std::string> pictures;
    for (const auto& n : names) pictures.push_back(n.first);
    client_with({album("小王", {album_post("名字古怪的图片", {pictures.begin(), pictures.begin() + 3}),
                                album_post("还有两张", {pictures.begin() + 3, pictures.end()})})});
    collect("小王", 2);
    SCOPED_TRACE(console_text());

    std::vector<std::string> expected;
    for (const auto& n : names) expected.push_back(saved(n.second));
    const Rows rows = database_rows();
    ASSERT_EQ(rows.size(), 3u);
    const std::vector<std::string> paths = utf8::split(rows[1][3] + "," + rows[2][3], ",");
    ASSERT_EQ(paths.size(), expected.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(paths[i].substr(0, expected[i].size()), expected[i]);
        EXPECT_TRUE(is_png(paths[i])) << paths[i];
    }
    EXPECT_EQ(paths[3].size(), expected[3].size() + std::string("36.png").size());
    std::size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() == ".png") ++files;
    EXPECT_EQ(files, names.size());  // nothing was written outside the folder
    EXPECT_TRUE(console.contains("⚠️ 建议的文件名不是单纯的文件名，改用: 逃出.png"));
}

// Through the operations run, as its checkbox starts it: the failure reaches the message log
// and the run's last line, never "朋友圈数据收集完成".
TEST_F(CollectE2e, FriendOrAlbumThatCannotBeOpenedFailsTheStepAndTheRunSaysSo) {
    struct Case {
        const char* name;
        std::string target;
        std::vector<std::string> console_lines;
    };
    const Case cases[] = {
        {"matches only by prefix", "小王", {"❌ 未找到联系人『小王』"}},
        {"no album on the card", "没相册", {"✅ 找到联系人『没相册』", "未找到个人朋友圈"}},
    };
    SimClient& c = open_client();
    c.add_chat(person("小王八"));
    c.add_album(album("小王八", {album_post("不该被采集", {"x.png"})}));
    c.add_chat(person("没相册"));
    settings.set_bool("collect_data", true);
    settings.set_bool("collect_selected_circle", false);
    settings.set_bool("collect_contacts", false);
    settings.set_bool("wordpress", false);
    settings.set_int("collect_mount", 1);
    const auto steps = operations::standard_operations();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        console.clear();
        log.clear();
        settings.set_text("collect_object", k.target);
        EXPECT_TRUE(operations::run_operations_worker(
            flow_context, [&](flow::FlowContext& ctx) { return operations::run_operations(ctx, steps); }));
        SCOPED_TRACE(log_text());
        for (const auto& l : k.console_lines) EXPECT_TRUE(console.contains(l)) << l << "\n" << console_text();
        EXPECT_TRUE(logged_in_order({"开始收集朋友圈数据", "❌ 未找到 " + k.target + " 的朋友圈，请检查",
                                     "❌ 朋友圈数据收集失败"}));
        EXPECT_EQ(log.back(), "⚠️ 微信运营任务已结束，以下步骤失败：采集朋友圈");
        EXPECT_FALSE(logged("朋友圈数据收集完成"));
        EXPECT_FALSE(logged("微信运营任务操作完成..."));
        EXPECT_FALSE(c.album_window().is_open());
    }
    EXPECT_EQ(database_rows().size(), 1u);
}

TEST_F(CollectE2e, CellThatTheWheelCannotBringBackIsPassedOverAfterTenNotches) {
    std::vector<MomentsPost> posts;
    for (int i = 0; i < 14; ++i) posts.push_back(album_post("动态" + std::to_string(i), {"w" + std::to_string(i) + ".png"}));
    SimClient& c = client_with({album("小王", posts)});
    c.album_window().ignore_wheel(true);
    collect("小王", 2);
    SCOPED_TRACE(console_text());
    // Page 2 starts with post 3 cut off at the top; post 4 below it is taken instead.
    const Rows rows = database_rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][2], "动态0");
    EXPECT_EQ(rows[2][2], "动态4");
    EXPECT_EQ(console_count("⚠️ 超出窗口上边界，鼠标滚轮向上移动一点位置"),
              static_cast<std::size_t>(moments::kAlbumWheelNotches));
    EXPECT_TRUE(logged("⚠️ 朋友圈滚动10次后仍在窗口上边界之外，跳过: 小王动态3包含1张图片2023年12月5日08:30"));
}

TEST_F(CollectE2e, MissingSettingsOrMomentsWindowShowTheWarningBox) {
    const std::string fill = "提醒|请在通用设置栏填写: 朋友圈数据文件路径、朋友圈图片保存路径";
    SimClient& c = client_with({album("小王", {album_post("有图", {"a.png"})})});
    struct Case {
        const char* name;
        std::string setting, value;
        std::string target;
    };
    const Case cases[] = {
        {"no database", "circle_database", " ", "小王"},
        {"no image folder", "image_save", "", "小王"},
        {"no target", "image_save", saves.string(), "  "},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        boxes.clear();
        settings.set_text("circle_database", database);
        settings.set_text(k.setting, k.value);
        EXPECT_FALSE(collect(k.target, 1).has_value());
        EXPECT_EQ(boxes, std::vector<std::string>{fill});
        if (k.target == "小王") {
            boxes.clear();
            EXPECT_FALSE(moments::collect_selected_friend_circle(flow_context));
            EXPECT_EQ(boxes, std::vector<std::string>{fill});
        }
    }
    EXPECT_EQ(c.chat_list_button_clicks(), 0);  // nothing was driven

    settings.set_text("circle_database", database);
    settings.set_text("image_save", saves.string());
    boxes.clear();
    EXPECT_FALSE(moments::collect_selected_friend_circle(flow_context));
    EXPECT_EQ(boxes, std::vector<std::string>{"提醒|请先进入朋友圈页面哦！"});
}

class SelectedPostE2e : public CollectE2e {
protected:
    // A timeline scrolled so that its first post starts at screen row 10 and the second at 300.
    SimClient& timeline_client() {
        SimClient& c = open_client();
        MomentsPost hidden = post("甲", "被挡住的一条", {"h.png"}, "1小时前");
        hidden.height = 290;
        c.add_post(hidden);
        c.add_post(post("乙", "周末爬山了", {"m1.png", "m2.png"}, "3小时前"));
        MomentsPost later = post("丙", "更早的动态", {"l.png"}, "昨天");
        later.height = 400;
        c.add_post(later);
        c.moments_window().open();
        c.moments_window().list().scroll_by(240);  // the list's top is 50 px below the window's
        clock.sleep(sim::kLongestReaction);  // the operator opened it before the run
        return c;
    }
};

// Also at the client's slowest: the author is read once the pop-up shows.
TEST_F(SelectedPostE2e, FirstFullyShownPostIsCollectedAndForwardedWhenTicked) {
    for (const auto pace : {sim::default_reaction_pace().kind, sim::ReactionPace::Kind::Slowest})
    for (const bool forward : {false, true}) {
        SCOPED_TRACE(std::string(forward ? "with forwarding" : "without forwarding") + " at " + pace_name(pace));
        ScopedReactionPace at_pace(pace);
        write_database({});
        console.clear();
        at(10, 0);
        settings.set_bool("collect_selected_and_forward", forward);
        SimClient& c = timeline_client();

        EXPECT_TRUE(moments::collect_selected_friend_circle(flow_context, [](int low, int) { return low; }));
        SCOPED_TRACE(console_text());

        EXPECT_TRUE(console.contains("⚠️ 这条朋友圈没有完全展示，跳过 甲被挡住的一条包含1张图片1小时前"));
        const std::string paths = saved("m1.png") + "," + saved("m2.png");
        const Rows rows = database_rows();
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[1], (std::vector<std::string>{"2024年03月05日 07:00", "乙", "周末爬山了", paths, "未发布",
                                                     forward ? "2024-03-05 10:00" : "未跟圈",
                                                     moments::post_key("周末爬山了")}));
        const auto& published = c.account().record.published;
        ASSERT_EQ(published.size(), forward ? 1u : 0u);
        if (forward) {
            EXPECT_EQ(without_zero_width(published[0].text), "周末爬山了");
            EXPECT_EQ(published[0].pictures, utf8::split(paths, ","));
        }
        EXPECT_FALSE(c.moments_window().is_open());
        EXPECT_EQ(c.moments_window().list().author_popup(), nullptr);
        c.main_window()->remove();
        for (const auto& f : utf8::split(paths, ",")) fs::remove(f);
    }
}

TEST_F(SelectedPostE2e, StoredPostIsSkippedAndTheWindowClosed) {
    write_database({row("周末爬山了", "D:\\dl\\m1.png")});
    SimClient& c = timeline_client();
    EXPECT_TRUE(moments::collect_selected_friend_circle(flow_context));
    SCOPED_TRACE(console_text());
    EXPECT_TRUE(console.contains("⚠️ 跳过空内容或图片缺内容或已采集内容:  周末爬山了"));
    EXPECT_EQ(database_rows().size(), 2u);
    EXPECT_TRUE(c.account().record.saved_pictures.empty());
    EXPECT_FALSE(c.moments_window().is_open());
}

class FollowPostE2e : public CollectE2e {
protected:
    void SetUp() override {
        CollectE2e::SetUp();
        settings.set_bool("follow_friend", true);
        settings.set_text("follow_friend_edit", " A|B ");
    }
};

TEST_F(FollowPostE2e, FirstFriendWithANewPostIsRepublishedAndEndsThePass) {
    struct Case {
        const char* name;
        bool a_has_new;
        std::string published;
        std::vector<std::string> lines;
        bool b_checked;
    };
    const Case cases[] = {
        {"A has a new post", true, "A的新动态",
         {">> 👫朋友圈跟圈检查中...", "跟圈已勾选，正在检查...A", "🔨 开始转发这条新圈"}, false},
        {"A has none", false, "B的新动态",
         {"跟圈已勾选，正在检查...A", "跟圈已勾选，正在检查...B", "🔨 开始转发这条新圈"}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        log.clear();
        at(10, 0);
        write_database({row("A的旧动态", "D:\\dl\\a.png", "2024-03-01 08:00")});
        SimClient& c = client_with({album("A", {album_post(k.a_has_new ? "A的新动态" : "A的旧动态", {"a1.png"})}),
                                    album("B", {album_post("B的新动态", {"b1.png", "b2.png"})})});
        slow_pass();
        SCOPED_TRACE(log_text());

        EXPECT_TRUE(logged_in_order(k.lines));
        EXPECT_EQ(logged("跟圈已勾选，正在检查...B"), k.b_checked);
        const auto& published = c.account().record.published;
        ASSERT_EQ(published.size(), 1u);
        EXPECT_EQ(without_zero_width(published[0].text), k.published);
        const Rows rows = database_rows();
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[2][2], k.published);
        EXPECT_EQ(rows[2][5].substr(0, 14), "2024-03-05 10:");  // stamped when it went out
        EXPECT_TRUE(console.contains("✅ 转发完成，等待下一次跟圈任务"));
        EXPECT_FALSE(c.moments_window().is_open());
        EXPECT_FALSE(c.album_window().is_open());
        c.main_window()->remove();
    }
}

TEST_F(CollectE2e, OperationsRunCollectsTheAlbumThroughItsWorkerBody) {
    SimClient& c = client_with({album("小王", {album_post("运营采集", {"op.png"})})});
    settings.set_bool("collect_data", true);
    settings.set_bool("collect_selected_circle", false);
    settings.set_bool("collect_contacts", false);
    settings.set_bool("wordpress", false);
    settings.set_text("collect_object", "小王");
    settings.set_int("collect_mount", 1);
    const auto steps = operations::standard_operations();
    EXPECT_TRUE(operations::run_operations_worker(
        flow_context, [&](flow::FlowContext& ctx) { return operations::run_operations(ctx, steps); }));
    SCOPED_TRACE(log_text());
    EXPECT_TRUE(logged_in_order({"开始收集朋友圈数据", "朋友圈数据收集完成", "微信运营任务操作完成..."}));
    ASSERT_EQ(database_rows().size(), 2u);
    EXPECT_EQ(database_rows()[1][3], saved("op.png"));
    EXPECT_EQ(c.account().record.saved_pictures, std::vector<std::string>{saved("op.png")});
}

}  // namespace
}  // namespace korvane::testing
