// The Moments table of 微信运营: loading the database, the three filters, select-all, and
// publishing the ticked rows to the simulated client, the workbook staying whole.

#include <QComboBox>
#include <QTimer>

#include "shell_fixture.h"
#include "virtual_seconds.h"
#include "view/run_status_bar.h"
#include "utils/formats/xlsx.h"
#include "utils/moments/moments_database.h"
#include "view/general_tab.h"
#include "view/moments_table.h"

namespace korvane::testing {
namespace {

using Rows = std::vector<std::vector<std::string>>;

class MomentsTableTest : public ShellTest {
public:
    std::string database;
    Rows written;

    void write_database(const Rows& data) {
        written = {{"日期时间", "微信号", "内容", "图片路径", "发文状态", "跟圈状态", "unique_key"}};
        written.insert(written.end(), data.begin(), data.end());
        database = path("config/朋友圈数据库文件.xlsx");
        formats::write_xlsx(database, formats::single_sheet_workbook("Sheet1", written));
    }
    static std::vector<std::string> row(const std::string& author, const std::string& text, const std::string& pictures,
                                        const std::string& published, const std::string& posted) {
        return {"2024年03月01日 09:00", author, text, pictures, published, posted, moments::post_key(text)};
    }
    std::string picture(const std::string& name) {
        QDir().mkpath("pics");
        write_file(path("pics/" + QString::fromStdString(name)), "\x89PNG");
        return path("pics/" + QString::fromStdString(name));
    }
    view::MomentsTable& table() { return *view->moments_table; }
    void load() {
        view->general_tab->circle_database_edit->setText(QString::fromStdString(database));
        ASSERT_TRUE(load_moments());
    }
    // The 内容 column, top to bottom.
    QStringList contents() {
        QStringList out;
        for (int r = 0; r < table().table->rowCount(); ++r) out << table().table->item(r, 3)->text();
        return out;
    }
    void tick(int row, bool ticked = true) {
        table().table->item(row, 0)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    QStringList combo_entries(QComboBox* c) {
        QStringList out;
        for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
        return out;
    }
};

TEST_F(MomentsTableTest, LoadShowsTheNonEmptyRowsAndListsEachAuthorOnce) {
    write_database({row("小王", "一", "", "未发布", "未跟圈"), {"", "", "", "", "", "", ""},
                    row("小李", "二", "", "2024-03-08 10:15", "2024-03-08 10:20"), row("小王", "三", "", "", "未跟圈")});
    start_app();
    EXPECT_EQ(table().selected_label->text(), QStringLiteral("已选择: 0/0"));
    load();
    load();
    EXPECT_EQ(contents(), (QStringList{"一", "二", "三"}));
    EXPECT_EQ(table().table->item(1, 5)->text(), QStringLiteral("2024-03-08 10:15"));
    EXPECT_EQ(table().table->item(0, 0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(table().selected_label->text(), QStringLiteral("已选择: 0/3"));
    EXPECT_EQ(combo_entries(table().author_combo), (QStringList{"按微信号", "小李", "小王"}));
    EXPECT_EQ(table().table->columnWidth(0), 40);
    EXPECT_EQ(table().table->columnWidth(3), 300);
    EXPECT_TRUE(has_line("加载完成，共加载 3 行数据。"));
    EXPECT_TRUE(has_line("共发现 2 个微信号。"));
}

TEST_F(MomentsTableTest, LoadFailuresAreLogged) {
    start_app();
    view->general_tab->circle_database_edit->setText("  ");
    table().load_button->click();
    EXPECT_TRUE(has_line("朋友圈数据文件路径为空，请先设置路径！"));

    view->general_tab->circle_database_edit->setText(QString::fromStdString(path("config/没有.xlsx")));
    ASSERT_TRUE(load_moments());
    const auto all = lines();
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                            [](const std::string& l) { return l.rfind("加载朋友圈数据文件失败: ", 0) == 0; }),
              1);
    // Shown where the operator is, after the read off the window's thread came back.
    EXPECT_TRUE(view->operator_notice->shows_failure());
    EXPECT_TRUE(view->operator_notice->notice_text().startsWith("加载朋友圈数据文件失败: "));
    EXPECT_EQ(view->run_status_bar->action_text(), "加载朋友圈数据：加载失败");

    write_database({{"", "", "孤行", "", "", "", ""}});
    load();
    EXPECT_TRUE(has_line("没有找到微信号，请检查数据文件是否正确！"));
    EXPECT_EQ(contents(), QStringList{"孤行"});
}

TEST_F(MomentsTableTest, FiltersCombineAndSelectAllTicksTheShownRows) {
    write_database({row("小王", "一", "", "未发布", "未跟圈"), row("小李", "二", "", "2024-03-08 10:15", "2024-03-08 10:20"),
                    row("小王", "三", "", "", "未跟圈"), row("小李", "四", "", "未发布", "")});
    start_app();
    load();
    struct Case {
        const char* author;
        const char* published;
        const char* posted;
        QStringList shown;
    };
    const Case cases[] = {
        {"按微信号", "按发文状态", "按跟圈状态", {"一", "二", "三", "四"}},
        {"小王", "按发文状态", "按跟圈状态", {"一", "三"}},
        {"按微信号", "已发布", "按跟圈状态", {"二"}},  // an empty state is not published
        {"按微信号", "未发布", "按跟圈状态", {"一", "四"}},
        {"按微信号", "按发文状态", "已跟圈", {"二"}},
        {"小李", "未发布", "按跟圈状态", {"四"}},
        {"小王", "按发文状态", "未跟圈", {"一", "三"}},
        {"小李", "按发文状态", "未跟圈", {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.author) + "/" + k.published + "/" + k.posted);
        table().author_combo->setCurrentText(QString::fromUtf8(k.author));
        table().publish_state_combo->setCurrentText(QString::fromUtf8(k.published));
        table().post_state_combo->setCurrentText(QString::fromUtf8(k.posted));
        EXPECT_EQ(contents(), k.shown);
    }

    table().author_combo->setCurrentText("按微信号");
    table().publish_state_combo->setCurrentText("按发文状态");
    table().post_state_combo->setCurrentText("按跟圈状态");
    table().select_all_checkbox->setChecked(true);
    EXPECT_EQ(table().selected_label->text(), QStringLiteral("已选择: 4/4"));
    tick(2, false);
    EXPECT_EQ(table().selected_label->text(), QStringLiteral("已选择: 3/4"));
    EXPECT_EQ(table().get_selected_table_rows().size(), 3);
    EXPECT_EQ(table().get_selected_table_rows()[1].value("内容"), QStringLiteral("二"));
    table().select_all_checkbox->setChecked(false);
    EXPECT_EQ(table().selected_label->text(), QStringLiteral("已选择: 0/4"));
    // A refill leaves every box unticked.
    tick(0);
    table().author_combo->setCurrentText("小王");
    EXPECT_EQ(table().selected_label->text(), QStringLiteral("已选择: 0/2"));
}

// 停止 on 终端窗口 ends the table's publishing within 2 s on the virtual clock, in the middle
// of a row: the rows after it are not published, and 发布 can be pressed again.
TEST_F(MomentsTableTest, StopEndsThePublishingWithinTwoSeconds) {
    const std::string a = picture("a.png");
    write_database({row("小王", "第一条", a, "未发布", "未跟圈"), row("小王", "第二条", a, "未发布", "未跟圈"),
                    row("小王", "第三条", a, "未发布", "未跟圈")});
    // A post that went out is waited for until the client has uploaded it, however long that
    // takes: these clients upload in 1 s, so what is measured is the job's own answer.
    for (sim::SimClient* c : demo->clients()) c->account().upload_seconds = 1.0;
    start_app();
    load();
    ASSERT_TRUE(refresh_instances());
    qobject_cast<QCheckBox*>(view->general_tab->table->cellWidget(0, 0))->setChecked(true);
    table().select_all_checkbox->setChecked(true);
    const double pressed = clock.steady_seconds();
    table().publish_button->click();
    ASSERT_TRUE(view->terminal_tab->stop_button->isEnabled());
    // Well into the first row's waits.
    ASSERT_TRUE(wait_until([&] { return clock.steady_seconds() - pressed > 3.0; }));
    double stopped = 0;
    ASSERT_TRUE(stop_runs(&stopped));
    // Measured from the click, to the clock's microsecond: a stop that takes exactly 2 s is within.
    EXPECT_LE(virtual_span(stopped, clock.steady_seconds()), 2.0);
    EXPECT_TRUE(table().publish_button->isEnabled());
    EXPECT_FALSE(view->terminal_tab->stop_button->isEnabled());
    std::size_t published = 0;
    for (auto* c : demo->running_clients()) published += c->account().record.published.size();
    EXPECT_LT(published, 3u);
}

TEST_F(MomentsTableTest, PublishesTheTickedRowsInTableOrderAndKeepsTheWorkbookWhole) {
    const std::string a = picture("a.png"), b = picture("b.png");
    write_database({row("小王", "第一条", a, "未发布", "未跟圈"), row("小李", "第二条", b + "," + a, "未发布", "未跟圈"),
                    row("小王", "第三条", b, "未发布", "未跟圈")});
    start_app();
    load();

    table().publish_button->click();
    EXPECT_TRUE(has_line("请选择要发布的朋友圈数据!"));
    // Refusals show under the tab until the next button is pressed.
    EXPECT_EQ(view->operator_notice->notice_text(), "请选择要发布的朋友圈数据!");

    tick(2);
    tick(0);
    table().publish_button->click();
    EXPECT_TRUE(has_line("请选择微信进程!"));
    EXPECT_EQ(view->operator_notice->notice_text(), "请选择微信进程!");
    EXPECT_TRUE(view->operator_notice->shows_failure());

    ASSERT_TRUE(refresh_instances());
    qobject_cast<QCheckBox*>(view->general_tab->table->cellWidget(0, 0))->setChecked(true);
    {
        // Publishing drives the client from a desktop job, never from the GUI thread, which
        // only hears when the job has ended.
        TreeReaders readers(demo->memory());
        table().publish_button->click();
        EXPECT_FALSE(table().publish_button->isEnabled());
        ASSERT_TRUE(wait_until([&] { return table().publish_button->isEnabled(); }));
        EXPECT_EQ(view->run_status_bar->action_text(), "发布朋友圈：已发布 2 条");
        EXPECT_EQ(view->operator_notice->notice_text(), "✅ 朋友圈表格发布完成：2 条");
        EXPECT_TRUE(readers.any());
        EXPECT_FALSE(readers.includes(std::this_thread::get_id())) << "the GUI thread read the element tree";
    }

    const auto all = lines();
    EXPECT_EQ(std::count(all.begin(), all.end(), "指定的朋友圈发布完成!"), 2);
    EXPECT_TRUE(console.contains("选中的微信进程: [" + std::to_string(demo->running_clients()[1]->pid()) + "]"));
    std::vector<std::string> published;
    for (auto* c : demo->running_clients())
        for (const auto& p : c->account().record.published) {
            std::string text = p.text;
            for (auto at = text.find("\u200b"); at != std::string::npos; at = text.find("\u200b")) text.erase(at, 3);
            published.push_back(text);
        }
    EXPECT_EQ(published, (std::vector<std::string>{"第一条", "第三条"}));

    // Every row is still there; only the two published rows carry a posting time.
    const Rows after = moments::MomentsDatabase(database, clock).read_rows(database);
    ASSERT_EQ(after.size(), written.size());
    for (std::size_t r = 0; r < after.size(); ++r) {
        SCOPED_TRACE(r);
        for (std::size_t c = 0; c < 7; ++c)
            if (!(c == 5 && (r == 1 || r == 3))) {
                EXPECT_EQ(after[r][c], written[r][c]);
            }
    }
    EXPECT_EQ(after[1][5].size(), std::string("2024-03-05 09:00").size());
    EXPECT_NE(after[1][5], "未跟圈");
    EXPECT_NE(after[3][5], "未跟圈");
}

TEST_F(MomentsTableTest, FailedPublicationStopsTheRemainingRows) {
    const std::string a = picture("a.png");
    write_database({row("小王", "图片丢了", path("pics/gone.png"), "未发布", "未跟圈"), row("小王", "好的", a, "未发布", "未跟圈")});
    start_app();
    load();
    ASSERT_TRUE(refresh_instances());
    qobject_cast<QCheckBox*>(view->general_tab->table->cellWidget(0, 0))->setChecked(true);
    table().select_all_checkbox->setChecked(true);
    table().publish_button->click();
    ASSERT_TRUE(wait_until([&] { return table().publish_button->isEnabled(); }));
    EXPECT_EQ(view->run_status_bar->action_text(), "发布朋友圈：失败，已发布 0 条");
    EXPECT_TRUE(view->operator_notice->shows_failure());
    EXPECT_TRUE(view->operator_notice->notice_text().startsWith("❌ 发布朋友圈失败: "));

    const auto all = lines();
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                            [](const std::string& l) { return l.rfind("❌ 发布朋友圈失败: ", 0) == 0; }),
              1);
    EXPECT_FALSE(has_line("指定的朋友圈发布完成!"));
    for (auto* c : demo->running_clients()) EXPECT_TRUE(c->account().record.published.empty());
}

// 发布 while another runner holds the desktop (a group-sync pause may hold it for minutes): the
// click returns at once and says that it waits, a second 发布 queues no second copy, the
// window goes on answering, and once the desktop is free the rows go out once each.
TEST_F(MomentsTableTest, PublishingWhileAnotherRunnerHoldsTheDesktopWaitsOffTheGuiThread) {
    const std::string a = picture("a.png");
    write_database({row("小王", "等一等", a, "未发布", "未跟圈")});
    start_app();
    load();
    ASSERT_TRUE(refresh_instances());
    qobject_cast<QCheckBox*>(view->general_tab->table->cellWidget(0, 0))->setChecked(true);
    tick(0);
    {
        LeaseHolder other;
        table().publish_button->click();
        EXPECT_FALSE(table().publish_button->isEnabled());
        ASSERT_TRUE(wait_until([&] { return view->run_status_bar->action_text() == "发布朋友圈：等待其他任务让出微信窗口…"; }));
        table().publish_selected_data();  // a second 发布, as a click that got past the button
        bool answered = false;
        QTimer::singleShot(0, [&] { answered = true; });
        ASSERT_TRUE(wait_until([&] { return answered; }));
        for (auto* c : demo->running_clients()) EXPECT_TRUE(c->account().record.published.empty());
        EXPECT_FALSE(other.expired()) << "the GUI thread waited for the desktop";
    }
    ASSERT_TRUE(wait_until([&] { return table().publish_button->isEnabled(); }));
    EXPECT_EQ(view->run_status_bar->action_text(), "发布朋友圈：已发布 1 条");
    std::size_t published = 0;
    for (auto* c : demo->running_clients()) published += c->account().record.published.size();
    EXPECT_EQ(published, 1u);
    const auto all = lines();
    EXPECT_EQ(std::count(all.begin(), all.end(), "指定的朋友圈发布完成!"), 1);
}

}  // namespace
}  // namespace korvane::testing
