// The live view of the simulated desktop: it draws what is there (windows, the clicked
// element, the pointer), only reads the desktop, and never slows a run.

#include <QMenuBar>
#include <thread>

#include "shell_fixture.h"
#include "sim/scenario.h"
#include "utils/core/live_settings.h"
#include "utils/flow/flow_context.h"
#include "utils/monitoring/monitor_loop.h"
#include "utils/monitoring/monitor_steps.h"
#include "view/desktop_live_view.h"

namespace korvane::testing {
namespace {

using platform::ControlType;
using platform::memory::NodeProps;

QColor pixel(const QImage& image, QPoint p) { return QColor(image.pixel(p)); }

TEST(LiveView, DrawsTheWindowsTheClickAndThePointer) {
    platform::VirtualClock clock;
    platform::memory::MemoryDesktop desktop(clock);  // 1920 × 1080
    auto window = desktop.open_window(NodeProps{"", "Frame", "", ControlType::Window, {200, 200, 1000, 800}}, 1);
    window->add_child(NodeProps{"", "Btn", "", ControlType::Button, {300, 300, 500, 400}});
    desktop.move_pointer({400, 350});
    desktop.click(platform::MouseButton::Left);
    desktop.move_pointer({1500, 900});

    view::DesktopLiveView live(desktop);
    const auto before = desktop.input_count();
    // The click happened before the view opened: only later clicks are drawn.
    desktop.move_pointer({400, 350});
    desktop.click(platform::MouseButton::Left);
    desktop.move_pointer({1500, 900});
    const desktop_view::DesktopSnapshot snapshot = desktop_view::take_snapshot(desktop);
    std::deque<view::ShownClick> clicks{{{{400, 350}, false}, 0}};
    const QImage image = view::render_desktop(snapshot, clicks, QSize(960, 540));  // half scale

    EXPECT_EQ(pixel(image, {50, 50}), QColor(32, 36, 44)) << "desktop background";
    EXPECT_EQ(pixel(image, {450, 350}), QColor(245, 245, 245)) << "inside the window";
    // The button's outline, and the click's ring around its centre (200, 175), radius 6.
    EXPECT_EQ(pixel(image, {150, 175}), QColor(30, 110, 200));
    const QColor ring = pixel(image, {206, 175});
    EXPECT_GT(ring.red(), 200);
    EXPECT_LT(ring.green(), 80);
    // The pointer's arrow below its tip at (750, 450).
    EXPECT_EQ(pixel(image, {751, 458}), QColor(255, 220, 0));

    live.refresh();
    EXPECT_EQ(desktop.input_count(), before + 3) << "the view adds no input of its own";
    EXPECT_FALSE(live.picture().isNull());
}

// A fast pass over the demo clients takes the same virtual time with the view refreshing
// beside it as without it: the view never waits on the clock or holds the desktop.
TEST(LiveView, ARunWithTheViewOpenTakesNoMoreTime) {
    ConsoleCapture console;
    const auto run = [](bool with_view) {
        platform::VirtualClock clock;
        sim::DemoScenario demo(clock);
        LiveSettings settings;
        settings.set_bool("auto_reply", true);
        settings.set_text("reply_message_file", KORVANE_SOURCE_DIR "/demo/自动回复响应设置.csv");
        std::atomic<bool> stop{false};
        std::vector<std::string> log;
        std::unique_ptr<view::DesktopLiveView> live;
        if (with_view) live = std::make_unique<view::DesktopLiveView>(demo.memory());
        std::atomic<bool> go{false}, done{false};
        std::thread worker([&] {
            while (!go) std::this_thread::yield();
            flow::FlowContext context(demo.desktop(), settings, stop, [&](const std::string& l) { log.push_back(l); });
            monitoring::MonitorLoop loop(context, monitoring::standard_steps(monitoring::seeded_uniform_int(3)));
            loop.run_pass(monitoring::Pass::Fast, 1);
            done = true;
        });
        int refreshes = 0;
        go = true;
        do {
            if (live) {
                live->refresh();
                ++refreshes;
            }
            std::this_thread::yield();
        } while (!done);
        worker.join();
        EXPECT_TRUE(std::find(log.begin(), log.end(), "✅ 成功发送入群邀请") != log.end());
        return std::make_pair(clock.slept_seconds(), refreshes);
    };
    const auto without = run(false);
    const auto with = run(true);
    EXPECT_EQ(with.first, without.first);
    EXPECT_GT(with.second, 0);
}

TEST_F(ShellTest, TheViewMenuOpensTheLiveViewOfTheDemoClients) {
    start_app();
    QAction* entry = nullptr;
    for (QAction* menu : view->menuBar()->actions())
        if (menu->text() == QStringLiteral("查看"))
            for (QAction* a : menu->menu()->actions())
                if (a->text() == QStringLiteral("模拟桌面实时视图")) entry = a;
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    ASSERT_NE(view->live_view(), nullptr);
    EXPECT_TRUE(view->live_view()->isVisible());
    const std::string png = path("desktop.png");
    ASSERT_TRUE(view->live_view()->save_picture(QString::fromStdString(png)));
    QImage saved(QString::fromStdString(png));
    EXPECT_EQ(saved.size(), view->live_view()->picture().size());
}

// 查看 → 模拟情况 puts the demo desktop in the situations the run must cope with.
TEST_F(ShellTest, TheSituationsMenuLocksTakesTheClipboardAndElevatesTheDemoClients) {
    start_app();
    QMenu* situations = nullptr;
    for (QAction* menu : view->menuBar()->actions())
        if (menu->text() == QStringLiteral("查看"))
            for (QAction* a : menu->menu()->actions())
                if (a->menu() && a->text() == QStringLiteral("模拟情况")) situations = a->menu();
    ASSERT_NE(situations, nullptr);
    auto entry = [&](const char* text) {
        for (QAction* a : situations->actions())
            if (a->text() == QString::fromUtf8(text)) return a;
        ADD_FAILURE() << "no entry " << text;
        return static_cast<QAction*>(nullptr);
    };
    auto& desktop = dynamic_cast<platform::memory::MemoryDesktop&>(demo->desktop());
    const auto clients = desktop.list_processes("Weixin.exe");
    ASSERT_FALSE(clients.empty());

    entry("锁定会话 60 秒")->trigger();
    EXPECT_TRUE(desktop.session_locked());
    desktop.lock_session(false);

    entry("其他程序复制文字到剪贴板")->trigger();
    EXPECT_EQ(desktop.clipboard_text(), std::optional<std::string>("操作员复制的文字"));
    EXPECT_NE(desktop.clipboard_owner(), 0);

    entry("微信以管理员身份运行")->trigger();
    for (const auto& c : clients) EXPECT_EQ(desktop.process_integrity(c.pid), platform::Integrity::High);
    entry("微信以管理员身份运行")->trigger();
    for (const auto& c : clients) EXPECT_EQ(desktop.process_integrity(c.pid), platform::Integrity::Medium);

    entry("微信无响应 30 秒")->trigger();
    const platform::UiElement window(desktop, desktop.window_by_handle(desktop.front_window_of(clients[0].pid)));
    EXPECT_THROW(window.child_elements(), platform::ClientBusy);
    for (const auto& c : clients) desktop.set_process_busy(c.pid, false);
}

}  // namespace
}  // namespace korvane::testing
