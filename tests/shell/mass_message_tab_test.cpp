// The 群发消息 tab through the whole app on the simulated desktop: loading the demo Contacts
// workbook, filtering, paging and ticking across pages, the tri-state select-all box, the
// content template, queueing a task, running it against the demo clients, stopping a run,
// deleting and cleaning, and the tab fitting the default window.

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QProgressBar>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "shell_fixture.h"
#include "platform/ui_element.h"
#include "utils/contacts/contacts_workbook.h"
#include "utils/formats/xlsx.h"
#include "view/general_tab.h"
#include "view/journal_tab.h"
#include "view/mass_message_tab.h"
#include "view/run_status_bar.h"

namespace korvane::testing {
namespace {

class MassMessageTabTest : public ShellTest {
protected:
    view::MassMessageTab* tab = nullptr;

    void SetUp() override {
        ShellTest::SetUp();
        std::filesystem::create_directories(path("demo"));
        for (const char* f : {"通讯录.xlsx", "群发消息.csv", "产品介绍.pdf"})
            std::filesystem::copy_file(std::string(KORVANE_SOURCE_DIR "/demo/") + f, path(QString("demo/") + f));
        start_app();
        tab = view->mass_message_tab;
    }

    // A workbook of n contacts 联系人0.. (wxid_0..), even ones tagged 同事, odd ones 客户.
    void numbered_workbook(int n) {
        std::vector<std::vector<std::string>> rows{contacts::kContactHeaders};
        for (int i = 0; i < n; ++i)
            rows.push_back({"联系人" + std::to_string(i), "", "wxid_" + std::to_string(i), "", i % 2 ? "客户" : "同事",
                            "", "", ""});
        formats::write_xlsx(path("many.xlsx"), formats::single_sheet_workbook("联系人", rows));
        view->general_tab->contacts_file_path_edit->setText(" many.xlsx ");
        ASSERT_TRUE(load_contacts());
    }
    void load_demo() {
        view->general_tab->contacts_file_path_edit->setText("demo/通讯录.xlsx");
        ASSERT_TRUE(load_contacts());
        view->general_tab->group_message_content_edit->setText("demo/群发消息.csv");
        tab->load_message_content_button->click();
    }
    QStringList column(QTableWidget* t, int c) const {
        QStringList out;
        for (int r = 0; r < t->rowCount(); ++r) out << (t->item(r, c) ? t->item(r, c)->text() : QString());
        return out;
    }
    void tick(QTableWidget* t, int row) { t->item(row, 0)->setCheckState(Qt::Checked); }
    bool ticked(QTableWidget* t, int row) const { return t->item(row, 0)->checkState() == Qt::Checked; }
    void jump_to(const QString& page) {
        tab->go_to_page_input->setText(page);
        QTest::keyClick(tab->go_to_page_input, Qt::Key_Return);
    }
    bool has_line_starting(const std::string& prefix) const {
        const auto all = lines();
        return std::any_of(all.begin(), all.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }
    QString task_cell(int row, int column) const { return tab->task_list_table->item(row, column)->text(); }
    // Waits until the saves handed to the task file's writer are written and their outcomes
    // have come back to this thread.
    void saved() {
        controller->mass_messaging().task_file_writer().flush();
        QApplication::processEvents();
    }
    // Queues a task to the ticked contacts with the content rows given, and waits for its save.
    void queue(const std::vector<int>& content_rows, const QString& start = "06:18") {
        for (int r : content_rows) tick(tab->message_content_table, r);
        tab->start_time_edit->setText(start);
        tab->add_task_button->click();
        saved();
    }
};

TEST_F(MassMessageTabTest, BeforeTheFirstLoadOnlyTheRefusalsAnswer) {
    for (QWidget* w : std::initializer_list<QWidget*>{tab->first_page_button, tab->previous_page_button,
                                                      tab->next_page_button, tab->last_page_button,
                                                      tab->go_to_page_input, tab->page_size_input,
                                                      tab->select_all_checkbox})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_EQ(tab->page_info_label->text(), "第 0/0 页");
    tab->filter_button->click();
    tab->load_contacts_button->click();
    view->general_tab->group_message_content_edit->setText(" ");
    tab->load_message_content_button->click();
    tab->add_task_button->click();
    tab->execute_tasks_button->click();
    tab->stop_mass_message_button->setEnabled(true);
    tab->stop_mass_message_button->click();
    EXPECT_EQ(boxes, (QStringList{"提示|请先加载联系人数据！", "文件路径为空|请先在『通用配置』中设置通讯录文件路径。",
                                  "文件路径为空|请先在『通用配置』中设置群发内容模板文件路径。",
                                  "未选择联系人|请先在左侧表格中选择要群发的联系人。", "未选择任务|请先选择任务"}));
    EXPECT_TRUE(has_line("⚠️ 请先在『通用配置』中设置通讯录文件路径！"));
    EXPECT_TRUE(has_line("没有正在运行的群发任务，无法停止。"));
}

// A failure in the strip goes with the operator's next press; the buttons below it must not
// move out from under the pointer before the release, or the press clicks nothing.
TEST_F(MassMessageTabTest, APressWhileAFailureShowsClicksTheButtonUnderThePointer) {
    view->resize(800, 700);
    view->show();
    view->tab_widget->setCurrentWidget(tab);
    view->operator_notice->clear_notice();
    for (int i = 0; i < 8; ++i) QApplication::processEvents();
    QPushButton* button = tab->add_task_button;
    const auto place = [&] { return button->mapTo(view, QPoint(0, 0)); };
    const QPoint before = place();
    tab->delete_tasks_button->click();  // nothing ticked: a failure under the tabs
    for (int i = 0; i < 8; ++i) QApplication::processEvents();
    ASSERT_TRUE(view->operator_notice->shows_failure());
    EXPECT_EQ(place(), before) << "the notice moved the buttons";
    boxes.clear();
    // The pointer stays where it was pressed; the release reaches the button where it then is.
    const QPoint pointer = button->mapTo(view, button->rect().center());
    QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
    for (int i = 0; i < 8; ++i) QApplication::processEvents();  // the time a hand takes
    QTest::mouseRelease(button, Qt::LeftButton, {}, button->mapFrom(view, pointer));
    EXPECT_EQ(boxes, QStringList{"未选择联系人|请先在左侧表格中选择要群发的联系人。"});
    EXPECT_EQ(view->operator_notice->notice_text(), "未选择联系人：请先在左侧表格中选择要群发的联系人。");
    view->operator_notice->clear_notice();
    for (int i = 0; i < 8; ++i) QApplication::processEvents();
    EXPECT_EQ(place(), before);
    EXPECT_GE(view->operator_notice->height(), view->operator_notice->fontMetrics().height()) << "the blank line keeps its room";
}

TEST_F(MassMessageTabTest, FilterPagesAndTicksAcrossPages) {
    tab->name_filter->setText("联系人1");
    tab->page_size_input->setValue(10);
    numbered_workbook(30);
    // The keyword left in the field waits for 筛选.
    EXPECT_EQ(tab->contacts_table_widget->rowCount(), 10);
    EXPECT_EQ(tab->page_info_label->text(), "第 1/3 页");
    EXPECT_FALSE(tab->first_page_button->isEnabled());
    EXPECT_FALSE(tab->previous_page_button->isEnabled());
    EXPECT_TRUE(tab->next_page_button->isEnabled());
    EXPECT_TRUE(tab->last_page_button->isEnabled());
    EXPECT_EQ(tab->label_filter->count(), 3);  // 全部, 同事, 客户

    jump_to("3");
    EXPECT_TRUE(has_line("✅ 已跳转到第 3 页。"));
    EXPECT_EQ(column(tab->contacts_table_widget, 1).front(), "联系人20");
    EXPECT_FALSE(tab->next_page_button->isEnabled());

    // A tick on page 2 survives a trip to page 1 and back; paging keeps the count.
    tab->previous_page_button->click();
    tick(tab->contacts_table_widget, 3);  // 联系人13
    EXPECT_EQ(tab->selected_count_label->text(), "已选择: 1 个");
    tab->first_page_button->click();
    EXPECT_FALSE(ticked(tab->contacts_table_widget, 3));
    tab->next_page_button->click();
    EXPECT_TRUE(ticked(tab->contacts_table_widget, 3));
    EXPECT_EQ(tab->selected_count_label->text(), "已选择: 1 个");

    tab->filter_button->click();  // 联系人1, 联系人10..19
    EXPECT_EQ(tab->page_info_label->text(), "第 2/2 页");
    EXPECT_EQ(column(tab->contacts_table_widget, 1), QStringList{"联系人19"});
    tab->label_filter->setCurrentText("客户");  // a drop-down change filters at once: the odd ones
    EXPECT_EQ(tab->page_info_label->text(), "第 1/1 页");
    EXPECT_EQ(column(tab->contacts_table_widget, 3),
              (QStringList{"wxid_1", "wxid_11", "wxid_13", "wxid_15", "wxid_17", "wxid_19"}));
    EXPECT_TRUE(ticked(tab->contacts_table_widget, 2));  // 联系人13
}

TEST_F(MassMessageTabTest, SelectAllBoxIsTriStateOverTheFilteredList) {
    tab->page_size_input->setValue(10);
    numbered_workbook(40);
    tab->label_filter->setCurrentText("同事");  // 20 filtered over 2 pages
    for (int r = 0; r < 5; ++r) tick(tab->contacts_table_widget, r);
    tab->last_page_button->click();
    for (int r = 0; r < 5; ++r) tick(tab->contacts_table_widget, r);
    EXPECT_EQ(tab->select_all_checkbox->checkState(), Qt::PartiallyChecked);

    tab->label_filter->setCurrentText("客户");
    tick(tab->contacts_table_widget, 0);  // wxid_1 stays selected outside the next filter
    tab->label_filter->setCurrentText("同事");

    tab->select_all_checkbox->click();
    EXPECT_EQ(tab->select_all_checkbox->checkState(), Qt::Checked);
    EXPECT_TRUE(has_line("✅ 已全选所有 20 条过滤后的联系人。"));
    EXPECT_EQ(tab->selected_count_label->text(), "已选择: 21 个");
    tab->select_all_checkbox->click();
    EXPECT_EQ(tab->select_all_checkbox->checkState(), Qt::Unchecked);
    EXPECT_EQ(tab->selected_count_label->text(), "已选择: 1 个");
    for (int r = 0; r < tab->contacts_table_widget->rowCount(); ++r)
        EXPECT_FALSE(ticked(tab->contacts_table_widget, r));
}

TEST_F(MassMessageTabTest, ContextMenuCopiesTheRowsWechatId) {
    load_demo();
    QTableWidget* t = tab->contacts_table_widget;
    const int below = t->rowViewportPosition(t->rowCount() - 1) + t->rowHeight(t->rowCount() - 1) + 5;
    EXPECT_EQ(tab->contacts_context_menu(QPoint(10, below)), nullptr);
    std::unique_ptr<QMenu> menu(tab->contacts_context_menu(QPoint(10, t->rowViewportPosition(1) + 2)));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "复制微信号");
    menu->actions()[0]->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), t->item(1, 3)->text());
}

TEST_F(MassMessageTabTest, QueueRunAndWatchTheDemoChatsReceive) {
    load_demo();
    ASSERT_EQ(tab->message_content_table->columnCount(), 3);
    EXPECT_EQ(tab->message_content_table->horizontalHeaderItem(1)->text(), "类型");
    const QStringList types = column(tab->message_content_table, 1);
    const int text_row = types.indexOf("文本");
    const int file_row = types.indexOf("附件");
    ASSERT_GE(text_row, 0);
    ASSERT_GE(file_row, 0);
    const QString text = tab->message_content_table->item(text_row, 2)->text();

    // The front client's chats (运营小号: 孙八, 钱七) are in the workbook with the tag 客户.
    tab->label_filter->setCurrentText("客户");
    tab->select_all_checkbox->click();
    const QList<QStringList> chosen = controller->mass_messaging().get_selected_contacts_data();
    ASSERT_FALSE(chosen.isEmpty());

    queue({text_row, file_row}, "6");
    EXPECT_EQ(boxes.back(), "时间格式错误|请输入完整的时间，格式为 HH:MM（例如 09:30）。");
    // Typed, an impossible time stays as typed and is refused the same way.
    for (const char* typed : {"25:99", "9:75"}) {
        boxes.clear();
        tab->start_time_edit->clear();
        QTest::keyClicks(tab->start_time_edit, typed);
        EXPECT_EQ(tab->start_time_edit->text(), typed);
        tab->add_task_button->click();
        EXPECT_EQ(boxes, QStringList{"时间格式错误|请输入完整的时间，格式为 HH:MM（例如 09:30）。"}) << typed;
        EXPECT_EQ(tab->task_list_table->rowCount(), 0) << typed;
    }
    tab->start_time_edit->setText("9:00");  // the virtual clock reads 09:00:00
    tab->add_task_button->click();
    saved();
    ASSERT_EQ(tab->task_list_table->rowCount(), 1);
    EXPECT_EQ(task_cell(0, 2), "待执行");
    EXPECT_EQ(tab->task_list_table->horizontalHeaderItem(5)->text(), "开始时间");
    EXPECT_EQ(task_cell(0, 5), "9:00");
    EXPECT_EQ(tab->task_list_table->horizontalHeaderItem(6)->text(), "首次发送");
    EXPECT_EQ(task_cell(0, 6), "立即");
    EXPECT_EQ(task_cell(0, 3), QString("0/%1").arg(chosen.size()));
    EXPECT_EQ(task_cell(0, 4), QString("联系人: %1个, 消息: %2 | [附件: 产品介绍.pdf]")
                                   .arg(chosen.size())
                                   .arg(text.left(20)));
    EXPECT_TRUE(has_line("✅ 任务 ID 1 已加入队列。"));

    tick(tab->task_list_table, 0);
    tab->execute_tasks_button->click();
    ASSERT_TRUE(wait_until([&] { return has_line("✅ 所有任务执行完成"); }));
    ASSERT_TRUE(wait_until([&] { return task_cell(0, 2) == "已完成"; }));
    SCOPED_TRACE(lines().back());
    for (const char* name : {"孙八", "钱七"}) {
        const sim::SimChat* chat = demo->client_at(1).chat(name);
        ASSERT_NE(chat, nullptr);
        ASSERT_EQ(chat->sent().size(), 2u) << name;
        EXPECT_EQ(chat->sent()[0].text, text.toStdString());
        EXPECT_EQ(chat->sent()[1].text, "产品介绍.pdf");
    }
    EXPECT_TRUE(has_line("🗣️ 打开 孙八 对话窗口..."));
    EXPECT_FALSE(tab->stop_mass_message_button->isEnabled());
    saved();  // the status's save is written on the writer's thread
    const std::string file = read_file(path("config/mass_message_tasks.json"));
    EXPECT_NE(file.find("\"status\": \"已完成\""), std::string::npos) << file;
    EXPECT_NE(file.find("\"progress\": 2"), std::string::npos) << file;
    EXPECT_EQ(task_cell(0, 3), QString("2/%1").arg(chosen.size()));
    EXPECT_EQ(tab->task_list_table->item(0, 0)->flags() & Qt::ItemIsUserCheckable, 0);  // finished: no tick box
}

// 发送账号 lists the accounts of the last refresh; a task keeps the one chosen and is sent from
// that client although the other client is in front. Before a refresh a task has no account.
TEST_F(MassMessageTabTest, ATaskIsSentFromTheAccountChosenForIt) {
    load_demo();
    EXPECT_EQ(tab->send_account_combo->count(), 0);
    EXPECT_TRUE(tab->send_account_combo->toolTip().contains("刷新微信列表")) << tab->send_account_combo->toolTip().toStdString();
    const int text_row = column(tab->message_content_table, 1).indexOf("文本");
    ASSERT_GE(text_row, 0);
    const QString text = tab->message_content_table->item(text_row, 2)->text();
    tab->name_filter->setText("张三");
    tab->filter_button->click();
    tab->select_all_checkbox->click();
    queue({text_row}, "9:00");
    ASSERT_EQ(tab->task_list_table->rowCount(), 1);
    EXPECT_EQ(tab->task_list_table->horizontalHeaderItem(7)->text(), "发送账号");
    EXPECT_EQ(task_cell(0, 7), "");
    EXPECT_EQ(read_file(path("config/mass_message_tasks.json")).find("\"account\""), std::string::npos);

    ASSERT_TRUE(refresh_instances());
    ASSERT_EQ(tab->send_account_combo->count(), 2);
    const int first = tab->send_account_combo->findData("wxid_korvane_demo1");
    ASSERT_GE(first, 0);
    EXPECT_EQ(tab->send_account_combo->itemText(first), "小柯助手 (wxid_korvane_demo1)");
    tab->send_account_combo->setCurrentIndex(first);
    queue({text_row}, "9:00");
    ASSERT_EQ(tab->task_list_table->rowCount(), 2);
    EXPECT_EQ(task_cell(1, 7), "wxid_korvane_demo1");
    EXPECT_NE(read_file(path("config/mass_message_tasks.json")).find("\"account\": \"wxid_korvane_demo1\""),
              std::string::npos);

    // The other client in front: the task without an account goes there and finds nobody.
    for (const platform::UiElement& w : platform::UiElement::desktop_root(demo->memory()).child_elements())
        if (w.ProcessId() == demo->client_at(1).pid() && w.Name() == "微信") w.activate();
    ASSERT_EQ(platform::UiElement::desktop_root(demo->memory()).find_first(platform::ControlType::Window,
                                                                           platform::Conditions::by_name("微信"), 1)
                  .ProcessId(),
              demo->client_at(1).pid());
    const std::size_t before = demo->client_at(0).chat("张三")->sent().size();
    tick(tab->task_list_table, 0);
    tick(tab->task_list_table, 1);
    tab->execute_tasks_button->click();
    ASSERT_TRUE(wait_until([&] { return has_line_starting("⚠️ 群发任务执行结束") || has_line("✅ 所有任务执行完成"); }));
    ASSERT_TRUE(wait_until([&] { return task_cell(1, 2) == "已完成"; }));
    EXPECT_EQ(task_cell(0, 2), "失败");
    const sim::SimChat* chat = demo->client_at(0).chat("张三");
    ASSERT_NE(chat, nullptr);
    ASSERT_EQ(chat->sent().size(), before + 1);
    EXPECT_EQ(chat->sent().back().text, text.toStdString());
}

// 加入队列 of 100,000 recipients (a 28 MB file) shows the task at once and writes the file on
// a thread of its own: the click returns while the write is held, and the task counts as
// queued only once the file holds it.
TEST_F(MassMessageTabTest, QueueingAHundredThousandRecipientsWritesTheFileOffTheWindowsThread) {
    numbered_workbook(100000);
    view->general_tab->group_message_content_edit->setText("demo/群发消息.csv");
    tab->load_message_content_button->click();
    tab->select_all_checkbox->click();
    std::atomic<bool> release{false};
    std::atomic<bool> held{false};
    controller->mass_messaging().task_file_writer().set_before_write([&] {
        held = true;
        for (int i = 0; i < 5000 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    tick(tab->message_content_table, 0);
    tab->start_time_edit->setText("9:00");
    tab->add_task_button->click();

    ASSERT_TRUE(wait_until([&] { return held.load(); }));
    ASSERT_EQ(tab->task_list_table->rowCount(), 1);
    EXPECT_EQ(task_cell(0, 2), "待执行");
    EXPECT_EQ(task_cell(0, 3), "0/100000");
    EXPECT_EQ(view->run_status_bar->action_text(), "加入队列：正在保存任务 1（100000 个联系人）…");
    EXPECT_FALSE(has_line("✅ 任务 ID 1 已加入队列。"));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path("config/mass_message_tasks.json"))));

    release = true;
    ASSERT_TRUE(wait_until([&] { return has_line("✅ 任务 ID 1 已加入队列。"); }));
    EXPECT_EQ(view->run_status_bar->action_text(), "加入队列：任务 1 已保存");
    const auto file = nlohmann::ordered_json::parse(read_file(path("config/mass_message_tasks.json")));
    ASSERT_EQ(file.size(), 1u);
    EXPECT_EQ(file[0]["contacts"].size(), 100000u);
    EXPECT_EQ(file[0]["contacts"][99999][0], "联系人99999");
    EXPECT_EQ(file[0]["total_to_send"], 100000);
    controller->mass_messaging().task_file_writer().set_before_write({});
}

// 加入队列 whose task the file cannot hold shows no row for it and says why in a box.
TEST_F(MassMessageTabTest, ATaskTheFileCannotHoldGetsNoRowAndABox) {
    load_demo();
    tab->select_all_checkbox->click();
    queue({0});
    ASSERT_EQ(tab->task_list_table->rowCount(), 1);
    // Root writes anywhere: a file where the config folder was refuses every writer.
    QDir(QString::fromStdString(path("config"))).removeRecursively();
    write_file(path("config"), "");
    boxes.clear();
    queue({0});

    EXPECT_EQ(tab->task_list_table->rowCount(), 1);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("加入队列失败|任务未能保存到 ")) << boxes[0].toStdString();
    EXPECT_TRUE(has_line_starting("❌ 任务未能保存到 "));
    EXPECT_FALSE(has_line("✅ 任务 ID 2 已加入队列。"));
    QFile::remove(QString::fromStdString(path("config")));
}

// Stopped in its first rest and run again: the journal says who got the task, so nobody gets it
// twice, and 运行记录 shows one 完成 row per recipient (also from a double click on the task).
TEST_F(MassMessageTabTest, AStoppedTaskRunAgainSendsNobodyTwiceAndTheJournalShowsIt) {
    load_demo();
    const int text_row = column(tab->message_content_table, 1).indexOf("文本");
    ASSERT_GE(text_row, 0);
    tab->label_filter->setCurrentText("客户");
    tab->select_all_checkbox->click();
    tab->send_count_spinbox->setValue(1);
    tab->rest_time_spinbox->setValue(200);
    queue({text_row}, "9:00");
    tick(tab->task_list_table, 0);
    tab->execute_tasks_button->click();
    ASSERT_TRUE(wait_until([&] { return has_line_starting("😴 已发送 1 个"); }));
    tab->stop_mass_message_button->click();
    ASSERT_TRUE(wait_until([&] { return !controller->mass_messaging().is_running(); }));
    ASSERT_TRUE(wait_until([&] { return task_cell(0, 2) == "已取消"; }));
    ASSERT_NE(tab->task_list_table->item(0, 0)->flags() & Qt::ItemIsUserCheckable, 0);  // can run again

    tick(tab->task_list_table, 0);
    tab->execute_tasks_button->click();
    ASSERT_TRUE(wait_until([&] { return has_line("✅ 所有任务执行完成"); }));
    EXPECT_TRUE(has_line_starting("📒 任务 1 的运行记录中已有 1 个联系人发送完成"));
    EXPECT_TRUE(has_line_starting("任务 1 完成：发送 2/"));
    for (const char* name : {"孙八", "钱七"}) {
        const sim::SimChat* chat = demo->client_at(1).chat(name);
        ASSERT_NE(chat, nullptr);
        EXPECT_EQ(chat->sent().size(), 1u) << name;
    }

    view::JournalTab* journal = view->journal_tab;
    journal->kind_filter->setCurrentIndex(journal->kind_filter->findData(QString("mass_message")));
    journal->outcome_filter->setCurrentIndex(journal->outcome_filter->findData(QString("done")));
    QStringList reached;
    for (int r = 0; r < journal->journal_table->rowCount(); ++r) reached << journal->journal_table->item(r, 3)->text();
    reached.sort();
    EXPECT_EQ(reached, (QStringList{"孙八", "钱七"}));

    // The task's own rows, failed ones too (contacts of the other client are not found).
    view->tab_widget->setCurrentWidget(tab);
    const QRect cell = tab->task_list_table->visualItemRect(tab->task_list_table->item(0, 1));
    // A double click is a press, a release and the double-click event on the pressed cell.
    QTest::mouseClick(tab->task_list_table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mousePress(tab->task_list_table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(tab->task_list_table->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(view->tab_widget->currentWidget(), journal);
    EXPECT_EQ(journal->outcome_filter->currentIndex(), 0);
    ASSERT_GE(journal->journal_table->rowCount(), 2);
    for (int r = 0; r < journal->journal_table->rowCount(); ++r) EXPECT_EQ(journal->journal_table->item(r, 8)->text(), "1");
    journal->export_rows();
    EXPECT_TRUE(has_line_starting("✅ 已导出 "));
}

TEST_F(MassMessageTabTest, StopEndsTheRunAndCleanRemovesWhatFinished) {
    load_demo();
    tick(tab->contacts_table_widget, 0);
    queue({0}, "9:18");  // 1080 s away on the virtual clock
    queue({0}, "9:18");
    ASSERT_EQ(tab->task_list_table->rowCount(), 2);
    tick(tab->task_list_table, 0);
    tick(tab->task_list_table, 1);
    tab->execute_tasks_button->click();
    ASSERT_TRUE(wait_until([&] { return task_cell(0, 2) == "进行中"; }));
    EXPECT_TRUE(tab->stop_mass_message_button->isEnabled());
    tab->execute_tasks_button->click();  // one run at a time
    EXPECT_EQ(boxes.back(), "任务执行中|已有群发任务正在执行，请先停止或等待其完成。");

    // Closing the window asks first, naming the run; no keeps the window and the run.
    answer_yes = false;
    EXPECT_FALSE(view->close());
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.back(), "关闭 Korvane|正在运行：群发任务。\n关闭窗口将停止这些任务。确定关闭吗？");
    EXPECT_TRUE(controller->mass_messaging().is_running());

    tab->stop_mass_message_button->click();
    EXPECT_FALSE(tab->stop_mass_message_button->isEnabled());
    EXPECT_TRUE(has_line("收到停止群发任务请求..."));
    EXPECT_TRUE(has_line("正在停止群发任务，请稍候..."));
    ASSERT_TRUE(wait_until([&] { return task_cell(0, 2) == "已取消"; }));
    ASSERT_TRUE(wait_until([&] { return !controller->mass_messaging().is_running(); }));
    EXPECT_EQ(task_cell(1, 2), "待执行");
    EXPECT_FALSE(has_line("✅ 所有任务执行完成"));

    // 删除 takes the ticked waiting task; 清理 the cancelled one.
    controller->mass_messaging().load_mass_message_tasks();  // a refill, as at the next start
    ASSERT_EQ(tab->task_list_table->rowCount(), 2);
    tick(tab->task_list_table, 1);
    // 删除 and 清理 cannot be undone: each asks first, and no leaves the queue as it was.
    tab->delete_tasks_button->click();
    tab->clean_tasks_button->click();
    EXPECT_EQ(questions.mid(1), (QStringList{"删除任务|确定删除选中的 1 个任务吗？删除后无法恢复。",
                                             "清理任务|确定清理 1 个已完成/已取消的任务吗？清理后无法恢复。"}));
    EXPECT_EQ(tab->task_list_table->rowCount(), 2);
    EXPECT_FALSE(has_line("已删除 1 个任务"));
    answer_yes = true;
    tab->delete_tasks_button->click();
    EXPECT_TRUE(has_line("已删除 1 个任务"));
    tab->clean_tasks_button->click();
    EXPECT_TRUE(has_line("🗑️ 已删除 1 个已完成/已取消的任务。"));
    // With nothing to delete there is nothing to confirm.
    tab->clean_tasks_button->click();
    tab->delete_tasks_button->click();
    EXPECT_EQ(questions.size(), 5);
    EXPECT_TRUE(has_line("没有选择任务！"));
    EXPECT_EQ(view->operator_notice->notice_text(), "没有选择任务！");
    EXPECT_EQ(tab->task_list_table->rowCount(), 0);
    saved();
    EXPECT_EQ(read_file(path("config/mass_message_tasks.json")), "[]");
}

TEST_F(MassMessageTabTest, StatusBarFollowsARunItsRestsAndItsStop) {
    using flow::Activity;
    // Each mass-messaging status as the bar shows it: its text, and "v/m" while the bar shows.
    std::vector<QString> seen;
    QObject::connect(controller.get(), &controller::WeixinController::run_status_signal, view,
                     [&](const flow::RunStatus& s) {
                         if (s.activity != Activity::MassMessaging) return;
                         const QProgressBar& bar = view->run_status_bar->progress_of(Activity::MassMessaging);
                         QString shown = view->run_status_bar->text_of(Activity::MassMessaging);
                         if (!bar.isHidden()) shown += QString(" [%1/%2]").arg(bar.value()).arg(bar.maximum());
                         seen.push_back(shown);
                     });
    const auto index_of = [&](const QString& text) {
        return std::find(seen.begin(), seen.end(), text) - seen.begin();
    };
    EXPECT_EQ(view->run_status_bar->text_of(Activity::MassMessaging), "群发：空闲");

    load_demo();
    tab->label_filter->setCurrentText("客户");
    tab->select_all_checkbox->click();
    const QList<QStringList> chosen = controller->mass_messaging().get_selected_contacts_data();
    ASSERT_EQ(chosen.size(), 2);
    tab->send_count_spinbox->setValue(1);
    tab->rest_time_spinbox->setValue(5);
    queue({0}, "9:01");  // 60 s away on the virtual clock
    tick(tab->task_list_table, 0);
    tab->execute_tasks_button->click();
    ASSERT_TRUE(wait_until([&] { return !controller->mass_messaging().is_running() && index_of("群发：空闲 · 已结束") < long(seen.size()); }));
    SCOPED_TRACE(seen.back().toStdString());
    const QString first = chosen[0][0];
    const QString second = chosen[1][0];
    // The moments of the run, in order: start, the wait counting down, each send with the
    // bar at the contacts sent so far, each rest counting down to the next send, the end.
    const std::vector<QString> moments{
        "群发：运行中 · 启动中",
        "群发：运行中 · 任务 1 · 等待开始（60 秒后） [0/2]",
        "群发：运行中 · 任务 1 · 等待开始（1 秒后） [0/2]",
        "群发：运行中 · 任务 1 · 发送给 " + first + " [0/2]",
        "群发：运行中 · 任务 1 · 休息，下次发送（5 秒后） [1/2]",
        "群发：运行中 · 任务 1 · 休息，下次发送（1 秒后） [1/2]",
        "群发：运行中 · 任务 1 · 发送给 " + second + " [1/2]",
        "群发：运行中 · 任务 1 · 休息，下次发送（5 秒后） [2/2]",
        "群发：运行中 · 任务 1 · 已完成 [2/2]",
        "群发：空闲 · 已结束",
    };
    long previous = -1;
    for (const QString& m : moments) {
        const long at = index_of(m);
        ASSERT_LT(at, long(seen.size())) << m.toStdString();
        EXPECT_GT(at, previous) << m.toStdString();
        previous = at;
    }
    EXPECT_EQ(seen.back(), "群发：空闲 · 已结束");

    // A stop during the wait: "stopping…" until the run's thread has ended, then idle.
    seen.clear();
    queue({0}, "9:30");
    tick(tab->task_list_table, 1);
    tab->execute_tasks_button->click();
    ASSERT_TRUE(wait_until([&] { return std::any_of(seen.begin(), seen.end(), [](const QString& t) { return t.contains("等待开始"); }); }));
    tab->stop_mass_message_button->click();
    EXPECT_EQ(view->run_status_bar->text_of(Activity::MassMessaging), "群发：正在停止…");
    ASSERT_TRUE(wait_until([&] { return index_of("群发：空闲 · 已结束") < long(seen.size()); }));
    const long stopping = index_of("群发：正在停止…");
    ASSERT_LT(stopping, long(seen.size()));
    // Reports still queued from the run do not take "stopping…" back.
    for (long i = stopping + 1; i + 1 < long(seen.size()); ++i) EXPECT_EQ(seen[i], "群发：正在停止…");
    EXPECT_EQ(seen.back(), "群发：空闲 · 已结束");
}

TEST_F(MassMessageTabTest, UnreadableWorkbookAndTaskFileLoseNothing) {
    write_file(path("broken.xlsx"), "not a workbook");
    view->general_tab->contacts_file_path_edit->setText("broken.xlsx");
    ASSERT_TRUE(load_contacts());
    // The operator reads what is wrong in their words, on the tab; the log file keeps the
    // parser's own text.
    const std::string said = "❌ 加载联系人文件时发生错误：文件不是有效的 Excel 文件（可能已损坏或不是 .xlsx）";
    EXPECT_TRUE(has_line(said));
    EXPECT_EQ(view->operator_notice->notice_text().toStdString(), said);
    EXPECT_TRUE(view->operator_notice->isVisibleTo(view));
    EXPECT_NE(read_file(log_file->path().string()).find("❌ 加载联系人文件时发生错误：the file is not a valid zip container"), std::string::npos);
    EXPECT_EQ(tab->page_info_label->text(), "第 0/0 页");
    tab->now_button->click();  // the next action
    EXPECT_EQ(view->operator_notice->notice_text(), "");
    EXPECT_EQ(view->operator_notice->text().trimmed(), "");

    stop_app();
    write_file(path("config/mass_message_tasks.json"), "[{\"ID\": 1,");
    start_app();
    EXPECT_TRUE(has_line_starting("加载群发任务列表失败，JSON文件格式错误: "));
    EXPECT_EQ(read_file(path("config/mass_message_tasks.json.unreadable")), "[{\"ID\": 1,");
}

TEST_F(MassMessageTabTest, TabFitsTheDefaultWindow) {
    QApplication::processEvents();
    view->tab_widget->setCurrentWidget(tab);
    QApplication::processEvents();
    EXPECT_EQ(view->size(), QSize(800, 700));  // the tab does not widen the window
    // Nor do long status texts.
    flow::RunStatus resting{flow::Activity::MassMessaging, flow::RunStatus::State::Running,
                            "任务 12 · 休息，下次发送给一位名字很长很长很长的联系人", 1, 2};
    resting.next_in_seconds = 3599;
    controller->run_status_signal(resting);
    view->run_status_bar->show_action("刷新微信列表：等待其他任务让出微信窗口…");
    QApplication::processEvents();
    EXPECT_EQ(view->size(), QSize(800, 700));
    EXPECT_EQ(tab->findChild<QScrollArea*>(), nullptr);
    EXPECT_LE(tab->minimumSizeHint().width(), tab->width());
    for (QWidget* w : std::initializer_list<QWidget*>{tab->clean_tasks_button, tab->delete_tasks_button,
                                                      tab->select_all_checkbox, tab->source_filter}) {
        const QRect r(w->mapTo(tab, QPoint(0, 0)), w->size());
        EXPECT_TRUE(tab->rect().contains(r)) << w->objectName().toStdString();
    }
}

}  // namespace
}  // namespace korvane::testing
