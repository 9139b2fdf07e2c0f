// The WeChat instance table against the simulated clients: refresh with the profile
// pop-up and head images, the tick rules, the selection in LiveSettings, 多开, and what the
// status bar says while each runs and after.

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QElapsedTimer>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "shell_fixture.h"
#include "utils/flow/desktop_lease.h"
#include "view/operator_notice.h"
#include "view/run_status_bar.h"
#include "view/general_tab.h"
#include "view/instance_table.h"
#include "view/monitoring_tab.h"
#include "view/operations_tab.h"
#include "utils/settings/settings_table.h"

namespace korvane::testing {
namespace {

class InstancesTest : public ShellTest {
public:
    QCheckBox* tick_box(int row) const {
        return qobject_cast<QCheckBox*>(view->general_tab->table->cellWidget(row, 0));
    }
    QString cell(int row, int column) const { return view->general_tab->table->item(row, column)->text(); }
    LiveSettings& live() { return controller->settings(); }
};

// No Latin letter in a text the window shows the operator.
bool reads_as_chinese(const QString& text) {
    for (const QChar c : text)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return false;
    return !text.isEmpty();
}

// The client read second closes while the first is read: the refresh ends, the console keeps its
// line, the notice under the tabs and the status bar say why in the operator's words, and the
// log file keeps the technical text.
TEST_F(InstancesTest, ARefreshEndedByAFailureSaysWhyWhereTheOperatorLooks) {
    start_app();
    const auto clients = demo->running_clients();
    std::atomic<bool> closed{false};
    demo->memory().on_input([&](const platform::memory::InputEvent&) {
        if (!closed.exchange(true)) demo->memory().end_process(clients[0]->pid());
    });
    ASSERT_TRUE(refresh_instances());
    demo->memory().on_input({});

    bool console_said = false;
    for (const std::string& l : console.lines()) console_said = console_said || l.rfind("[刷新错误] ", 0) == 0;
    EXPECT_TRUE(console_said);
    const QString notice = view->operator_notice->notice_text();
    EXPECT_TRUE(notice.startsWith(QStringLiteral("❌ 刷新微信列表中断："))) << notice.toStdString();
    EXPECT_TRUE(view->operator_notice->shows_failure());
    EXPECT_TRUE(reads_as_chinese(notice)) << notice.toStdString();
    const QString status = view->run_status_bar->action_text();
    EXPECT_TRUE(status.startsWith(QStringLiteral("刷新微信列表：读取中断，已列出 1 个（"))) << status.toStdString();
    EXPECT_TRUE(reads_as_chinese(status)) << status.toStdString();
    bool technical = false;
    for (const std::string& l : written())
        technical = technical || (l.rfind("❌ 刷新微信列表中断：", 0) == 0 && !reads_as_chinese(QString::fromStdString(l)));
    EXPECT_TRUE(technical) << "the log file keeps the failure as it was written";
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(InstancesTest, RefreshListsEveryClientWithItsAccountAndHeadImage) {
    start_app();
    QDir().mkdir("heads");
    view->general_tab->image_save_edit->setText(" heads ");
    ASSERT_TRUE(refresh_instances());

    const auto clients = demo->running_clients();
    ASSERT_EQ(view->general_tab->table->rowCount(), 2);
    // Desktop order: the client started last stands in front.
    EXPECT_EQ(cell(0, 1), QString::number(clients[1]->pid()));
    EXPECT_EQ(cell(0, 2), QStringLiteral("运营小号 (wxid_korvane_demo2)"));
    EXPECT_EQ(cell(1, 2), QStringLiteral("小柯助手 (wxid_korvane_demo1)"));
    EXPECT_FALSE(view->general_tab->table->item(0, 2)->icon().isNull());
    EXPECT_TRUE(QFileInfo::exists("heads/head_view_wxid_korvane_demo1.png"));
    EXPECT_TRUE(QFileInfo::exists("heads/head_view_wxid_korvane_demo2.png"));
    for (auto* c : clients) {
        EXPECT_FALSE(c->profile_popup()) << "the second avatar click closes the pop-up";
        EXPECT_EQ(c->avatar_clicks(), 2);
    }
    EXPECT_TRUE(has_line("尝试获取 PID=" + std::to_string(clients[0]->pid()) + " 的账号信息"));
    EXPECT_TRUE(has_line("昵称: 小柯助手"));
    EXPECT_TRUE(has_line("微信号: wxid_korvane_demo1"));
    EXPECT_EQ(boxes, QStringList{"提示|刷新微信进程列表成功，共发现 2 个微信窗口。"});
    EXPECT_TRUE(console.contains("发现 GUI 微信窗口数: 2"));
    EXPECT_EQ(view->run_status_bar->action_text(), "刷新微信列表：发现 2 个微信窗口");
    // No row ticked yet.
    EXPECT_FALSE(view->operations_tab->start_operations_button->isEnabled());
    EXPECT_FALSE(live().has(settings::kSelectedPidKey));
    EXPECT_EQ(live().get_text(settings::kSelectedAccountKey), "unknown");
}

TEST_F(InstancesTest, TickRulesAndTheSelectionInLiveSettings) {
    start_app();
    ASSERT_TRUE(refresh_instances());
    auto* tags = view->operations_tab->export_contact_tags_checkbox;
    auto* list = view->operations_tab->export_contact_list_checkbox;
    auto* start = view->operations_tab->start_operations_button;

    tick_box(1)->setChecked(true);
    EXPECT_TRUE(tags->isEnabled());
    EXPECT_TRUE(list->isEnabled());
    EXPECT_TRUE(start->isEnabled());
    EXPECT_EQ(live().get_int(settings::kSelectedPidKey), cell(1, 1).toLong());
    EXPECT_EQ(live().get_text(settings::kSelectedAccountKey), "wxid_korvane_demo1");

    tags->setChecked(true);
    tick_box(0)->setChecked(true);
    EXPECT_FALSE(tags->isEnabled());
    EXPECT_FALSE(tags->isChecked());
    EXPECT_FALSE(list->isEnabled());
    // The first ticked row from the top gives the selection.
    EXPECT_EQ(live().get_text(settings::kSelectedAccountKey), "wxid_korvane_demo2");
    EXPECT_EQ(view->instance_table().get_selected_wechat_processes(), (QStringList{cell(0, 1), cell(1, 1)}));

    tick_box(0)->setChecked(false);
    EXPECT_TRUE(tags->isEnabled());
    EXPECT_FALSE(tags->isChecked());

    tick_box(1)->setChecked(false);
    EXPECT_FALSE(start->isEnabled());
    EXPECT_FALSE(live().has(settings::kSelectedPidKey));
    EXPECT_EQ(live().get_text(settings::kSelectedAccountKey), "unknown");
}

TEST_F(InstancesTest, RefreshWithoutClientsEmptiesTheTable) {
    start_app();
    ASSERT_TRUE(refresh_instances());
    tick_box(0)->setChecked(true);
    demo->desktop().kill_processes("Weixin.exe");
    boxes.clear();
    ASSERT_TRUE(refresh_instances());
    EXPECT_EQ(view->general_tab->table->rowCount(), 0);
    EXPECT_FALSE(view->operations_tab->start_operations_button->isEnabled());
    EXPECT_FALSE(live().has(settings::kSelectedPidKey));
    EXPECT_EQ(boxes, QStringList{"提示|刷新微信进程列表成功，共发现 0 个微信窗口。"});
}

TEST_F(InstancesTest, MultiOpenNeedsAPathThenReplacesEveryRunningClientOncePerRest) {
    start_app();
    QPushButton* multi_open = view->general_tab->multi_open_button;
    multi_open->click();
    ASSERT_TRUE(wait_until([&] { return multi_open->isEnabled(); }));
    EXPECT_EQ(lines().back(), "请先设置微信安装目录！");
    EXPECT_EQ(demo->running_clients().size(), 2u);
    EXPECT_EQ(view->run_status_bar->action_text(), "多开：未设置微信安装目录");
    EXPECT_TRUE(multi_open->isEnabled());  // nothing was done: no rest

    view->general_tab->weixin_directory_edit->setText(R"(  C:\Program Files\Tencent\Weixin\Weixin.exe )");
    view->general_tab->instance_count_spinbox->setValue(3);
    const auto before = demo->running_clients();
    multi_open->click();
    ASSERT_TRUE(wait_until([&] { return view->run_status_bar->action_text() != "多开：正在结束并重新启动微信…"; }));
    const auto after = demo->running_clients();
    ASSERT_EQ(after.size(), 3u);
    for (auto* old : before) EXPECT_FALSE(old->running());
    const std::vector<std::string> three(3, R"(C:\Program Files\Tencent\Weixin\Weixin.exe)");
    EXPECT_EQ(demo->memory().opened_paths(), three);
    EXPECT_EQ(view->run_status_bar->action_text(), "多开：已结束 2 个微信，已启动 3 个");
    // The list is read again: it names the three new clients, without a box of its own, and
    // the status bar keeps what 多开 did.
    ASSERT_TRUE(wait_until([&] { return view->general_tab->refresh_button->isEnabled(); }));
    ASSERT_EQ(view->general_tab->table->rowCount(), 3);
    std::set<QString> listed, started;
    for (int r = 0; r < 3; ++r) listed.insert(cell(r, 1));
    for (auto* c : after) started.insert(QString::number(c->pid()));
    EXPECT_EQ(listed, started);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(view->run_status_bar->action_text(), "多开：已结束 2 个微信，已启动 3 个");

    // Clicks right after it (made while the clients were restarting) restart nothing.
    QTest::mouseClick(multi_open, Qt::LeftButton);
    multi_open->click();
    EXPECT_EQ(demo->memory().opened_paths(), three);
    ASSERT_TRUE(wait_until([&] { return multi_open->isEnabled(); }));
    multi_open->click();
    ASSERT_TRUE(wait_until([&] { return demo->memory().opened_paths().size() == 6u; }));
    ASSERT_TRUE(wait_until([&] { return view->run_status_bar->action_text() == "多开：已结束 3 个微信，已启动 3 个"; }));
}

TEST_F(InstancesTest, RefreshReadsTheClientsOffTheGuiThreadWhileTheWindowShowsWhatItDoes) {
    start_app();
    const std::thread::id gui = std::this_thread::get_id();
    std::mutex readers_mutex;
    std::set<std::thread::id> readers;
    std::atomic<bool> let_read{false};
    // Every read of the tree is recorded; reads wait (at most 5 s) until the test lets them go.
    demo->memory().on_read([&](const platform::memory::MemoryNode&) {
        {
            std::lock_guard<std::mutex> lock(readers_mutex);
            readers.insert(std::this_thread::get_id());
        }
        for (int i = 0; i < 2500 && !let_read; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    auto* button = view->general_tab->refresh_button;
    const auto status = [&] { return view->run_status_bar->action_text(); };
    {
        LeaseHolder runner;
        button->click();
        EXPECT_EQ(status(), "刷新微信列表：等待其他任务让出微信窗口…");
        EXPECT_FALSE(button->isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "no wait cursor while only waiting";
    }
    // The window answers (this loop runs its events) while the refresh thread reads.
    ASSERT_TRUE(wait_until([&] { return status() == "刷新微信列表：正在读取…"; }));
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_FALSE(button->isEnabled());
    let_read = true;
    ASSERT_TRUE(wait_until([&] { return button->isEnabled(); }));
    demo->memory().on_read(nullptr);

    EXPECT_EQ(view->general_tab->table->rowCount(), 2);
    EXPECT_EQ(status(), "刷新微信列表：发现 2 个微信窗口");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(boxes, QStringList{"提示|刷新微信进程列表成功，共发现 2 个微信窗口。"});
    std::lock_guard<std::mutex> lock(readers_mutex);
    EXPECT_FALSE(readers.empty());
    EXPECT_EQ(readers.count(gui), 0u) << "the GUI thread read the element tree";
}

TEST_F(InstancesTest, ClosingDuringARefreshEndsItsThreadWithoutWaitingForTheDesktop) {
    start_app();
    LeaseHolder runner;
    view->general_tab->refresh_button->click();
    QElapsedTimer timer;
    timer.start();
    stop_app();
    EXPECT_LT(timer.elapsed(), 2000) << "the refresh gave up waiting for the desktop";
    runner.release();
    for (auto* c : demo->running_clients()) EXPECT_EQ(c->avatar_clicks(), 0) << "nothing was clicked";
}

TEST_F(InstancesTest, MonitoringServesTheSimulatedClients) {
    start_app();
    view->monitoring_tab->timer_task_fast_edit->setValue(1);
    view->monitoring_tab->timer_task_slow_edit->setValue(2);
    view->monitoring_tab->start_automation_button->click();
    const std::string pid = std::to_string(demo->running_clients()[0]->pid());
    ASSERT_TRUE(wait_until([&] { return has_line("***开始执行微信窗口: " + pid + "慢速任务***"); }));
    ASSERT_TRUE(stop_runs());
    EXPECT_EQ(lines().back(), "任务已停止...");
    for (auto* c : demo->running_clients())
        EXPECT_EQ(c->main_window()->bounding_rectangle(), (platform::Rect{0, 0, 692, 758}));
}

// A nickname with brackets of its own: the selection is still the account the refresh read,
// so two such accounts never share one export file.
TEST_F(InstancesTest, TheSelectedAccountIsTheOneReadNotTheFirstBrackets) {
    for (sim::SimClient* c : demo->running_clients())
        c->account().nickname = c->account().wechat_id == "wxid_korvane_demo1" ? "张三(销售)" : "李四(销售)";
    start_app();
    ASSERT_TRUE(refresh_instances());
    EXPECT_EQ(cell(1, 2), QStringLiteral("张三(销售) (wxid_korvane_demo1)"));
    tick_box(1)->setChecked(true);
    EXPECT_EQ(live().get_text(settings::kSelectedAccountKey), "wxid_korvane_demo1");
    tick_box(1)->setChecked(false);
    tick_box(0)->setChecked(true);
    EXPECT_EQ(live().get_text(settings::kSelectedAccountKey), "wxid_korvane_demo2");
}

}  // namespace
}  // namespace korvane::testing
