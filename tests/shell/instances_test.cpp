// The WeChat instance table against the simulated clients: refresh with the profile
// pop-up and head images, the tick rules, the selection in LiveSettings, 多开.

#include "shell_fixture.h"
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

TEST_F(InstancesTest, RefreshListsEveryClientWithItsAccountAndHeadImage) {
    start_app();
    QDir().mkdir("heads");
    view->general_tab->image_save_edit->setText(" heads ");
    view->general_tab->refresh_button->click();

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
    // No row ticked yet.
    EXPECT_FALSE(view->operations_tab->start_operations_button->isEnabled());
    EXPECT_FALSE(live().has(settings::kSelectedPidKey));
    EXPECT_EQ(live().get_text(settings::kSelectedAccountKey), "unknown");
}

TEST_F(InstancesTest, TickRulesAndTheSelectionInLiveSettings) {
    start_app();
    view->general_tab->refresh_button->click();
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
    view->general_tab->refresh_button->click();
    tick_box(0)->setChecked(true);
    demo->desktop().kill_processes("Weixin.exe");
    boxes.clear();
    view->general_tab->refresh_button->click();
    EXPECT_EQ(view->general_tab->table->rowCount(), 0);
    EXPECT_FALSE(view->operations_tab->start_operations_button->isEnabled());
    EXPECT_FALSE(live().has(settings::kSelectedPidKey));
    EXPECT_EQ(boxes, QStringList{"提示|刷新微信进程列表成功，共发现 0 个微信窗口。"});
}

TEST_F(InstancesTest, MultiOpenNeedsAPathThenReplacesEveryRunningClient) {
    start_app();
    view->general_tab->multi_open_button->click();
    EXPECT_EQ(lines().back(), "请先设置微信安装目录！");
    EXPECT_EQ(demo->running_clients().size(), 2u);

    view->general_tab->weixin_directory_edit->setText(R"(  C:\Program Files\Tencent\Weixin\Weixin.exe )");
    view->general_tab->instance_count_spinbox->setValue(3);
    const auto before = demo->running_clients();
    view->general_tab->multi_open_button->click();
    const auto after = demo->running_clients();
    ASSERT_EQ(after.size(), 3u);
    for (auto* old : before) EXPECT_FALSE(old->running());
    EXPECT_EQ(demo->memory().opened_paths(),
              std::vector<std::string>(3, R"(C:\Program Files\Tencent\Weixin\Weixin.exe)"));
}

TEST_F(InstancesTest, MonitoringServesTheSimulatedClients) {
    start_app();
    view->monitoring_tab->timer_task_fast_edit->setValue(1);
    view->monitoring_tab->timer_task_slow_edit->setValue(2);
    view->monitoring_tab->start_automation_button->click();
    const std::string pid = std::to_string(demo->running_clients()[0]->pid());
    ASSERT_TRUE(wait_until([&] { return has_line("***开始执行微信窗口: " + pid + "慢速任务***"); }));
    view->terminal_tab->stop_button->click();
    EXPECT_EQ(lines().back(), "任务已停止...");
    for (auto* c : demo->running_clients())
        EXPECT_EQ(c->main_window()->bounding_rectangle(), (platform::Rect{0, 0, 692, 758}));
}

TEST(AccountCell, AccountNameIsTheFirstNonEmptyParenthesis) {
    const std::pair<QString, QString> cases[] = {
        {"张三 (wxid_abc)", "wxid_abc"},
        {"张三", "张三"},
        {" 张三 () ", "张三 ()"},
        {"小(明) (wxid_x)", "明"},
        {"a () (b)", "b"},
        {"a (b", "a (b"},
    };
    for (const auto& [cell, account] : cases) EXPECT_EQ(view::account_name_from_cell(cell), account) << cell.toStdString();
}

}  // namespace
}  // namespace korvane::testing
