// The Linux demo through the whole app: with the demo rules set and 自动验证好友 ticked, 开始
// on 微信监控 accepts the demo clients' friend requests and files the new friends.

#include <filesystem>

#include "shell_fixture.h"
#include "view/general_tab.h"
#include "view/monitoring_tab.h"
#include "view/terminal_tab.h"

namespace korvane::testing {
namespace {

TEST_F(ShellTest, StartWithTheDemoRulesAcceptsAndFilesTheDemoRequests) {
    std::filesystem::create_directories(path("demo"));
    std::filesystem::copy_file(KORVANE_SOURCE_DIR "/demo/自动验证规则配置.csv", path("demo/自动验证规则配置.csv"));
    start_app();
    view->general_tab->auto_pass_friend_edit->setText("demo/自动验证规则配置.csv");
    view->monitoring_tab->auto_pass_friend_checkbox->setChecked(true);
    view->monitoring_tab->timer_task_fast_edit->setValue(600);
    view->monitoring_tab->timer_task_slow_edit->setValue(1);

    view->monitoring_tab->start_automation_button->click();
    ASSERT_TRUE(wait_until([&] { return has_line("✅ 成功发送入群邀请"); }));
    ASSERT_TRUE(stop_runs());

    EXPECT_TRUE(has_line("👨 发现新的好友申请：周杰，消息：你好，我是做代理的"));
    EXPECT_TRUE(has_line("👨已修改好友详细信息..."));
    const sim::Record& record = demo->client_at(0).account().record;
    EXPECT_EQ(record.accepted_requests.at(0), "周杰");
    ASSERT_FALSE(record.filed.empty());
    EXPECT_EQ(record.filed[0].remark, "代理- 周杰");
    EXPECT_EQ(record.filed[0].tags, (std::vector<std::string>{"代理商", "重点客户"}));
    EXPECT_EQ(demo->client_at(0).chat("客户交流群")->invited, std::vector<std::string>{"代理- 周杰"});
}

}  // namespace
}  // namespace korvane::testing
