// The window on a fleet's shared queue, through the whole app on the simulated desktop and a
// real PostgreSQL server: the 群发消息 tab shows every PC's tasks with the PC holding each and
// its progress; 加入队列, 删除 and 清理 act on the shared queue; the window's own run claims
// like an agent; 运行记录 shows this PC's or every PC's rows; a server that is away or refuses
// shows on the tab; the fleet settings go to config/fleet.ini and the password to the store.

#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QSpinBox>
#include <filesystem>

#include "controller/fleet_agent.h"
#include "pg_cluster.h"
#include "shell_fixture.h"
#include "utils/fleet/fleet_store.h"
#include "view/general_tab.h"
#include "view/journal_tab.h"
#include "view/mass_message_tab.h"

namespace korvane::testing {
namespace {

using namespace std::chrono_literals;

// Columns of the task table.
constexpr int kStatus = 2, kProgress = 3, kDescription = 4, kFirstSend = 6, kAccount = 7, kHolder = 8;

const std::string kTwoChats =
    R"({"contacts":[["孙八"],["钱七"]],"messages":[["文本","你好"]],"send_count":10,"rest_time":0,"start_time":"09:00"})";

class FleetWindowTest : public ShellTest {
protected:
    std::string db;
    std::unique_ptr<fleet::Pg> pg_b;
    std::unique_ptr<fleet::FleetStore> pc_b;  // another PC of the fleet
    view::MassMessageTab* tab = nullptr;

    void SetUp() override {
        ShellTest::SetUp();
        KORVANE_REQUIRE_POSTGRES();
        db = PgCluster::shared().fresh_database();
        pg_b = std::make_unique<fleet::Pg>(db);
        pc_b = std::make_unique<fleet::FleetStore>(*pg_b, "pc-b", 60s);
        pc_b->migrate();
        std::filesystem::create_directories(path("demo"));
        for (const char* f : {"通讯录.xlsx", "群发消息.csv"})
            std::filesystem::copy_file(std::string(KORVANE_SOURCE_DIR "/demo/") + f, path(QString("demo/") + f));
    }

    void start_fleet_app(const std::string& database) {
        write_file(path("config/fleet.ini"), "[Fleet]\ndatabase = " + database + "\npc_name = pc-win\nclaim_timeout = 60\n");
        start_app();
        tab = view->mass_message_tab;
        ASSERT_TRUE(shown());
    }
    // Runs the event loop until the tab's request on the shared queue and every read asked for
    // are shown.
    bool shown() {
        return wait_until([this] {
            return !controller->mass_messaging().fleet_request_running() && controller->mass_messaging().fleet_read_settled();
        });
    }
    // Looks at the shared queue now rather than at the next tick of the tab's timer.
    void look() {
        controller->mass_messaging().refresh_fleet();
        ASSERT_TRUE(shown());
    }
    QString cell(int row, int column) const {
        const QTableWidgetItem* item = tab->task_list_table->item(row, column);
        return item ? item->text() : QString();
    }
    QStringList accounts_offered() const {
        QStringList out;
        for (int i = 0; i < tab->send_account_combo->count(); ++i) out << tab->send_account_combo->itemData(i).toString();
        return out;
    }
    void load_demo() {
        view->general_tab->contacts_file_path_edit->setText("demo/通讯录.xlsx");
        ASSERT_TRUE(load_contacts());
        view->general_tab->group_message_content_edit->setText("demo/群发消息.csv");
        tab->load_message_content_button->click();
        tab->contacts_table_widget->item(0, 0)->setCheckState(Qt::Checked);
        tab->contacts_table_widget->item(1, 0)->setCheckState(Qt::Checked);
        tab->message_content_table->item(0, 0)->setCheckState(Qt::Checked);
    }
    void queue_from_window(const QString& account, const QString& start) {
        tab->send_account_combo->setCurrentIndex(tab->send_account_combo->findData(account));
        tab->start_time_edit->setText(start);
        tab->add_task_button->click();
        ASSERT_TRUE(shown());
    }
    bool has_line_starting(const std::string& prefix) const {
        const auto all = lines();
        return std::any_of(all.begin(), all.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }
    static journal::Row sent_row(const std::string& account, const std::string& target) {
        journal::Row r;
        r.at = "2024-03-05 08:00:00";
        r.account = account;
        r.kind = journal::kind::kMassMessage;
        r.target = target;
        r.preview = "你好";
        r.outcome = journal::Outcome::Done;
        r.run = "群发-pc-b";
        return r;
    }
    // The 电脑 and 对象 cells of the journal table.
    // The shared journal's rows once the tab's read of them is shown.
    std::vector<std::pair<QString, QString>> journal_rows() {
        EXPECT_TRUE(wait_until([this] { return !view->journal_tab->reading_fleet(); }));
        std::vector<std::pair<QString, QString>> out;
        QTableWidget* t = view->journal_tab->journal_table;
        for (int r = 0; r < t->rowCount(); ++r) out.emplace_back(t->item(r, 9)->text(), t->item(r, 3)->text());
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(FleetWindowTest, TheTabShowsEveryPcsTasksWithTheirHolderAndProgress) {
    pc_b->heartbeat({"wxid_b"});
    const std::int64_t held = pc_b->add_task("wxid_b", kTwoChats, 2);
    pc_b->add_task("wxid_elsewhere", kTwoChats, 2);
    const auto claim = pc_b->claim_next({"wxid_b"});
    ASSERT_TRUE(claim);
    ASSERT_EQ(claim->task_id, held);
    ASSERT_TRUE(pc_b->report(*claim, "进行中", 1, 2));

    start_fleet_app(db);
    ASSERT_EQ(tab->task_list_table->rowCount(), 2);
    EXPECT_FALSE(tab->task_list_table->isColumnHidden(kHolder));
    EXPECT_EQ((QStringList{cell(0, kStatus), cell(0, kProgress), cell(0, kAccount), cell(0, kHolder)}),
              (QStringList{"进行中", "1/2", "wxid_b", "pc-b"}));
    EXPECT_EQ(cell(0, kDescription), "联系人: 2个, 消息: 你好");
    EXPECT_EQ((QStringList{cell(1, kStatus), cell(1, kProgress), cell(1, kHolder)}), (QStringList{"待执行", "0/2", ""}));
    EXPECT_TRUE(tab->fleet_status_label->isVisibleTo(tab));
    EXPECT_EQ(tab->fleet_state(), "群发队列：本机 pc-win，1 台电脑在线，2 个任务");
    EXPECT_EQ(accounts_offered(), QStringList{"wxid_b"});

    // The other PC goes on: the tab follows by itself, keeping the operator's tick.
    tab->task_list_table->item(1, 0)->setCheckState(Qt::Checked);
    ASSERT_TRUE(pc_b->report(*claim, "进行中", 2, 2));
    ASSERT_TRUE(pc_b->release(*claim, "已完成"));
    ASSERT_TRUE(wait_until([&] { return cell(0, kStatus) == "已完成"; }));
    EXPECT_EQ(cell(0, kProgress), "2/2");
    EXPECT_EQ(tab->ticked_task_ids(), std::vector<std::int64_t>{held + 1});
}

TEST_F(FleetWindowTest, QueueDeleteAndCleanActOnTheSharedQueue) {
    start_fleet_app(db);
    load_demo();
    // No PC has reported an account, and a fleet task must name one.
    queue_from_window("", "09:00");
    EXPECT_TRUE(boxes.last().startsWith("未选择发送账号|")) << boxes.last().toStdString();
    EXPECT_TRUE(pc_b->tasks().empty());

    pc_b->heartbeat({"wxid_b"});
    look();
    ASSERT_EQ(accounts_offered(), QStringList{"wxid_b"});
    queue_from_window("wxid_b", "09:00");  // now on the virtual clock
    queue_from_window("wxid_b", "9:30");
    EXPECT_TRUE(has_line("✅ 任务 ID 1 已加入群发队列（账号 wxid_b）。"));
    const auto tasks = pc_b->tasks();
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_EQ(tasks[0].account, "wxid_b");
    EXPECT_EQ(tasks[0].total, 2);
    EXPECT_EQ(tasks[0].status, "待执行");
    const massmsg::Task body = massmsg::Task::parse(tasks[0].body);
    EXPECT_EQ(body["contacts"].size(), 2u);
    EXPECT_FALSE(body.contains("ID"));
    // The first is due and another PC takes it; the second waits for its start time.
    const auto claim = pc_b->claim_next({"wxid_b"});
    ASSERT_TRUE(claim);
    EXPECT_EQ(claim->task_id, tasks[0].id);
    fleet::FleetStore pc_c(*pg_b, "pc-c", 60s);
    EXPECT_FALSE(pc_c.claim_next({"wxid_b"}));

    // 删除 spares the task a live PC is sending and says so.
    look();
    ASSERT_EQ(tab->task_list_table->rowCount(), 2);
    EXPECT_EQ(cell(0, kHolder), "pc-b");
    EXPECT_EQ(cell(1, kFirstSend), "今天 09:30");
    tab->task_list_table->item(0, 0)->setCheckState(Qt::Checked);
    tab->task_list_table->item(1, 0)->setCheckState(Qt::Checked);
    tab->delete_tasks_button->click();
    EXPECT_EQ(questions.last(), "删除任务|确定删除选中的 2 个任务吗？删除后无法恢复。");
    ASSERT_TRUE(shown());
    ASSERT_EQ(pc_b->tasks().size(), 1u);
    EXPECT_EQ(pc_b->tasks()[0].id, tasks[0].id);
    EXPECT_TRUE(has_line("已删除 1 个任务"));
    EXPECT_TRUE(boxes.last().startsWith("部分任务未删除|任务 1（pc-b 正在执行）未删除")) << boxes.last().toStdString();
    ASSERT_TRUE(shown());
    EXPECT_EQ(tab->task_list_table->rowCount(), 1);

    // 清理 takes what finished, whichever PC finished it.
    ASSERT_TRUE(pc_b->release(*claim, "已完成"));
    look();
    tab->clean_tasks_button->click();
    EXPECT_EQ(questions.last(), "清理任务|确定清理 1 个已完成/已取消的任务吗？清理后无法恢复。");
    ASSERT_TRUE(shown());
    EXPECT_TRUE(pc_b->tasks().empty());
    EXPECT_TRUE(has_line("🗑️ 已删除 1 个已完成/已取消的任务。"));
    ASSERT_TRUE(shown());
    EXPECT_EQ(tab->task_list_table->rowCount(), 0);
}

TEST_F(FleetWindowTest, TheWindowsRunClaimsLikeAnAgentAndTheJournalShowsThisPcOrTheFleet) {
    pc_b->heartbeat({"wxid_b"});
    pc_b->record_unfenced(sent_row("wxid_b", "周九"));
    const std::int64_t task = pc_b->add_task("wxid_korvane_demo2", kTwoChats, 2);
    start_fleet_app(db);
    ASSERT_TRUE(refresh_instances());

    // Nothing ticked: this PC takes whatever of its accounts' tasks is due.
    tab->execute_tasks_button->click();
    ASSERT_TRUE(wait_until([&] { return pc_b->tasks().at(0).status == "已完成"; }));
    EXPECT_TRUE(has_line("📥 领取任务 " + std::to_string(task) + "（账号 wxid_korvane_demo2）"));
    for (const char* name : {"孙八", "钱七"}) {
        const sim::SimChat* chat = demo->client_at(1).chat(name);
        ASSERT_NE(chat, nullptr);
        ASSERT_EQ(chat->sent().size(), 1u) << name;
        EXPECT_EQ(chat->sent()[0].text, "你好");
    }
    // The run goes on looking for tasks until 停止.
    EXPECT_TRUE(tab->stop_mass_message_button->isEnabled());
    tab->stop_mass_message_button->click();
    ASSERT_TRUE(wait_until([&] { return has_line("🔚 本机已停止领取群发任务"); }));
    ASSERT_TRUE(wait_until([&] { return !controller->mass_messaging().is_running(); }));

    view::JournalTab* journal = view->journal_tab;
    view->tab_widget->setCurrentWidget(journal);
    ASSERT_TRUE(journal->scope_combo->isVisibleTo(journal));
    ASSERT_EQ(journal->scope_combo->count(), 3);
    journal->scope_combo->setCurrentIndex(1);  // this PC
    EXPECT_EQ(journal_rows(), (std::vector<std::pair<QString, QString>>{{"pc-win", "孙八"}, {"pc-win", "钱七"}}));
    // The rows name the window's run, as a run on the task file does.
    EXPECT_TRUE(journal->journal_table->item(0, 7)->text().startsWith("群发")) << journal->journal_table->item(0, 7)->text().toStdString();
    journal->scope_combo->setCurrentIndex(2);  // the whole fleet
    EXPECT_EQ(journal_rows(),
              (std::vector<std::pair<QString, QString>>{{"pc-b", "周九"}, {"pc-win", "孙八"}, {"pc-win", "钱七"}}));
    EXPECT_FALSE(journal->export_button->isEnabled());
    // This PC's own journal again: its columns and its filters.
    journal->scope_combo->setCurrentIndex(0);
    EXPECT_EQ(journal->journal_table->columnCount(), 9);
    EXPECT_TRUE(journal->kind_filter->isEnabled());
}

// A server that is away and one that answers but refuses: the tab, a box for the request and
// 运行记录 say so; the queue is left alone.
class FleetFailureTest : public FleetWindowTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FleetFailureTest, AFailingServerShowsOnTheTab) {
    const std::string kind = GetParam();
    const std::string conninfo = kind == std::string("away")
                                     ? "host=/nonexistent-korvane-socket port=5432 user=korvane dbname=korvane"
                                     : db.substr(0, db.rfind("dbname=")) + "dbname=no_such_database";
    start_fleet_app(conninfo);
    EXPECT_TRUE(tab->fleet_status_label->isVisibleTo(tab));
    EXPECT_TRUE(tab->fleet_status_label->property("failed").toBool());
    EXPECT_TRUE(tab->fleet_state().startsWith("❌ 群发队列数据库不可用")) << tab->fleet_state().toStdString();
    EXPECT_TRUE(has_line_starting("⚠️ 群发队列数据库不可用："));

    ASSERT_TRUE(refresh_instances());
    load_demo();
    queue_from_window("wxid_korvane_demo2", "09:00");
    EXPECT_TRUE(boxes.last().startsWith("加入队列失败|任务未能加入群发队列：")) << boxes.last().toStdString();
    EXPECT_TRUE(view->operator_notice->shows_failure());
    tab->clean_tasks_button->click();
    ASSERT_TRUE(shown());
    EXPECT_TRUE(boxes.last().startsWith("清理失败|群发队列未能清理：")) << boxes.last().toStdString();

    view->tab_widget->setCurrentWidget(view->journal_tab);
    view->journal_tab->scope_combo->setCurrentIndex(2);
    ASSERT_TRUE(wait_until([&] { return !view->journal_tab->reading_fleet(); }));
    EXPECT_TRUE(view->journal_tab->page_label->text().startsWith("❌ 群发队列数据库不可用"));
    EXPECT_EQ(view->journal_tab->journal_table->rowCount(), 0);
    EXPECT_TRUE(pc_b->tasks().empty());
}

INSTANTIATE_TEST_SUITE_P(AwayOrRefusing, FleetFailureTest, ::testing::Values("away", "refusing"));

// The fleet section of 通用配置: config/fleet.ini, the password in the store and nowhere else,
// an empty database back to the task file. No server is needed.
class FleetSettingsTest : public ShellTest {};

TEST_F(FleetSettingsTest, TheFleetSettingsGoToTheirFileAndThePasswordToTheStoreOnly) {
    start_app();
    view::GeneralTab* general = view->general_tab;
    view::MassMessageTab* tab = view->mass_message_tab;
    EXPECT_TRUE(general->fleet_database_edit->text().isEmpty());
    EXPECT_FALSE(tab->fleet_status_label->isVisibleTo(tab));
    EXPECT_TRUE(tab->task_list_table->isColumnHidden(kHolder));

    const std::string secret = "pw-5ecret-7";
    general->fleet_settings_button->click();
    ASSERT_TRUE(general->fleet_dialog->isVisible());
    general->fleet_database_edit->setText(" host=/nonexistent-korvane-socket user=korvane dbname=korvane ");
    general->fleet_password_edit->setText(QString::fromStdString(secret));
    general->fleet_pc_name_edit->setText("pc-50%");
    general->fleet_claim_timeout_spinbox->setValue(30);
    general->fleet_save_button->click();
    EXPECT_FALSE(general->fleet_dialog->isVisible());
    EXPECT_EQ(boxes.last(), "提示|配置文件已保存！");

    std::string error;
    const controller::FleetConfig saved = controller::read_fleet_config(path("config/fleet.ini"), error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(saved.database, "host=/nonexistent-korvane-socket user=korvane dbname=korvane");
    EXPECT_EQ(saved.pc_name, "pc-50%");
    EXPECT_EQ(saved.claim_timeout_seconds, 30);
    EXPECT_EQ(credentials.secrets[controller::kFleetPasswordKey], secret);
    EXPECT_EQ(read_file(path("config/config.ini")).find("[Fleet]"), std::string::npos);
    // Applied at once: the tab works the shared queue, which is away.
    EXPECT_TRUE(tab->fleet_status_label->isVisibleTo(tab));
    EXPECT_FALSE(tab->task_list_table->isColumnHidden(kHolder));

    stop_app();
    start_app();
    general = view->general_tab;
    EXPECT_EQ(general->fleet_database_edit->text(), "host=/nonexistent-korvane-socket user=korvane dbname=korvane");
    EXPECT_EQ(general->fleet_password_edit->text().toStdString(), secret);
    EXPECT_EQ(general->fleet_pc_name_edit->text(), "pc-50%");
    EXPECT_EQ(general->fleet_claim_timeout_spinbox->value(), 30);

    // Empty: the task file again.
    general->fleet_database_edit->clear();
    general->save_general_config_button->click();
    EXPECT_FALSE(view->mass_message_tab->fleet_status_label->isVisibleTo(view->mass_message_tab));
    EXPECT_TRUE(view->mass_message_tab->task_list_table->isColumnHidden(kHolder));
    stop_app();

    // The password stands in no file of the working folder.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path().toStdString()))
        if (entry.is_regular_file()) {
            EXPECT_EQ(read_file(entry.path().string()).find(secret), std::string::npos) << entry.path();
        }
}

}  // namespace
}  // namespace korvane::testing
