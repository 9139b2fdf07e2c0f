// The 微信运营 tab's 开始 on the offscreen app: the ticked steps run, and a step that cannot run
// ends the run with its failure instead of the completion line.

#include <QCheckBox>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <set>

#include "fake_wordpress.h"
#include "shell_fixture.h"
#include "platform/png_writer.h"
#include "sim/client.h"
#include "sim/moments/moments_window.h"
#include "utils/formats/csv.h"
#include "utils/formats/xlsx.h"
#include "utils/moments/md5.h"
#include "view/general_tab.h"
#include "view/instance_table.h"
#include "view/monitoring_tab.h"
#include "view/operations_tab.h"
#include "view/terminal_tab.h"
#include "utils/monitoring/monitor_steps.h"
#include "utils/settings/setting_keys.h"

namespace korvane::testing {
namespace {

class OperationsShellTest : public ShellTest {
public:
    void tick_wordpress(const FakeWordpress& site, int passes) {
        tick_wordpress(site.posts_endpoint(), "editor", "pw", passes);
    }
    void tick_wordpress(const std::string& api, const std::string& user, const std::string& password, int passes) {
        auto* o = view->operations_tab;
        o->wordpress_checkbox->setChecked(true);
        o->website_api_edit->setText(QString::fromStdString(api));
        o->username_edit->setText(QString::fromStdString(user));
        o->password_edit->setText(QString::fromStdString(password));
        o->post_mounts_edit->setValue(passes);
    }
    void run_and_wait(const std::string& last_line) {
        view->operations_tab->start_operations_button->click();
        ASSERT_TRUE(wait_until([&] { return has_line(last_line); })) << last_line;
        ASSERT_TRUE(wait_until([&] { return !controller->is_running(flow::Activity::Operations); }));
        QApplication::processEvents();
    }
};

TEST_F(OperationsShellTest, StartPublishesTheTickedPostsOnTheSite) {
    FakeWordpress site;
    write_file(path("a.jpg"), "JPEG");
    formats::write_xlsx(path("朋友圈.xlsx"),
                        formats::single_sheet_workbook(
                            "Sheet1", {{"日期时间", "微信号", "内容", "图片路径", "发文状态", "跟圈状态", "unique_key"},
                                       {"2024-03-01", "小王", "春游", path("a.jpg"), "未发布", "未跟圈",
                                        moments::md5_hex("春游")}}));
    start_app();
    view->general_tab->circle_database_edit->setText(QString::fromStdString(path("朋友圈.xlsx")));
    tick_wordpress(site, 2);
    run_and_wait("任务已停止...");

    ASSERT_EQ(site.articles.size(), 1u);
    EXPECT_NE(site.articles[0].find("\\u6625\\u6e38<p><img src="), std::string::npos);
    EXPECT_TRUE(has_line("检查到WordPress相关字段，准备读取Excel数据"));
    EXPECT_TRUE(has_line("开始往WordPress发文章.."));
    EXPECT_TRUE(has_line("微信运营任务操作完成..."));
    EXPECT_TRUE(view->operations_tab->start_operations_button->isEnabled());
}

TEST_F(OperationsShellTest, AFailingStepEndsTheRunWithItsError) {
    FakeWordpress site;
    start_app();
    // The album opens, but the Moments database to check its posts against is missing.
    view->general_tab->circle_database_edit->setText("没有这个文件.xlsx");
    view->general_tab->image_save_edit->setText("dl");
    view->operations_tab->collect_data_checkbox->setChecked(true);
    view->operations_tab->collect_object_edit->setText("钱七");
    tick_wordpress(site, 1);
    view->operations_tab->start_operations_button->click();
    const auto failure = [&] {
        for (const auto& l : lines())
            if (l.rfind("错误发生在: ", 0) == 0) return true;
        return false;
    };
    ASSERT_TRUE(wait_until(failure));
    ASSERT_TRUE(wait_until([&] { return !controller->is_running(flow::Activity::Operations); }));
    QApplication::processEvents();

    EXPECT_TRUE(has_line("开始收集朋友圈数据"));
    EXPECT_FALSE(has_line("朋友圈数据收集完成"));
    EXPECT_FALSE(has_line("微信运营任务操作完成..."));
    EXPECT_TRUE(site.requests().empty());
    // The run has ended: 开始 is back without a press of 停止.
    EXPECT_TRUE(view->operations_tab->start_operations_button->isEnabled());
    EXPECT_FALSE(view->terminal_tab->stop_button->isEnabled());
}

// However a run ends, its 开始 comes back and 停止 goes grey once nothing runs; only a stop
// (asked by the operator or by a completed run) writes "任务已停止...".
TEST_F(OperationsShellTest, EveryEarlyEndOfARunGivesItsStartButtonBack) {
    using Test = OperationsShellTest;
    struct Case {
        const char* name;
        bool monitoring;
        std::function<void(Test&)> arrange;
        std::string last_line;  // a prefix of the run's last own line
        bool stop_line;
    };
    const std::vector<Case> cases = {
        {"no client on the desktop", false,
         [](Test& t) {
             for (sim::SimClient* c : t.demo->running_clients()) t.demo->memory().end_process(c->pid());
         },
         "❌ 未能在桌面上找到可用的微信窗口", false},
        {"a step that fails", false,
         [](Test& t) {
             t.view->general_tab->circle_database_edit->setText("没有这个文件.xlsx");
             t.view->general_tab->image_save_edit->setText("dl");
             t.view->operations_tab->collect_data_checkbox->setChecked(true);
             t.view->operations_tab->collect_object_edit->setText("钱七");
         },
         "错误发生在: ", false},
        {"a refused WordPress address", false,
         [](Test& t) {
             formats::write_xlsx(t.path("朋友圈.xlsx"),
                                 formats::single_sheet_workbook(
                                     "Sheet1", {{"日期时间", "微信号", "内容", "图片路径", "发文状态", "跟圈状态", "unique_key"},
                                                {"2024-03-01", "小王", "春游", t.path("a.jpg"), "未发布", "未跟圈",
                                                 moments::md5_hex("春游")}}));
             t.view->general_tab->circle_database_edit->setText(QString::fromStdString(t.path("朋友圈.xlsx")));
             t.tick_wordpress("http://127.0.0.1:9/wp-json/wp/v2/posts?draft=1", "editor", "pw", 1);
         },
         "❌ WordPress 接口地址须以", false},
        {"停止 while the run waits for the desktop", false, [](Test&) {}, "任务已停止...", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        demo = std::make_unique<sim::DemoScenario>(clock);
        start_app();
        c.arrange(*this);
        QPushButton* start = c.monitoring ? view->monitoring_tab->start_automation_button
                                          : view->operations_tab->start_operations_button;
        const auto ended = [&] {
            for (const auto& l : lines())
                if (l.rfind(c.last_line, 0) == 0) return true;
            return false;
        };
        if (c.stop_line) {
            LeaseHolder other;
            start->click();
            view->terminal_tab->stop_button->click();
            other.release();
            ASSERT_TRUE(wait_until([&] { return has_line("任务已停止..."); }));
        } else {
            start->click();
            EXPECT_FALSE(start->isEnabled());
            ASSERT_TRUE(wait_until(ended));
        }
        ASSERT_TRUE(wait_until([&] { return !controller->is_running(flow::Activity::Operations) &&
                                            !controller->is_running(flow::Activity::Monitoring); }));
        QApplication::processEvents();

        EXPECT_TRUE(ended());
        EXPECT_TRUE(start->isEnabled());
        EXPECT_TRUE(view->monitoring_tab->start_automation_button->isEnabled());
        EXPECT_TRUE(view->operations_tab->start_operations_button->isEnabled());
        EXPECT_FALSE(view->terminal_tab->stop_button->isEnabled());
        const auto all = lines();
        EXPECT_EQ(std::count(all.begin(), all.end(), "任务已停止..."), c.stop_line ? 1 : 0);
        EXPECT_FALSE(has_line("微信运营任务操作完成..."));
        stop_app();
    }
}

// A run that ends by itself while the other runs leaves 停止 for the one still running.
TEST_F(OperationsShellTest, AnOperationsRunEndingAloneLeavesStopForTheRunningMonitor) {
    start_app();
    view->monitoring_tab->timer_task_fast_edit->setValue(600);
    view->monitoring_tab->timer_task_slow_edit->setValue(36000);
    view->monitoring_tab->start_automation_button->click();
    ASSERT_TRUE(wait_until([&] { return has_line("开始监控微信..."); }));
    tick_wordpress("ftp://127.0.0.1/wp-json/wp/v2/posts#x", "editor", "pw", 1);
    formats::write_xlsx(path("朋友圈.xlsx"),
                        formats::single_sheet_workbook(
                            "Sheet1", {{"日期时间", "微信号", "内容", "图片路径", "发文状态", "跟圈状态", "unique_key"},
                                       {"2024-03-01", "小王", "春游", path("a.jpg"), "未发布", "未跟圈",
                                        moments::md5_hex("春游")}}));
    view->general_tab->circle_database_edit->setText(QString::fromStdString(path("朋友圈.xlsx")));
    view->operations_tab->start_operations_button->click();
    ASSERT_TRUE(wait_until([&] { return !controller->is_running(flow::Activity::Operations); }));
    QApplication::processEvents();

    EXPECT_TRUE(view->operations_tab->start_operations_button->isEnabled());
    EXPECT_FALSE(view->monitoring_tab->start_automation_button->isEnabled());
    EXPECT_TRUE(view->terminal_tab->stop_button->isEnabled());
    EXPECT_TRUE(controller->is_running(flow::Activity::Monitoring));
    EXPECT_FALSE(has_line("任务已停止..."));
    ASSERT_TRUE(stop_runs());
    EXPECT_TRUE(view->monitoring_tab->start_automation_button->isEnabled());
}

// 采集指定朋友圈 from its checkbox: the first fully shown post of the open Moments window is
// collected, and with 并转发 published again by the same client and stamped.
TEST_F(OperationsShellTest, TheSelectedPostIsCollectedAndForwardedFromItsCheckbox) {
    const std::string text = "今天去公园散步，天气真好";
    for (const bool forward : {false, true}) {
        SCOPED_TRACE(forward ? "and forward" : "collect only");
        formats::write_xlsx(path("朋友圈.xlsx"),
                            formats::single_sheet_workbook(
                                "Sheet1", {{"日期时间", "微信号", "内容", "图片路径", "发文状态", "跟圈状态", "unique_key"}}));
        start_app();
        ASSERT_TRUE(refresh_instances());
        sim::SimClient* client = nullptr;
        auto* table = view->general_tab->table;
        for (int row = 0; row < table->rowCount(); ++row)
            if (table->item(row, 2)->text().contains("wxid_korvane_demo1"))
                qobject_cast<QCheckBox*>(table->cellWidget(row, 0))->setChecked(true);
        for (sim::SimClient* c : demo->running_clients())
            if (c->account().wechat_id == "wxid_korvane_demo1") client = c;
        ASSERT_NE(client, nullptr);
        const std::size_t published_before = client->account().record.published.size();
        client->moments_window().open();
        clock.sleep(sim::kLongestReaction);  // the operator opened it before the run
        view->general_tab->circle_database_edit->setText(QString::fromStdString(path("朋友圈.xlsx")));
        view->general_tab->image_save_edit->setText("dl");
        auto* o = view->operations_tab;
        o->collect_selected_circle_checkbox->setChecked(true);
        o->collect_selected_and_forward_checkbox->setChecked(forward);
        run_and_wait("任务已停止...");

        EXPECT_TRUE(has_line("「采集指定朋友圈」，确保要采集的朋友圈头像完整显示在第一条"));
        EXPECT_TRUE(has_line("微信运营任务操作完成..."));
        const formats::Workbook db = formats::read_xlsx(path("朋友圈.xlsx"));
        ASSERT_EQ(db.active_sheet().rows.size(), 2u);
        const auto row = db.active_sheet().row_texts(1, 7);
        EXPECT_EQ(row[1], "陈一");
        EXPECT_EQ(row[2], text);
        EXPECT_EQ(row[5] == "未跟圈", !forward);
        EXPECT_EQ(client->account().record.published.size(), published_before + (forward ? 1u : 0u));
        EXPECT_EQ(has_line("🔨 开始转发这条新圈"), forward);
        stop_app();
    }
}

// The Linux demo's first client, ticked in the instance list: its tags and its whole contact list
// are exported and one post goes to the site. The site is a local stand-in, or the WordPress
// named by KORVANE_WP_API, KORVANE_WP_USER and KORVANE_WP_PASSWORD (the CI stage's real one).
TEST_F(OperationsShellTest, TheDemoClientsTagsAndContactsAreExportedAndAPostPublished) {
    FakeWordpress stand_in;
    const auto env = [](const char* name) { return std::string(std::getenv(name) ? std::getenv(name) : ""); };
    const bool real = !env("KORVANE_WP_API").empty();
    std::vector<std::uint8_t> pixels(8 * 8 * 3, 90);
    ASSERT_TRUE(platform::write_png_rgb(path("春游.png"), 8, 8, pixels));
    const std::string text = "春游 " + moments::md5_hex(dir.path().toStdString()).substr(0, 6);
    formats::write_xlsx(path("朋友圈.xlsx"),
                        formats::single_sheet_workbook(
                            "Sheet1", {{"日期时间", "微信号", "内容", "图片路径", "发文状态", "跟圈状态", "unique_key"},
                                       {"2024-03-01", "小王", text, path("春游.png"), "未发布", "未跟圈",
                                        moments::md5_hex(text)}}));
    start_app();
    ASSERT_TRUE(refresh_instances());
    auto* table = view->general_tab->table;
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->item(row, 2)->text().contains("wxid_korvane_demo1"))
            qobject_cast<QCheckBox*>(table->cellWidget(row, 0))->setChecked(true);
    view->general_tab->circle_database_edit->setText(QString::fromStdString(path("朋友圈.xlsx")));
    auto* o = view->operations_tab;
    o->collect_contacts_checkbox->setChecked(true);
    o->export_contact_tags_checkbox->setChecked(true);
    o->export_contact_list_checkbox->setChecked(true);
    o->collect_contacts_period_spinbox->setValue(10);
    if (real)
        tick_wordpress(env("KORVANE_WP_API"), env("KORVANE_WP_USER"), env("KORVANE_WP_PASSWORD"), 1);
    else
        tick_wordpress(stand_in, 1);
    run_and_wait("任务已停止...");

    const auto all = lines();
    std::vector<std::string> steps;
    for (const auto& l : all)
        if (l == "导出联系人标签..." || l == "获取好友..." || l == "开始往WordPress发文章.." || l == "微信运营任务操作完成...")
            steps.push_back(l);
    EXPECT_EQ(steps, (std::vector<std::string>{"导出联系人标签...", "获取好友...", "开始往WordPress发文章..",
                                               "微信运营任务操作完成..."}));

    const std::string tags = read_file("exports/通讯录标签导出_wxid_korvane_demo1.csv");
    std::vector<std::vector<std::string>> expected_tags{{"标签名称"}};
    for (const char* t : {"VIP", "代理商", "客户", "家人", "朋友", "潜在客户"}) expected_tags.push_back({t});
    std::sort(expected_tags.begin() + 1, expected_tags.end());
    EXPECT_EQ(formats::parse_csv(tags), expected_tags);

    const formats::Workbook contacts = formats::read_xlsx("exports/好友_wxid_korvane_demo1_去重.xlsx");
    const auto& rows = contacts.active_sheet().rows;
    ASSERT_EQ(rows.size(), 27u);  // the header and 26 friends
    std::set<std::string> ids;
    for (std::size_t r = 1; r < rows.size(); ++r) ids.insert(contacts.active_sheet().row_texts(r, 8)[2]);
    EXPECT_EQ(ids.size(), 26u);
    EXPECT_TRUE(ids.count("wxid_demo_24"));

    const auto published = std::find_if(all.begin(), all.end(), [&](const std::string& l) {
        return l.rfind("文章 '" + text + "<p><img src=", 0) == 0 && l.size() > 20 &&
               l.compare(l.size() - std::string("' 发布成功！").size(), std::string::npos, "' 发布成功！") == 0;
    });
    EXPECT_NE(published, all.end());
    const formats::Workbook db = formats::read_xlsx(path("朋友圈.xlsx"));
    EXPECT_NE(db.active_sheet().row_texts(1, 7)[4], "未发布");
    if (!real) {
        EXPECT_EQ(stand_in.articles.size(), 1u);
    }
}

}  // namespace
}  // namespace korvane::testing
