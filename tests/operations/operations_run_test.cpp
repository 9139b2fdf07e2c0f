#include "utils/operations/operations_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "fake_wordpress.h"
#include "platform/memory/memory_desktop.h"
#include "python_oracle.h"
#include "utils/formats/xlsx.h"
#include "utils/moments/moments_database.h"
#include "utils/wordpress/wordpress_publisher.h"

namespace korvane::operations {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// The run's body with a Moments database, the fake WordPress site and recorded steps.
class OperationsRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        database_ = dir_.file("朋友圈数据库文件.xlsx");
        settings_.set_text("circle_database", database_);
        settings_.set_text("wordpress_api", site_.posts_endpoint());
        settings_.set_text("wordpress_username", "editor");
        settings_.set_text("wordpress_password", "pw");
        write_database({});
        context_.status_sink = [this](const flow::RunStatus& s) { statuses_.push_back(s); };
        steps_.export_contact_tags = [this](flow::FlowContext&) {
            calls_.push_back("tags");
            return true;
        };
        steps_.export_contact_list = [this](flow::FlowContext&) {
            calls_.push_back("list");
            return true;
        };
    }
    void write_database(const Rows& posts) {
        Rows rows{{"日期时间", "微信号", "内容", "图片路径", "发文状态", "跟圈状态", "unique_key"}};
        for (const auto& p : posts) rows.push_back(p);
        formats::write_xlsx(database_, formats::single_sheet_workbook("Sheet1", rows));
    }
    Rows post(const std::string& text, const std::string& images, const std::string& state = "未发布") {
        return {{"2024-03-01 08:00", "小王", text, images, state, "未跟圈", moments::post_key(text)}};
    }
    std::string image(const std::string& name) {
        const std::string path = dir_.file(name);
        testing::write_bytes(path, "JPEG");
        return path;
    }
    std::string state_of(std::size_t row) {
        return moments::MomentsDatabase(database_, clock_).read_rows(database_).at(row).at(4);
    }
    bool run() { return run_operations(context_, steps_); }
    std::size_t requests(const std::string& method, const std::string& path) const {
        const auto all = site_.requests();
        return std::count_if(all.begin(), all.end(),
                             [&](const testing::RecordedRequest& r) { return r.method == method && r.path == path; });
    }
    void tick_wordpress(int passes) {
        settings_.set_bool("wordpress", true);
        settings_.set_int("post_mounts", passes);
    }

    testing::TempDir dir_;
    std::string database_;
    testing::FakeWordpress site_;
    LiveSettings settings_;
    platform::VirtualClock clock_;
    platform::memory::MemoryDesktop desktop_{clock_};
    std::atomic<bool> stop_{false};
    std::vector<std::string> log_, calls_;
    flow::FlowContext context_{desktop_, settings_, stop_, [this](const std::string& l) { log_.push_back(l); }, {},
                               [](const std::string&) {}};
    std::vector<flow::RunStatus> statuses_;  // what the status bar was told
    OperationsSteps steps_;
};

TEST_F(OperationsRunTest, TickedStepsRunInTheirOrder) {
    write_database(post("第一篇", image("a.jpg")));
    struct Case {
        std::map<std::string, bool> ticks;
        std::vector<std::string> calls;
        std::vector<std::string> lines;
        std::vector<std::string> shown;  // on the status bar
    };
    const std::vector<Case> cases = {
        {{}, {}, {}, {}},
        {{{"collect_contacts", true}}, {}, {}, {}},
        {{{"export_contact_tags", true}, {"export_contact_list", true}}, {}, {}, {}},
        {{{"collect_contacts", true}, {"export_contact_list", true}}, {"list"}, {"获取好友..."}, {"导出好友"}},
        {{{"collect_contacts", true}, {"export_contact_tags", true}, {"export_contact_list", true}},
         {"tags", "list"},
         {"导出联系人标签...", "获取好友..."},
         {"导出联系人标签", "导出好友"}},
        // WordPress ticked without a password: not published, and the log says why.
        {{{"wordpress", true}, {"collect_contacts", true}, {"export_contact_tags", true}},
         {"tags"},
         {"导出联系人标签...", "❌ 已勾选启用API发布，但 WordPress 密码为空，未发布"},
         {"导出联系人标签"}},
    };
    settings_.set_int("post_mounts", 1);
    settings_.set_text("wordpress_password", "");
    for (const Case& c : cases) {
        for (const char* key : {"collect_contacts", "export_contact_tags", "export_contact_list", "wordpress"})
            settings_.set_bool(key, c.ticks.count(key) > 0);
        log_.clear();
        calls_.clear();
        statuses_.clear();
        context_.failed_steps.clear();
        EXPECT_TRUE(run());
        EXPECT_EQ(context_.failed_steps.empty(), c.ticks.count("wordpress") == 0);
        EXPECT_EQ(calls_, c.calls);
        EXPECT_EQ(log_, c.lines);
        std::vector<std::string> shown;
        for (const auto& status : statuses_) {
            EXPECT_EQ(status.activity, flow::Activity::Operations);
            shown.push_back(status.doing);
        }
        EXPECT_EQ(shown, c.shown);
    }
    EXPECT_TRUE(site_.requests().empty());
}

TEST_F(OperationsRunTest, AStepThatIsNotAvailableFailsTheRunInsteadOfPassing) {
    struct Case {
        std::map<std::string, bool> ticks;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {{{"collect_data", true}}, {"开始收集朋友圈数据"}},
        // Both ticked (only through the settings file): album collection only, and the log says so.
        {{{"collect_data", true}, {"collect_selected_circle", true}},
         {"⚠️ 同时勾选了采集朋友圈和采集指定朋友圈，只执行采集朋友圈", "开始收集朋友圈数据"}},
        {{{"collect_selected_circle", true}}, {"「采集指定朋友圈」，确保要采集的朋友圈头像完整显示在第一条"}},
    };
    tick_wordpress(1);
    write_database(post("第一篇", image("a.jpg")));
    for (const Case& c : cases) {
        for (const char* key : {"collect_data", "collect_selected_circle"}) settings_.set_bool(key, c.ticks.count(key) > 0);
        log_.clear();
        EXPECT_THROW(run(), std::runtime_error);
        EXPECT_EQ(log_, c.lines);
    }
    steps_.export_contact_list = nullptr;
    settings_.set_bool("collect_data", false);
    settings_.set_bool("collect_selected_circle", false);
    settings_.set_bool("collect_contacts", true);
    settings_.set_bool("export_contact_list", true);
    EXPECT_THROW(run(), std::runtime_error);
    EXPECT_TRUE(site_.requests().empty());  // the steps after a failure do not run
}

TEST_F(OperationsRunTest, CollectionGetsTheTargetAndPageCount) {
    std::string target;
    int pages = 0;
    steps_.collect_friend_circle = [&](flow::FlowContext& ctx, const std::string& t, int p) {
        target = t;
        pages = p;
        ++ctx.collected.posts;
        ctx.collected.pictures += 3;
        return true;
    };
    settings_.set_bool("collect_data", true);
    settings_.set_text("collect_object", " 小王 ");
    settings_.set_int("collect_mount", 7);
    EXPECT_TRUE(run());
    EXPECT_EQ(target, " 小王 ");
    EXPECT_EQ(pages, 7);
    EXPECT_EQ(log_, (std::vector<std::string>{"开始收集朋友圈数据", "朋友圈数据收集完成", "✅ 朋友圈采集完成：1 条，3 张图片"}));
}

TEST_F(OperationsRunTest, WordpressWithAnEmptyFieldIsAFailedStepThatNamesTheField) {
    struct Case {
        const char* user;
        const char* password;
        const char* api;
        std::string line;
    };
    const Case cases[] = {
        {"", "pw", "x", "❌ 已勾选启用API发布，但 WordPress 用户名为空，未发布"},
        {"editor", "", "", "❌ 已勾选启用API发布，但 WordPress 密码、API 地址为空，未发布"},
    };
    tick_wordpress(1);
    for (const Case& c : cases) {
        settings_.set_text("wordpress_username", c.user);
        settings_.set_text("wordpress_password", c.password);
        settings_.set_text("wordpress_api", c.api);
        log_.clear();
        context_.failed_steps.clear();
        EXPECT_TRUE(run());
        EXPECT_EQ(log_, std::vector<std::string>{c.line});
        EXPECT_EQ(context_.failed_steps, std::vector<std::string>{"发布到WordPress"});
    }
    EXPECT_TRUE(site_.requests().empty());
}

// A stop that arrives while a collection works ends the run there: no claim that the
// collection completed, and no later step.
TEST_F(OperationsRunTest, AStopDuringACollectionEndsTheRunWithoutItsCompletionLine) {
    steps_.collect_friend_circle = [this](flow::FlowContext&, const std::string&, int) {
        stop_ = true;
        return true;
    };
    steps_.collect_selected_friend_circle = [this](flow::FlowContext&) {
        stop_ = true;
        return true;
    };
    settings_.set_bool("collect_contacts", true);
    settings_.set_bool("export_contact_list", true);
    for (const char* key : {"collect_data", "collect_selected_circle"}) {
        SCOPED_TRACE(key);
        settings_.set_bool("collect_data", std::string(key) == "collect_data");
        settings_.set_bool("collect_selected_circle", std::string(key) == "collect_selected_circle");
        stop_ = false;
        log_.clear();
        calls_.clear();
        EXPECT_FALSE(run());
        EXPECT_EQ(log_.back(), flow::kStoppedLine);
        EXPECT_EQ(std::count(log_.begin(), log_.end(), "朋友圈数据收集完成"), 0);
        EXPECT_TRUE(calls_.empty());
    }
}

TEST_F(OperationsRunTest, WordpressPassesPickAfresh) {
    // Zero passes: announced, nothing published.
    write_database(post("第一篇", image("a.jpg")));
    tick_wordpress(0);
    EXPECT_TRUE(run());
    EXPECT_EQ(log_, std::vector<std::string>{"检查到WordPress相关字段，准备读取Excel数据"});
    EXPECT_TRUE(site_.requests().empty());

    // A refused article is tried in every pass, its image uploaded anew each time.
    site_.post_status = 401;
    tick_wordpress(3);
    log_.clear();
    EXPECT_TRUE(run());
    EXPECT_EQ(requests("POST", "/wp-json/wp/v2/posts"), 3u);
    EXPECT_EQ(requests("POST", "/wp-json/wp/v2/media"), 3u);
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "开始往WordPress发文章.."), 3);
    std::vector<std::pair<long, long>> progress;
    for (const auto& status : statuses_)
        if (status.doing == "发布到WordPress") progress.emplace_back(status.done, status.total);
    EXPECT_EQ(progress, (std::vector<std::pair<long, long>>{{0, 3}, {1, 3}, {2, 3}}));
    EXPECT_EQ(state_of(1), "未发布");
}

TEST_F(OperationsRunTest, APostWhoseImagesFailIsPublishedOnceWithItsText) {
    clock_.set_local_time({2024, 3, 5, 18, 30, 0, 0, 2});
    Rows posts = post("旧文", image("old.jpg"), "2024-01-01 10:00");
    const Rows second = post("新文", image("a.jpg") + "," + image("b.jpg") + ",");
    posts.insert(posts.end(), second.begin(), second.end());
    write_database(posts);
    site_.upload_statuses = std::deque<int>(8, 500);
    tick_wordpress(3);
    EXPECT_TRUE(run());
    ASSERT_EQ(site_.articles.size(), 1u);
    EXPECT_EQ(site_.articles[0], wordpress::article_json("新文", "新文"));
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "开始往WordPress发文章.."), 1);
    EXPECT_EQ(requests("POST", "/wp-json/wp/v2/media"), 8u);  // two images, four tries each
    EXPECT_EQ(state_of(1), "2024-01-01 10:00");
    EXPECT_EQ(state_of(2), "2024-03-05 18:30");
}

TEST_F(OperationsRunTest, StopOrARefusedAddressEndsTheRunWithoutANormalEnd) {
    write_database(post("第一篇", image("a.jpg")));
    tick_wordpress(2);
    stop_ = true;
    EXPECT_FALSE(run());
    EXPECT_EQ(log_.back(), flow::kStoppedLine);

    stop_ = false;
    steps_.export_contact_list = [](flow::FlowContext&) { return false; };
    settings_.set_bool("collect_contacts", true);
    settings_.set_bool("export_contact_list", true);
    EXPECT_FALSE(run());  // an export ended by the stop flag ends the run

    settings_.set_bool("collect_contacts", false);
    settings_.set_text("wordpress_api", site_.base() + "/wp-json/wp/v2/pages");
    log_.clear();
    EXPECT_FALSE(run());
    EXPECT_EQ(log_.back(), wordpress::kRefusedAddressLine);
    EXPECT_TRUE(site_.requests().empty());
}

}  // namespace
}  // namespace korvane::operations
