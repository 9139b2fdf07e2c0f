// Moments collection in the Linux demo through the whole app: 采集朋友圈 on 微信运营 and
// 朋友圈跟圈 on 微信监控 leave the demo friends' pictures under dl/ and their posts in the
// Moments database; missing settings stop the run at a warning box until it is closed.

#include <QMessageBox>
#include <QTimer>
#include <filesystem>

#include "shell_fixture.h"
#include "utils/core/utf8.h"
#include "utils/formats/xlsx.h"
#include "utils/moments/moments_database.h"
#include "view/general_tab.h"
#include "view/monitoring_tab.h"
#include "view/operations_tab.h"
#include "view/terminal_tab.h"

namespace korvane::testing {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::vector<std::string>>;

class DemoCollectTest : public ShellTest {
protected:
    std::string database;

    void SetUp() override {
        ShellTest::SetUp();
        database = path("朋友圈数据库文件.xlsx");
        formats::write_xlsx(database, formats::single_sheet_workbook(
                                          "Sheet1", {{"日期时间", "微信号", "内容", "图片路径", "发文状态", "跟圈状态", "unique_key"}}));
    }
    void fill_paths() {
        view->general_tab->circle_database_edit->setText(QString::fromStdString(database));
        view->general_tab->image_save_edit->setText("dl");
    }
    Rows rows() { return moments::MomentsDatabase(database, clock).read_rows(database); }
    // Every picture path of the rows is a file under dl/ of the working directory.
    void expect_pictures_in_dl(const Rows& rows) {
        for (std::size_t r = 1; r < rows.size(); ++r) {
            ASSERT_FALSE(rows[r][3].empty());
            for (const std::string& p : utf8::split(rows[r][3], ",")) {
                EXPECT_EQ(fs::path(p).parent_path(), fs::path(path("dl"))) << p;
                EXPECT_TRUE(fs::is_regular_file(p)) << p;
            }
        }
    }
};

TEST_F(DemoCollectTest, CollectingAFriendsAlbumWritesOnePostPerPage) {
    start_app();
    fill_paths();
    auto* o = view->operations_tab;
    o->collect_data_checkbox->setChecked(true);
    o->collect_object_edit->setText("钱七");  // a friend of the client in front
    o->collect_mount_edit->setValue(2);
    o->start_operations_button->click();
    ASSERT_TRUE(wait_until([&] { return has_line("任务已停止..."); }));

    EXPECT_TRUE(has_line("朋友圈数据收集完成"));
    const Rows r = rows();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[1][1], "钱七");
    EXPECT_EQ(r[1][2], "周末去海边看日出");
    EXPECT_EQ(r[1][0], "2024年3月20日 18:05");
    EXPECT_EQ(r[2][2], "今天跑完了十公里");  // the page turn stops at the album's end
    expect_pictures_in_dl(r);
    EXPECT_EQ(utf8::split(r[2][3], ",").size(), 3u);
    // The count shows under the tabs, not only in the message log.
    const std::size_t pictures = utf8::split(r[1][3], ",").size() + utf8::split(r[2][3], ",").size();
    EXPECT_EQ(view->operator_notice->notice_text().toStdString(),
              "✅ 朋友圈采集完成：2 条，" + std::to_string(pictures) + " 张图片");
}

// The Moments database held open by Excel: each post's write is refused, tried again after 30 s
// and 60 s, and given up; the operator reads so under the tabs, not only on the console.
class HeldOpenWorkbooks final : public moments::WorkbookFiles {
public:
    formats::Workbook read(const std::string& path) override { return moments::disk_workbook_files().read(path); }
    void write(const std::string& path, const formats::Workbook&) override {
        throw formats::XlsxError(formats::XlsxError::Kind::Io, "无法替换 " + path + "：拒绝访问。", true);
    }
};

TEST_F(DemoCollectTest, ADatabaseHeldOpenIsSaidOnTheTab) {
    HeldOpenWorkbooks held;
    moments::set_default_workbook_files(&held);
    struct Restore {
        ~Restore() { moments::set_default_workbook_files(nullptr); }
    } restore;
    start_app();
    fill_paths();
    auto* o = view->operations_tab;
    o->collect_data_checkbox->setChecked(true);
    o->collect_object_edit->setText("钱七");
    o->collect_mount_edit->setValue(1);
    o->start_operations_button->click();
    ASSERT_TRUE(wait_until([&] { return has_line("任务已停止..."); }));

    EXPECT_TRUE(has_line("⚠️ 请关闭占用的 Excel 文件，正在等待 30 秒后重试..."));
    EXPECT_TRUE(has_line("❌ 写入 EXCEL 失败: 无法替换 " + database + "：拒绝访问。"));
    EXPECT_TRUE(view->operator_notice->shows_failure());
    EXPECT_EQ(view->operator_notice->notice_text().toStdString(), "❌ 重试次数超过限制，操作失败。");
    EXPECT_EQ(rows().size(), 1u);
}

TEST_F(DemoCollectTest, FollowPostingRepublishesTheFollowedFriendsNewPost) {
    start_app();
    fill_paths();
    auto* m = view->monitoring_tab;
    m->follow_friend_checkbox->setChecked(true);
    m->follow_friend_edit->setText("钱七|赵六");
    m->timer_task_fast_edit->setValue(600);
    m->timer_task_slow_edit->setValue(1);
    m->start_automation_button->click();
    // One client follows 钱七, the other has no such friend and follows 赵六; the second post
    // has gone out once its slow task has ended.
    ASSERT_TRUE(wait_until([&] {
        const auto all = written();
        auto second = std::find(all.begin(), all.end(), "🔨 开始转发这条新圈");
        if (second != all.end()) second = std::find(second + 1, all.end(), "🔨 开始转发这条新圈");
        return second != all.end() && std::find(second, all.end(), "已执行慢速监控任务，1秒后再次执行。") != all.end();
    }));
    ASSERT_TRUE(stop_runs());

    const Rows r = rows();
    ASSERT_GE(r.size(), 3u);
    std::vector<std::string> authors;
    for (std::size_t i = 1; i < r.size(); ++i) authors.push_back(r[i][1]);
    EXPECT_NE(std::find(authors.begin(), authors.end(), "钱七"), authors.end());
    EXPECT_NE(std::find(authors.begin(), authors.end(), "赵六"), authors.end());
    expect_pictures_in_dl(r);
    std::size_t published = 0;
    for (sim::SimClient* c : demo->clients()) published += c->account().record.published.size();
    EXPECT_GE(published, 2u);
    EXPECT_NE(r[1][5], "未跟圈");
}

TEST_F(DemoCollectTest, MissingDatabasePathStopsTheRunAtAWarningBoxUntilItIsClosed) {
    start_app();
    // A real modal box here (the fixture records boxes instead): the worker must wait for it.
    view->warning_box = [this](const QString& t, const QString& x) { QMessageBox::warning(view, t, x); };
    view->general_tab->circle_database_edit->setText("");
    view->general_tab->image_save_edit->setText("dl");
    view->operations_tab->collect_data_checkbox->setChecked(true);
    view->operations_tab->collect_object_edit->setText("钱七");

    QString title, text;
    bool running_while_shown = false, ended_line_while_shown = true;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        poll.stop();
        title = box->windowTitle();
        text = box->text();
        // The box is up: the worker waits for it and has not gone past the collection.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        QApplication::processEvents();
        running_while_shown = controller->is_running(flow::Activity::Operations);
        ended_line_while_shown = has_line("朋友圈数据收集完成");
        box->accept();
    });
    poll.start(10);
    view->operations_tab->start_operations_button->click();
    ASSERT_TRUE(wait_until([&] { return has_line("任务已停止..."); }));

    EXPECT_EQ(title, "提醒");
    EXPECT_EQ(text, "请在通用设置栏填写: 朋友圈数据文件路径、朋友圈图片保存路径");
    EXPECT_TRUE(running_while_shown);
    EXPECT_FALSE(ended_line_while_shown);
    EXPECT_TRUE(has_line("开始收集朋友圈数据"));
    // The collection did not happen: the run says so instead of claiming it.
    EXPECT_TRUE(has_line("❌ 朋友圈数据收集失败"));
    EXPECT_FALSE(has_line("朋友圈数据收集完成"));
    EXPECT_TRUE(has_line("⚠️ 微信运营任务已结束，以下步骤失败：采集朋友圈"));
    EXPECT_FALSE(has_line("微信运营任务操作完成..."));
    EXPECT_FALSE(fs::exists(path("dl")));
}

}  // namespace
}  // namespace korvane::testing
