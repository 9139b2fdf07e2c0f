// The 微信运营 tab's 开始 on the offscreen app: the ticked steps run, and a step that cannot run
// ends the run with its failure instead of the completion line.

#include <QCheckBox>

#include "fake_wordpress.h"
#include "shell_fixture.h"
#include "utils/formats/xlsx.h"
#include "utils/moments/md5.h"
#include "view/general_tab.h"
#include "view/operations_tab.h"

namespace korvane::testing {
namespace {

class OperationsShellTest : public ShellTest {
protected:
    void tick_wordpress(const FakeWordpress& site, int passes) {
        auto* o = view->operations_tab;
        o->wordpress_checkbox->setChecked(true);
        o->website_api_edit->setText(QString::fromStdString(site.posts_endpoint()));
        o->username_edit->setText("editor");
        o->password_edit->setText("pw");
        o->post_mounts_edit->setValue(passes);
    }
    void run_and_wait(const std::string& last_line) {
        view->operations_tab->start_operations_button->click();
        ASSERT_TRUE(wait_until([&] { return has_line(last_line); })) << last_line;
        ASSERT_TRUE(wait_until([&] { return !controller->operations_thread->isRunning(); }));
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

TEST_F(OperationsShellTest, AStepThatCannotRunIsReportedAsAFailure) {
    FakeWordpress site;
    start_app();
    view->operations_tab->collect_contacts_checkbox->setChecked(true);
    view->operations_tab->export_contact_list_checkbox->setChecked(true);
    tick_wordpress(site, 1);
    run_and_wait("错误发生在: 好友导出尚未接入，无法执行");

    EXPECT_TRUE(has_line("获取好友..."));
    EXPECT_FALSE(has_line("微信运营任务操作完成..."));
    EXPECT_TRUE(site.requests().empty());
    // No normal end: the start button waits for the operator's stop.
    EXPECT_FALSE(view->operations_tab->start_operations_button->isEnabled());
}

}  // namespace
}  // namespace korvane::testing
