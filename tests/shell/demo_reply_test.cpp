// The Linux demo through the whole app: with the demo reply template set and auto-reply
// ticked, 开始 on 微信监控 answers the demo clients' unread chats in 终端窗口.

#include <filesystem>

#include "shell_fixture.h"
#include "view/general_tab.h"
#include "view/monitoring_tab.h"
#include "view/terminal_tab.h"

namespace korvane::testing {
namespace {

TEST_F(ShellTest, StartWithTheDemoTemplateAnswersTheDemoChats) {
    std::filesystem::create_directories(path("demo"));
    std::filesystem::copy_file(KORVANE_SOURCE_DIR "/demo/自动回复响应设置.csv", path("demo/自动回复响应设置.csv"));
    start_app();
    view->general_tab->reply_message_edit->setText("demo/自动回复响应设置.csv");
    view->monitoring_tab->auto_reply_checkbox->setChecked(true);
    view->monitoring_tab->timer_task_fast_edit->setValue(1);
    view->monitoring_tab->timer_task_slow_edit->setValue(36000);

    view->monitoring_tab->start_automation_button->click();
    ASSERT_TRUE(wait_until([&] { return has_line("✅ 成功发送入群邀请"); }));
    ASSERT_TRUE(stop_runs());

    EXPECT_TRUE(has_line("已发送消息：您好，我是小柯助手，请问有什么可以帮您？"));
    EXPECT_TRUE(has_line("✅ 已发送文件给『李四』"));
    EXPECT_TRUE(has_line("已发送消息：您好，价格表稍后发您"));
    EXPECT_EQ(demo->client_at(0).chat("客户交流群")->invited, std::vector<std::string>{"王五"});
}

}  // namespace
}  // namespace korvane::testing
