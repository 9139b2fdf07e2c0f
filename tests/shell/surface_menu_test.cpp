// The 文件 menu's surface check on the demo clients, and the file checks at the top of a run.

#include <QMenu>
#include <QMenuBar>

#include "shell_fixture.h"
#include "view/general_tab.h"
#include "view/monitoring_tab.h"
#include "view/terminal_tab.h"

namespace korvane::testing {
namespace {

QAction* menu_action(QMainWindow& window, const QString& menu, const QString& entry) {
    for (QAction* m : window.menuBar()->actions())
        if (m->text() == menu && m->menu())
            for (QAction* a : m->menu()->actions())
                if (a->text() == entry) return a;
    return nullptr;
}

platform::memory::MemoryNodePtr node_of_class(const platform::memory::MemoryNodePtr& from, const std::string& c) {
    if (from->class_name() == c) return from;
    for (const auto& child : from->memory_children())
        if (auto hit = node_of_class(child, c)) return hit;
    return nullptr;
}

TEST_F(ShellTest, TheFileMenuChecksTheDemoClientsWithoutTouchingThem) {
    start_app();
    QAction* check = menu_action(*view, "文件", "检查微信界面");
    ASSERT_TRUE(check);
    demo->memory().clear_inputs();

    {
        // The tree is read on a thread of its own, never on the GUI thread.
        TreeReaders readers(demo->memory());
        const auto shown = boxes.size();
        check->trigger();
        ASSERT_TRUE(wait_until([&] { return boxes.size() > shown; }));
        EXPECT_TRUE(readers.any());
        EXPECT_FALSE(readers.includes(std::this_thread::get_id())) << "the GUI thread read the element tree";
    }
    EXPECT_EQ(view->tab_widget->currentIndex(), 4);
    EXPECT_TRUE(has_line("桌面上的微信客户端：2 个"));
    const auto all = lines();
    for (const char* flow : {"  账号：正常", "  监控：正常", "  聊天：正常"})
        EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const std::string& l) { return l.rfind(flow, 0) == 0; })) << flow;
    EXPECT_TRUE(has_line("界面检查：屏幕上的标识全部存在 — 各功能能找到它们的控件"));
    EXPECT_EQ(boxes.back(), "检查微信界面|各功能要找的界面元素都在。");
    EXPECT_TRUE(demo->memory().inputs().empty());

    // The first demo client as another version would name its chat input.
    node_of_class(demo->client_at(0).main_window(), "mmui::ChatInputField")->set_class_name("mmui::ChatInputFieldV2");
    const auto shown = boxes.size();
    check->trigger();
    ASSERT_TRUE(wait_until([&] { return boxes.size() > shown; }));
    const std::string pid = std::to_string(demo->client_at(0).pid());
    const auto after = lines();
    const std::string fails = "  聊天：不可用 — 缺少 PID " + pid + "：聊天输入框（";
    EXPECT_TRUE(std::any_of(after.begin(), after.end(), [&](const std::string& l) { return l.rfind(fails, 0) == 0; }));
    EXPECT_EQ(boxes.back(), "检查微信界面|没有微信窗口, 或有功能要找的界面元素缺失, 详见终端。");
    EXPECT_TRUE(demo->memory().inputs().empty());
    // The window names the missing control and what needs it in the operator's words; the log
    // file keeps how it was looked up.
    EXPECT_NE(std::find(after.begin(), after.end(), "  缺失        聊天输入框 不在，尽管它所在的界面已打开（聊天、群发）"), after.end());
    for (const std::string& l : after)
        EXPECT_EQ(l.find("ClassName"), std::string::npos) << l;
    const std::string file = read_file(log_file->path().string());
    EXPECT_NE(file.find("聊天输入框 不在，尽管它所在的界面已打开（聊天、群发）（技术信息：查找 Edit [ClassName=\"mmui::ChatInputField\"]）"),
              std::string::npos);
}

TEST_F(ShellTest, StartLogsTheProblemsOfTheTickedFeaturesFilesAndRunsAnyway) {
    start_app();
    view->general_tab->reply_message_edit->setText("config/没有这个文件.csv");
    view->monitoring_tab->auto_reply_checkbox->setChecked(true);
    view->monitoring_tab->timer_task_fast_edit->setValue(600);
    view->monitoring_tab->timer_task_slow_edit->setValue(36000);
    const std::size_t before = lines().size();

    view->monitoring_tab->start_automation_button->click();
    ASSERT_TRUE(wait_until([&] { return has_line("开始监控微信..."); }));
    ASSERT_TRUE(stop_runs());

    const auto all = lines();
    ASSERT_GT(all.size(), before);
    EXPECT_EQ(all[before], "⚠️ 启动前检查 [自动回复] 回复模板 config/没有这个文件.csv: ⚠️ 找不到模板文件：config/没有这个文件.csv");
}

}  // namespace
}  // namespace korvane::testing
