#pragma once
// A desktop with simulated clients, the chat actions of one worker, a reply template file,
// and fast passes of the monitoring loop over every main window.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "memory_desktop_fixture.h"
#include "sim/client.h"
#include "sim/scenario.h"
#include "utils/chat/chat_actions.h"
#include "utils/core/live_settings.h"
#include "utils/core/utf8.h"
#include "utils/flow/flow_context.h"
#include "utils/journal/journal.h"
#include "utils/monitoring/fast_task.h"
#include "utils/monitoring/monitor_loop.h"
#include "utils/monitoring/monitor_steps.h"

namespace korvane::testing {

using sim::MessageKind;
using sim::SimChat;
using sim::SimClient;
using sim::SimMessage;
using sim::scenario::group;
using sim::scenario::person;

// Clients started while alive react at this pace; the previous default comes back after.
class ScopedReactionPace {
public:
    explicit ScopedReactionPace(sim::ReactionPace::Kind kind) : previous_(sim::default_reaction_pace()) {
        sim::ReactionPace pace = previous_;
        pace.kind = kind;
        sim::set_default_reaction_pace(pace);
    }
    ~ScopedReactionPace() { sim::set_default_reaction_pace(previous_); }
    ScopedReactionPace(const ScopedReactionPace&) = delete;
    ScopedReactionPace& operator=(const ScopedReactionPace&) = delete;

private:
    sim::ReactionPace previous_;
};

inline const char* pace_name(sim::ReactionPace::Kind kind) {
    switch (kind) {
        case sim::ReactionPace::Kind::Quickest: return "quickest";
        case sim::ReactionPace::Kind::Spread: return "spread";
        case sim::ReactionPace::Kind::Slowest: return "slowest";
    }
    return "";
}

class ChatScenarioTest : public MemoryDesktopTest {
protected:
    LiveSettings settings;
    std::atomic<bool> stop{false};
    std::vector<std::string> log;
    int stop_requests = 0;
    // The stop flag is set as soon as this line is logged (a stop request in mid-flow).
    std::string stop_after_line;
    flow::FlowContext flow_context{desktop, settings, stop,
                                   [this](const std::string& line) {
                                       log.push_back(line);
                                       if (!stop_after_line.empty() && line == stop_after_line) stop = true;
                                   },
                                   [this] { ++stop_requests; }};
    chat::ChatActions actions{flow_context};
    std::vector<std::unique_ptr<SimClient>> clients;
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
    void TearDown() override {
        flow_context.journal = nullptr;
        journal.reset();
        std::filesystem::remove_all(dir);
    }

    // The flows record into a journal in the test's folder from here on.
    std::unique_ptr<journal::Journal> journal;
    void record_into_journal() {
        journal = journal::open_journal((dir / "journal.sqlite").string());
        flow_context.journal = journal.get();
    }
    std::vector<journal::Row> journal_rows(const char* kind) const {
        journal::Filter f;
        f.kind = kind;
        auto rows = journal->page(f, std::nullopt, 1000);
        std::reverse(rows.begin(), rows.end());  // oldest first
        return rows;
    }

    void write_template(const std::string& rows) {
        const auto path = dir / "自动回复响应设置.csv";
        std::ofstream(path, std::ios::binary) << rows;
        settings.set_text("reply_message_file", " " + path.string() + " ");
    }

    // A client started in front of the others, at 0, 0, its windows drawn at `dpi`.
    // Ends every client and closes every window, for a case that starts on an empty desktop.
    void close_clients() {
        clients.clear();
        for (auto& w : desktop.windows()) w->remove();
    }

    SimClient& open_client(unsigned dpi = platform::kDefaultDpi) {
        const std::string n = std::to_string(clients.size() + 1);
        clients.push_back(
            std::make_unique<SimClient>(desktop, sim::scenario::account("客服" + n, "wxid_e2e_" + n), 0, 0, dpi));
        return *clients.back();
    }

    // One fast pass of the monitoring loop over the main windows open now.
    void fast_pass() {
        monitoring::MonitorLoop loop(flow_context, monitoring::standard_steps(monitoring::seeded_uniform_int(seed)));
        loop.run_pass(monitoring::Pass::Fast, 1);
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
    std::string console_text() const {
        std::string out;
        for (const auto& l : console.lines()) out += l + "\n";
        return out;
    }
    static std::vector<std::string> sent_texts(const SimChat& chat) {
        std::vector<std::string> out;
        for (const auto& m : chat.sent()) out.push_back((m.kind == MessageKind::File ? "file:" : "") + m.text);
        return out;
    }
};

}  // namespace korvane::testing
