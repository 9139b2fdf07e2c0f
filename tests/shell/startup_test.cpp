// Start-up order and its lines, the update launcher, the buttons through start and stop,
// the end of an operations run, the close handler.

#include <QGuiApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

#include <QTimer>
#include <algorithm>
#include <filesystem>

#include "shell_fixture.h"
#include "view/file_choosers.h"
#include "view/mass_message_tab.h"
#include "view/monitoring_tab.h"
#include "view/operations_tab.h"

namespace korvane::testing {
namespace {

TEST_F(ShellTest, StartUpWritesItsLinesInOrderAndLeavesTheWindowReady) {
    start_app();
    const std::string config = path("config/config.ini");
    const std::vector<std::string> expected{
        "未找到群发任务数据文件，将创建新的任务列表。",
        "没有找到 update.exe 进程，无需终止。",
        "错误: update.exe 不存在，无法检查更新！",
        "配置文件 " + config + " 不存在，无法加载配置。将使用默认值。",
        "⚠️ 首次启动：还没有 config/config.ini。请在『通用配置』中填写微信安装路径，选择朋友圈数据文件、消息处理摸板、"
        "好友验证规则、采集好友保存和群发内容模版，然后点『保存』，设置会写入 config/config.ini。",
    };
    EXPECT_EQ(lines(), expected);
    EXPECT_TRUE(started_programs.empty());

    // The same lines, stamped, in the run's log file.
    std::string logged;
    for (const auto& l : expected) logged += kStamp + l + "\n";
    EXPECT_EQ(log_file->path().filename().string(), "debug_2024-03-05_09-00-00_000000.log");
    EXPECT_EQ(read_file(log_file->path().string()), logged);

    EXPECT_EQ(view->windowTitle(), QStringLiteral("Korvane 微信自动化工具 v1.1.9"));
    QStringList tabs;
    for (int i = 0; i < view->tab_widget->count(); ++i) tabs << view->tab_widget->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"通用配置", "微信监控", "微信运营", "群发消息", "终端窗口", "运行记录"}));
    QStringList menus;
    for (QAction* a : view->menuBar()->actions()) menus << a->text();
    // 查看 (the live view) is there because the app drives the simulated desktop.
    EXPECT_EQ(menus, (QStringList{"文件", "日志", "查看", "关于"}));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(view->pos(), QPoint((screen.width() - 800) / 2, (screen.height() - 700) / 2));
    EXPECT_EQ(view->size(), QSize(800, 700));

    EXPECT_TRUE(view->monitoring_tab->start_automation_button->isEnabled());
    EXPECT_TRUE(view->operations_tab->start_operations_button->isEnabled());
    EXPECT_FALSE(view->terminal_tab->stop_button->isEnabled());
    // The empty contacts book: page 0 of 0, page size 50, nothing selected.
    EXPECT_EQ(view->mass_message_tab->page_info_label->text(), QStringLiteral("第 0/0 页"));
    EXPECT_EQ(view->mass_message_tab->selected_count_label->text(), QStringLiteral("已选择: 0 个"));
    EXPECT_EQ(view->mass_message_tab->page_size_input->value(), 50);
    EXPECT_FALSE(view->mass_message_tab->next_page_button->isEnabled());
    EXPECT_EQ(controller->mass_messaging().model().book().current_page(), 0);
    EXPECT_EQ(controller->mass_messaging().model().book().total_pages(), 0);
}

// A first start in a folder with the demo says once where the example settings are; following
// it, the next start reads them and every file field names a file that is there.
TEST_F(ShellTest, AFirstStartSaysWhereTheSettingsGoAndTheDemoSettingsNameFilesThatExist) {
    std::filesystem::copy(KORVANE_SOURCE_DIR "/demo", path("demo"), std::filesystem::copy_options::recursive);
    start_app();
    const auto hints = [this] {
        const auto all = lines();
        return std::count_if(all.begin(), all.end(), [](const std::string& l) { return l.rfind("⚠️ 首次启动", 0) == 0; });
    };
    EXPECT_EQ(hints(), 1);
    EXPECT_TRUE(has_line("⚠️ 首次启动：还没有 config/config.ini。把 demo/config.ini 复制为 config/config.ini，即可使用 demo/ "
                         "中的示例文件；或在『通用配置』中填写微信安装路径、选择各个文件后点『保存』，设置会写入 config/config.ini。"));
    EXPECT_EQ(view->operator_notice->notice_text().toStdString().rfind("⚠️ 首次启动", 0), 0u);
    stop_app();

    std::filesystem::copy_file(path("demo/config.ini"), path("config/config.ini"));
    start_app();
    EXPECT_EQ(hints(), 0);
    for (QLineEdit* field : {view->general_tab->circle_database_edit, view->general_tab->reply_message_edit,
                             view->general_tab->auto_pass_friend_edit, view->general_tab->contacts_file_path_edit,
                             view->general_tab->group_message_content_edit}) {
        SCOPED_TRACE(field->objectName().toStdString());
        EXPECT_TRUE(QFileInfo(field->text()).isFile()) << field->text().toStdString();
    }
}

// Only the updater of the working folder is ended, and the line says whether it was.
TEST_F(ShellTest, UpdateLauncherEndsOnlyItsOwnUpdaterAndSaysWhetherItCould) {
    struct Case {
        const char* what;
        bool own, other, refuses;
        std::string line;
    };
    const Case cases[] = {
        {"its own updater", true, false, false, "已终止 update.exe 进程。"},
        {"another program's updater", false, true, false, "没有找到 update.exe 进程，无需终止。"},
        {"both", true, true, false, "已终止 update.exe 进程。"},
        {"its own, which refuses to end", true, false, true, "无法终止 update.exe 进程: 结束进程失败（PID {pid}）"},
    };
    write_file(path("update.exe"), "MZ");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto& memory = demo->memory();
        for (const auto& p : memory.list_processes("update.exe")) memory.end_process(p.pid);
        long own = 0, other = 0;
        if (k.own) {
            own = memory.add_process("update.exe");
            memory.set_process_path(own, path("update.exe"));
            if (k.refuses) memory.protect_process(own);
        }
        if (k.other) {
            other = memory.add_process("update.exe");
            memory.set_process_path(other, "/opt/另一个程序/update.exe");
        }
        started_programs.clear();
        start_app();
        const auto all = lines();
        ASSERT_GE(all.size(), 4u);
        std::string line = k.line;
        if (auto at = line.find("{pid}"); at != std::string::npos) line.replace(at, 5, std::to_string(own));
        EXPECT_EQ(std::vector<std::string>(all.begin() + 1, all.begin() + 3),
                  (std::vector<std::string>{line, "正在调用 update.exe 执行更新检查..."}));
        EXPECT_EQ(all[3].rfind("update.exe 启动成功，PID: ", 0), 0u) << all[3];
        EXPECT_EQ(started_programs, std::vector<std::string>{path("update.exe")});
        std::vector<long> running;
        for (const auto& p : memory.list_processes("update.exe")) running.push_back(p.pid);
        std::vector<long> expected;
        if (k.own && k.refuses) expected.push_back(own);
        if (k.other) expected.push_back(other);
        std::sort(running.begin(), running.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(running, expected);
        stop_app();
    }
}

TEST_F(ShellTest, StartAndStopSwitchTheButtonsAndStopLogsAfterTheWorkerEnded) {
    start_app();
    view->monitoring_tab->timer_task_fast_edit->setValue(600);
    view->monitoring_tab->timer_task_slow_edit->setValue(36000);

    view->monitoring_tab->start_automation_button->click();
    EXPECT_EQ(view->tab_widget->currentIndex(), 4);
    EXPECT_FALSE(view->monitoring_tab->start_automation_button->isEnabled());
    EXPECT_TRUE(view->operations_tab->start_operations_button->isEnabled());
    EXPECT_TRUE(view->terminal_tab->stop_button->isEnabled());
    ASSERT_TRUE(wait_until([&] { return has_line("开始监控微信..."); }));

    ASSERT_TRUE(stop_runs());
    EXPECT_FALSE(controller->is_running(flow::Activity::Monitoring));
    const auto all = lines();
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[all.size() - 2], "🔚 微信监控已停止!");
    EXPECT_EQ(all.back(), "任务已停止...");
    EXPECT_TRUE(view->monitoring_tab->start_automation_button->isEnabled());
    EXPECT_TRUE(view->operations_tab->start_operations_button->isEnabled());
    EXPECT_FALSE(view->terminal_tab->stop_button->isEnabled());
}

// A second stop while the first still waits for the runs to end is answered by the first:
// one "任务已停止..." and the buttons back once.
TEST_F(ShellTest, ASecondStopWhileTheFirstIsStoppingWritesTheStopLineOnce) {
    struct Case {
        const char* name;
        bool operations;  // the operations run, which asks for a stop itself when it completes
        int clicks;
    };
    const Case cases[] = {{"two clicks on a monitoring run", false, 2},
                          {"three clicks on a monitoring run", false, 3},
                          {"a click and the completed run's own request", true, 1},
                          {"two clicks and the completed run's own request", true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        demo = std::make_unique<sim::DemoScenario>(clock);
        start_app();
        view->monitoring_tab->timer_task_fast_edit->setValue(600);
        view->monitoring_tab->timer_task_slow_edit->setValue(36000);
        std::atomic<bool> entered{false};
        if (c.operations) {
            // A run that completes just as the stop arrives, and so asks for a stop itself.
            controller->set_operations_body([&entered](flow::FlowContext& context) {
                entered = true;
                while (!context.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return true;
            });
            view->operations_tab->start_operations_button->click();
            ASSERT_TRUE(wait_until([&] { return entered.load(); }));
        } else {
            view->monitoring_tab->start_automation_button->click();
            ASSERT_TRUE(wait_until([&] { return has_line("开始监控微信..."); }));
        }
        // No event is handled between the clicks: the run's end has not reached the GUI thread.
        for (int i = 0; i < c.clicks; ++i) view->terminal_tab->stop_button->click();
        ASSERT_TRUE(wait_until([&] { return has_line("任务已停止..."); }));
        EXPECT_EQ(has_line("微信运营任务操作完成..."), c.operations);
        ASSERT_TRUE(wait_until([&] { return !controller->is_running(flow::Activity::Monitoring) &&
                                            !controller->is_running(flow::Activity::Operations); }));
        // Whatever was still queued has arrived.
        bool drained = false;
        QTimer::singleShot(50, [&] { drained = true; });
        ASSERT_TRUE(wait_until([&] { return drained; }));

        const auto all = lines();
        EXPECT_EQ(std::count(all.begin(), all.end(), "任务已停止..."), 1);
        EXPECT_EQ(all.back(), "任务已停止...");
        EXPECT_TRUE(view->monitoring_tab->start_automation_button->isEnabled());
        EXPECT_TRUE(view->operations_tab->start_operations_button->isEnabled());
        EXPECT_FALSE(view->terminal_tab->stop_button->isEnabled());
        stop_app();
    }
}

TEST_F(ShellTest, CompletedOperationsRunStopsARunningMonitorToo) {
    start_app();
    view->monitoring_tab->timer_task_fast_edit->setValue(600);
    view->monitoring_tab->timer_task_slow_edit->setValue(36000);
    view->monitoring_tab->start_automation_button->click();
    ASSERT_TRUE(wait_until([&] { return has_line("开始监控微信..."); }));
    view->operations_tab->start_operations_button->click();
    ASSERT_TRUE(wait_until([&] { return has_line("任务已停止..."); }));

    const auto all = lines();
    EXPECT_EQ(std::count(all.begin(), all.end(), "任务已停止..."), 1);
    EXPECT_TRUE(has_line("⚠️ 未选择微信进程，启用默认的微信客户端"));
    EXPECT_TRUE(has_line("微信运营任务操作完成..."));
    EXPECT_TRUE(has_line("🔚 微信监控已停止!"));
    EXPECT_FALSE(controller->is_running(flow::Activity::Monitoring));
    EXPECT_FALSE(controller->is_running(flow::Activity::Operations));
    EXPECT_TRUE(view->monitoring_tab->start_automation_button->isEnabled());
    EXPECT_TRUE(view->operations_tab->start_operations_button->isEnabled());
    EXPECT_FALSE(view->terminal_tab->stop_button->isEnabled());
}

TEST_F(ShellTest, ClosingSavesTheTaskQueueEvenWhenEmptyAndLeavesTheConfigurationAlone) {
    start_app();
    view->close();
    EXPECT_TRUE(console.contains("应用程序正在关闭..."));
    EXPECT_EQ(read_file(path("config/mass_message_tasks.json")), "[]");
    EXPECT_TRUE(console.contains("任务数据已保存。"));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path("config/config.ini"))));
}

TEST_F(ShellTest, ClosingReportsAFailedTaskSaveAndNeverClaimsTheSave) {
    start_app();
    ASSERT_TRUE(QDir("config").removeRecursively());
    view->close();
    const auto all = lines();
    EXPECT_TRUE(std::any_of(all.begin(), all.end(),
                            [](const std::string& l) { return l.rfind("保存群发任务列表失败: ", 0) == 0; }));
    EXPECT_FALSE(console.contains("任务数据已保存。"));
}

TEST_F(ShellTest, TheTaskQueueLoadedAtStartUpFillsTheTaskTable) {
    write_file(path("config/mass_message_tasks.json"), R"([
    {"ID": 3, "contacts": [], "messages": [["文本", "一二三四五六七八九十一二三四五六七八九十多余"], ["附件", "C:\\files\\价目表.pdf"]],
     "start_time": "9:05", "send_count": 10, "rest_time": 60, "status": "进行中", "progress": 2, "total_to_send": 5},
    {"contacts": [], "messages": [], "start_time": "10:00", "send_count": 1, "rest_time": 1, "status": "已完成",
     "progress": 1, "total_to_send": 1}
])");
    start_app();
    QTableWidget* table = view->mass_message_tab->task_list_table;
    ASSERT_EQ(table->rowCount(), 2);
    // A task that was running when the program ended is cancelled; a task without ID gets the next one.
    EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("3"));
    EXPECT_EQ(table->item(0, 2)->text(), QStringLiteral("已取消"));
    EXPECT_EQ(table->item(0, 3)->text(), QStringLiteral("2/5"));
    EXPECT_EQ(table->item(0, 4)->text(),
              QStringLiteral("联系人: 5个, 消息: 一二三四五六七八九十一二三四五六七八九十 | [附件: 价目表.pdf]"));
    EXPECT_EQ(table->item(1, 1)->text(), QStringLiteral("4"));
    EXPECT_FALSE(table->item(1, 0)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_EQ(controller->mass_messaging().model().next_task_id(), 5);
    EXPECT_FALSE(view->mass_message_tab->stop_mass_message_button->isEnabled());
}

}  // namespace
}  // namespace korvane::testing

namespace korvane::testing {
namespace {

TEST_F(ShellTest, NowWritesTheLocalTimeAndChoosersStartAtTheFieldOrHome) {
    clock.inner.set_local_time(platform::LocalTime{2024, 3, 5, 9, 5, 59, 0, 2});
    start_app();
    view->set_current_time();
    EXPECT_EQ(view->mass_message_tab->start_time_edit->text(), QStringLiteral("09:05"));

    QLineEdit field;
    EXPECT_EQ(view::chooser_start(&field), QDir::homePath());
    field.setText("config/朋友圈数据库文件.xlsx");
    EXPECT_EQ(view::chooser_start(&field), QStringLiteral("config/朋友圈数据库文件.xlsx"));
}

}  // namespace
}  // namespace korvane::testing
