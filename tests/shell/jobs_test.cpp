// The window's long actions run as jobs off its thread: while a job's work is held, the click
// has returned, the window's event loop turns, the tab shows the job's sign and the status bar
// what it does, the button waits and nothing of the result is shown yet; once let go, the
// result is shown and the sign goes.

#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

#include "controller/fleet_queue.h"
#include "controller/mass_messaging_controller.h"
#include "shell_fixture.h"
#include "utils/contacts/contacts_workbook.h"
#include "utils/formats/xlsx.h"
#include "utils/moments/moments_database.h"
#include "view/general_tab.h"
#include "view/job_sign.h"
#include "view/journal_tab.h"
#include "view/mass_message_tab.h"
#include "view/moments_table.h"
#include "view/operator_notice.h"
#include "view/run_status_bar.h"

namespace korvane::testing {
namespace {

// Holds the job of one key at the start of its work until let go (at most 10 s). Shared with
// the runner's hook, so a job after the test meets a gate already open.
struct Gate {
    std::string key;
    std::atomic<bool> held{false};
    std::atomic<bool> open{false};
};

struct JobCase;
class JobsTest : public ShellTest, public ::testing::WithParamInterface<const JobCase*> {
protected:
    // Holds the runner's job of that key at the start of its work.
    std::shared_ptr<Gate> hold(const char* key) {
        gate_ = std::make_shared<Gate>();
        gate_->key = key;
        controller->runner().set_before_work([gate = gate_](const std::string& k) {
            if (k != gate->key) return;
            gate->held = true;
            for (int i = 0; i < 5000 && !gate->open; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        });
        return gate_;
    }
    // Whatever failed, the job is let go before the window closes.
    void TearDown() override {
        if (gate_) gate_->open = true;
        ShellTest::TearDown();
    }

private:
    std::shared_ptr<Gate> gate_;
};

struct JobCase {
    const char* id;
    const char* name;
    const char* key;
    std::function<void(JobsTest&)> prepare;
    // What the operator does to start the job.
    std::function<void(JobsTest&)> start;
    std::function<view::JobSign*(JobsTest&)> sign;
    // The button that waits while the job runs; none for the fleet's own reads.
    std::function<QPushButton*(JobsTest&)> button;
    QString status_while_held;
    // The job's result is on the tab.
    std::function<bool(JobsTest&)> shown;
};

// The fleet on a server that refuses at once (nothing listens on port 1), its first read shown.
void refusing_fleet(JobsTest& t) {
    controller::FleetConfig config;
    config.database = "host=127.0.0.1 port=1 dbname=korvane connect_timeout=2";
    config.pc_name = "pc-win";
    t.controller->fleet().configure(config, "");
    t.controller->mass_messaging().fleet_changed();
    ASSERT_TRUE(t.wait_until([&] { return t.controller->mass_messaging().fleet_read_settled(); }));
}

bool has_box_starting(const JobsTest& t, const QString& prefix) {
    return std::any_of(t.boxes.begin(), t.boxes.end(), [&](const QString& b) { return b.startsWith(prefix); });
}

const JobCase kJobs[] = {
    {"Contacts", "加载通讯录 of 100,000 contacts", "load-contacts",
     [](JobsTest& t) {
         std::vector<std::vector<std::string>> rows{contacts::kContactHeaders};
         for (int i = 0; i < 100000; ++i)
             rows.push_back({"联系人" + std::to_string(i), "", "wxid_" + std::to_string(i), "", "客户", "", "", ""});
         formats::write_xlsx(t.path("many.xlsx"), formats::single_sheet_workbook("联系人", rows));
         t.view->general_tab->contacts_file_path_edit->setText("many.xlsx");
     },
     [](JobsTest& t) { t.view->mass_message_tab->load_contacts_button->click(); },
     [](JobsTest& t) { return t.view->mass_message_tab->contacts_sign; },
     [](JobsTest& t) { return t.view->mass_message_tab->load_contacts_button; }, "加载通讯录：正在读取 many.xlsx…",
     [](JobsTest& t) {
         return t.view->mass_message_tab->contacts_table_widget->rowCount() > 0 &&
                t.has_line("✅ 成功加载联系人文件：many.xlsx，共 100000 条记录。") &&
                t.view->run_status_bar->action_text() == "加载通讯录：已加载 100000 个联系人";
     }},
    {"MomentsTable", "the Moments table's 加载", "load-moments",
     [](JobsTest& t) {
         std::vector<std::vector<std::string>> rows{{"日期时间", "微信号", "内容", "图片路径", "发文状态", "跟圈状态", "unique_key"}};
         for (int i = 0; i < 300; ++i) {
             const std::string text = "第 " + std::to_string(i) + " 条";
             rows.push_back({"2024年03月01日 09:00", "wxid_" + std::to_string(i % 3), text, "", "未发布", "未跟圈",
                             moments::post_key(text)});
         }
         formats::write_xlsx(t.path("moments.xlsx"), formats::single_sheet_workbook("Sheet1", rows));
         t.view->general_tab->circle_database_edit->setText(QString::fromStdString(t.path("moments.xlsx")));
     },
     [](JobsTest& t) { t.view->moments_table->load_button->click(); },
     [](JobsTest& t) { return t.view->moments_table->load_sign; },
     [](JobsTest& t) { return t.view->moments_table->load_button; }, "加载朋友圈数据：正在读取…",
     [](JobsTest& t) {
         return t.view->moments_table->table->rowCount() == 300 && t.has_line("加载完成，共加载 300 行数据。") &&
                t.has_line("共发现 3 个微信号。");
     }},
    {"MultiOpen", "多开 of three clients", "multi-open",
     [](JobsTest& t) {
         t.view->general_tab->weixin_directory_edit->setText(R"(C:\Program Files\Tencent\Weixin\Weixin.exe)");
         t.view->general_tab->instance_count_spinbox->setValue(3);
     },
     [](JobsTest& t) { t.view->general_tab->multi_open_button->click(); },
     [](JobsTest& t) { return t.view->general_tab->multi_open_sign; },
     [](JobsTest& t) { return t.view->general_tab->multi_open_button; }, "多开：正在结束并重新启动微信…",
     [](JobsTest& t) {
         // The list is refreshed once the new clients run.
         return t.demo->running_clients().size() == 3u && t.view->general_tab->table->rowCount() == 3 &&
                t.view->run_status_bar->action_text() == "多开：已结束 2 个微信，已启动 3 个";
     }},
    {"FleetRead", "the fleet tab's read of a queue whose server refuses", "fleet-read",
     [](JobsTest&) {},
     [](JobsTest& t) {
         // Nothing listens on port 1: the read fails at once once it is let go.
         controller::FleetConfig config;
         config.database = "host=127.0.0.1 port=1 dbname=korvane connect_timeout=2";
         config.pc_name = "pc-win";
         t.controller->fleet().configure(config, "");
         t.controller->mass_messaging().fleet_changed();
     },
     [](JobsTest& t) { return t.view->mass_message_tab->fleet_sign; }, {}, "正在读取群发队列…",
     [](JobsTest& t) {
         return t.view->mass_message_tab->fleet_state().startsWith("❌ 群发队列数据库不可用") &&
                t.controller->mass_messaging().fleet_read_settled();
     }},
    {"FleetAdd", "加入队列 on the fleet's queue whose server refuses", "fleet-add",
     [](JobsTest& t) {
         refusing_fleet(t);
         ASSERT_TRUE(t.refresh_instances());
         t.view->general_tab->contacts_file_path_edit->setText(KORVANE_SOURCE_DIR "/demo/通讯录.xlsx");
         ASSERT_TRUE(t.load_contacts());
         t.view->general_tab->group_message_content_edit->setText(KORVANE_SOURCE_DIR "/demo/群发消息.csv");
         view::MassMessageTab* tab = t.view->mass_message_tab;
         tab->load_message_content_button->click();
         tab->contacts_table_widget->item(0, 0)->setCheckState(Qt::Checked);
         tab->contacts_table_widget->item(1, 0)->setCheckState(Qt::Checked);
         tab->message_content_table->item(0, 0)->setCheckState(Qt::Checked);
         tab->send_account_combo->setCurrentIndex(tab->send_account_combo->findData("wxid_korvane_demo2"));
         tab->start_time_edit->setText("09:00");
     },
     [](JobsTest& t) { t.view->mass_message_tab->add_task_button->click(); },
     [](JobsTest& t) { return t.view->mass_message_tab->fleet_request_sign; },
     [](JobsTest& t) { return t.view->mass_message_tab->add_task_button; }, "加入队列：正在写入群发队列（2 个联系人）…",
     [](JobsTest& t) {
         return has_box_starting(t, "加入队列失败|任务未能加入群发队列：") &&
                t.view->mass_message_tab->fleet_state().startsWith("❌ 任务未能加入群发队列：") &&
                t.view->run_status_bar->action_text() == "加入队列：失败";
     }},
    {"FleetClean", "清理 of the fleet's queue whose server refuses", "fleet-clean", refusing_fleet,
     [](JobsTest& t) { t.view->mass_message_tab->clean_tasks_button->click(); },
     [](JobsTest& t) { return t.view->mass_message_tab->fleet_request_sign; },
     [](JobsTest& t) { return t.view->mass_message_tab->clean_tasks_button; }, "清理：正在清理群发队列…",
     [](JobsTest& t) {
         return has_box_starting(t, "清理失败|群发队列未能清理：") &&
                t.view->mass_message_tab->fleet_state().startsWith("❌ 群发队列未能清理：") &&
                t.view->run_status_bar->action_text() == "清理：失败";
     }},
    {"FleetJournal", "运行记录's rows of the whole fleet whose server refuses", "fleet-journal", refusing_fleet,
     [](JobsTest& t) { t.view->journal_tab->scope_combo->setCurrentIndex(2); },
     [](JobsTest& t) { return t.view->journal_tab->fleet_sign; },
     [](JobsTest& t) { return t.view->journal_tab->query_button; }, "运行记录：正在读取群发队列记录…",
     [](JobsTest& t) {
         return t.view->journal_tab->page_label->text().startsWith("❌ 群发队列数据库不可用") &&
                t.view->journal_tab->journal_table->columnCount() == 10 &&
                t.view->run_status_bar->action_text() == "运行记录：群发队列数据库不可用";
     }},
};

TEST_P(JobsTest, ALongActionRunsOffTheWindowsThreadWithItsSignUntilItsResultIsShown) {
    const JobCase& c = *GetParam();
    start_app();
    view->show();
    const auto gate = hold(c.key);
    c.prepare(*this);
    // The operator is on the tab of the job's sign.
    view::JobSign* sign = c.sign(*this);
    for (QWidget* w = sign; w != nullptr; w = w->parentWidget())
        if (view->tab_widget->indexOf(w) >= 0) view->tab_widget->setCurrentWidget(w);
    c.start(*this);
    ASSERT_TRUE(wait_until([&] { return gate->held.load(); }));

    bool fired = false;
    QTimer::singleShot(20, view, [&] { fired = true; });
    ASSERT_TRUE(wait_until([&] { return fired; })) << "the window's event loop stood still";
    ASSERT_TRUE(wait_until([&] { return sign->isVisible(); }));
    EXPECT_TRUE(sign->busy());
    EXPECT_EQ(view->run_status_bar->action_text(), c.status_while_held);
    if (c.button) {
        EXPECT_FALSE(c.button(*this)->isEnabled());
    }
    EXPECT_FALSE(c.shown(*this));

    gate->open = true;
    EXPECT_TRUE(wait_until([&] { return c.shown(*this); })) << c.name;
    EXPECT_FALSE(sign->isVisible());
    if (c.button) {
        EXPECT_TRUE(wait_until([&] { return c.button(*this)->isEnabled(); }));
    }
}

// Closing the window while 加载通讯录 reads waits for the read: the window's objects are gone
// only after the job's thread has let go of them.
TEST_F(JobsTest, ClosingTheWindowWhileALoadReadsWaitsForTheRead) {
    start_app();
    view->show();
    const auto gate = hold("load-contacts");
    formats::write_xlsx(path("few.xlsx"), formats::single_sheet_workbook(
                                              "联系人", {contacts::kContactHeaders, {"孙八", "", "wxid_8", "", "", "", "", ""}}));
    view->general_tab->contacts_file_path_edit->setText("few.xlsx");
    view->mass_message_tab->load_contacts_button->click();
    ASSERT_TRUE(wait_until([&] { return gate->held.load(); }));

    std::thread opener([gate] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        gate->open = true;
    });
    EXPECT_TRUE(view->close());
    stop_app();
    EXPECT_TRUE(gate->open) << "the window was gone while its job still read";
    opener.join();
}

// Work that throws a failure it did not report ends only its job, and the operator reads that
// it broke off on the notice and the status bar in their words; the log file keeps the reason.
TEST_F(JobsTest, AJobWhoseWorkThrowsSaysItBrokeOffWhereTheOperatorLooks) {
    start_app();
    controller->runner().set_before_work([](const std::string& key) {
        if (key == "refresh") throw std::runtime_error("reading Name: the element is no longer available (0x80040201)");
    });
    ASSERT_TRUE(refresh_instances());
    const std::string line = "❌ 刷新微信列表意外中断，未能完成";
    EXPECT_TRUE(has_line(line));
    EXPECT_EQ(view->operator_notice->notice_text().toStdString(), line);
    EXPECT_TRUE(view->operator_notice->shows_failure());
    EXPECT_EQ(view->run_status_bar->action_text().toStdString(), line);
    bool technical = false;
    for (const std::string& l : written())
        technical = technical || (l.rfind(line, 0) == 0 && l.find("reading Name: the element is no longer available") != std::string::npos);
    EXPECT_TRUE(technical) << "the log file keeps the technical text";
    // The runner goes on: the next refresh runs.
    controller->runner().set_before_work({});
    ASSERT_TRUE(refresh_instances());
    EXPECT_EQ(view->general_tab->table->rowCount(), 2);
}

std::vector<const JobCase*> job_pointers() {
    std::vector<const JobCase*> out;
    for (const JobCase& c : kJobs) out.push_back(&c);
    return out;
}
const std::vector<const JobCase*> kJobPointers = job_pointers();

std::string job_name(const ::testing::TestParamInfo<const JobCase*>& info) { return info.param->id; }

INSTANTIATE_TEST_SUITE_P(Window, JobsTest, ::testing::ValuesIn(kJobPointers), job_name);

}  // namespace
}  // namespace korvane::testing
