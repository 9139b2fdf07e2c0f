#pragma once
// A desktop with simulated clients, the chat actions of one worker, a reply template file
// and a fast pass over every main window as the monitoring loop makes it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "memory_desktop_fixture.h"
#include "sim/chat_client.h"
#include "utils/automation/weixin_surface.h"
#include "utils/automation/window_routines.h"
#include "utils/chat/chat_actions.h"
#include "utils/core/live_settings.h"
#include "utils/core/utf8.h"
#include "utils/monitoring/fast_task.h"

namespace korvane::testing {

using sim::ChatClient;
using sim::MessageKind;
using sim::SimChat;
using sim::SimMessage;

inline SimChat person(const std::string& name, std::vector<std::string> unread_texts) {
    SimChat c;
    c.name = name;
    c.history.push_back(SimMessage::time("09:41"));
    c.history.push_back(SimMessage::text_from("早上好"));
    for (const auto& t : unread_texts) c.history.push_back(SimMessage::text_from(t));
    c.unread = static_cast<int>(unread_texts.size());
    return c;
}

inline SimChat group(const std::string& name, std::vector<std::string> members, bool needs_invite = false) {
    SimChat c;
    c.name = name;
    c.group = true;
    c.members = std::move(members);
    c.invite_needs_confirm = needs_invite;
    c.history.push_back(SimMessage::text_from("欢迎"));
    return c;
}

class ChatScenarioTest : public MemoryDesktopTest {
protected:
    LiveSettings settings;
    std::atomic<bool> stop{false};
    std::vector<std::string> log;
    int stop_requests = 0;
    chat::ChatActions actions{desktop, stop, [this](const std::string& line) { log.push_back(line); },
                              [this] { ++stop_requests; }};
    std::vector<std::unique_ptr<ChatClient>> clients;
    std::filesystem::path dir;
    std::uint32_t seed = 7;

    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("korvane_chat_e2e_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        settings.set_bool("auto_reply", true);
        settings.set_bool("strict_matching", false);
        settings.set_bool("sync_group", false);
        settings.set_int("sync_pause_count", 3);
        settings.set_int("sync_pause_min", 1);
        settings.set_int("sync_pause_max", 3);
        write_template("你好,回复|您好，请问有什么可以帮您？\n资料,附件|D:\\资料\\介绍.pdf\n进群,加群|客户交流群\n");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    void write_template(const std::string& rows) {
        const auto path = dir / "自动回复响应设置.csv";
        std::ofstream(path, std::ios::binary) << rows;
        settings.set_text("reply_message_file", " " + path.string() + " ");
    }

    // A client's main window, opened in front of the others.
    ChatClient& open_client() {
        const long pid = desktop.add_process("Weixin.exe");
        auto w = desktop.open_window(NodeProps{"微信", "mmui::MainWindow", "", ControlType::Window, Rect{0, 0, 692, 758}},
                                     pid);
        clients.push_back(std::make_unique<ChatClient>(desktop, w));
        return *clients.back();
    }

    // One fast pass over the main windows, with the loop's placement, lines and catch-all.
    void fast_pass(int& counter) {
        const auto reply = monitoring::template_reply_source(settings, [this](const std::string& l) { log.push_back(l); });
        monitoring::FastTaskEnv env{settings, monitoring::seeded_uniform_int(seed), reply};
        try {
            for (const UiElement& w : weixin::main_windows(desktop)) {
                ++counter;
                automation::bring_window_to_front(w);
                automation::set_control_position(&w, 0, 0, 692, 758);
                log.push_back("***开始执行微信窗口: " + std::to_string(w.ProcessId()) + "快速任务***");
                monitoring::check_for_target_feature_fast(w, counter, actions, env);
                log.push_back("已执行快速监控任务，1秒后再次执行。");
            }
        } catch (const std::exception& e) {
            log.push_back(std::string("Error: ") + e.what());
        }
    }
    void fast_pass() {
        int counter = 0;
        fast_pass(counter);
    }

    bool logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
    // The lines appear in this order (others may lie between).
    bool logged_in_order(const std::vector<std::string>& lines) const {
        auto it = log.begin();
        for (const auto& l : lines) {
            it = std::find(it, log.end(), l);
            if (it == log.end()) return false;
            ++it;
        }
        return true;
    }
    std::string log_text() const {
        std::string out;
        for (const auto& l : log) out += l + "\n";
        return out;
    }
    static std::vector<std::string> sent_texts(const SimChat& chat) {
        std::vector<std::string> out;
        for (const auto& m : chat.sent()) out.push_back((m.kind == MessageKind::File ? "file:" : "") + m.text);
        return out;
    }
};

}  // namespace korvane::testing
