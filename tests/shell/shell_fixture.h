#pragma once
// The whole application on the simulated desktop in a temporary working directory: a
// virtual clock (sleeps take a few real milliseconds, so worker threads stay gentle),
// a fake credential store, a fake program starter, information boxes recorded.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextEdit>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "controller/weixin_controller.h"
#include "platform/clock.h"
#include "sim/demo_scenario.h"
#include "utils/core/console.h"
#include "utils/flow/desktop_lease.h"
#include "view/operator_notice.h"
#include "view/general_tab.h"
#include "view/mass_message_tab.h"
#include "view/message_log_file.h"
#include "view/moments_table.h"
#include "view/terminal_tab.h"
#include "view/weixin_view.h"
#include "fake_credential_store.h"

namespace korvane::testing {

// Records the threads that read the memory desktop's element tree while it lives.
class TreeReaders {
public:
    explicit TreeReaders(platform::memory::MemoryDesktop& desktop) : desktop_(desktop) {
        desktop_.on_read([this](const platform::memory::MemoryNode&) {
            std::lock_guard<std::mutex> lock(mutex_);
            threads_.insert(std::this_thread::get_id());
        });
    }
    ~TreeReaders() { desktop_.on_read(nullptr); }
    TreeReaders(const TreeReaders&) = delete;
    TreeReaders& operator=(const TreeReaders&) = delete;

    bool any() {
        std::lock_guard<std::mutex> lock(mutex_);
        return !threads_.empty();
    }
    bool includes(std::thread::id id) {
        std::lock_guard<std::mutex> lock(mutex_);
        return threads_.count(id) != 0;
    }

private:
    platform::memory::MemoryDesktop& desktop_;
    std::mutex mutex_;
    std::set<std::thread::id> threads_;
};

// Another runner holding the desktop lease until released, or for 5 s at most: a test whose
// GUI thread waited for the lease goes on then, and expired() tells it.
class LeaseHolder {
public:
    LeaseHolder() : thread_([this] {
        const auto unit = flow::DesktopLease::process().acquire([] { return true; });
        held_ = true;
        for (int i = 0; i < 2500 && !release_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        expired_ = !release_;
    }) {
        while (!held_) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ~LeaseHolder() { release(); }
    void release() {
        release_ = true;
        if (thread_.joinable()) thread_.join();
    }
    bool expired() const { return expired_; }

private:
    std::atomic<bool> held_{false};
    std::atomic<bool> release_{false};
    std::atomic<bool> expired_{false};
    std::thread thread_;
};

class FastClock final : public platform::Clock {
public:
    double steady_seconds() const override { return inner.steady_seconds(); }
    platform::LocalTime local_now() const override { return inner.local_now(); }
    void sleep(double seconds) override {
        {
            const std::lock_guard<std::mutex> hold(still);
            inner.sleep(seconds);
        }
        if (seconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    platform::VirtualClock inner;
    // Held, no sleep moves the time on: what the GUI thread reads and does then has one time.
    std::mutex still;
};

// The stamp the virtual clock gives every message log line.
inline const std::string kStamp = "2024-03-05 09:00:00 ";

class ShellTest : public ::testing::Test {
public:
    QTemporaryDir dir;
    QString previous_cwd;
    FastClock clock;
    std::unique_ptr<sim::DemoScenario> demo;
    FakeCredentialStore credentials;
    std::unique_ptr<view::MessageLogFile> log_file;
    std::unique_ptr<controller::WeixinController> controller;
    view::WeixinView* view = nullptr;
    QStringList boxes;  // "title|text" of every information box
    QStringList questions;  // "title|text" of every yes/no question
    bool answer_yes = true;  // the answer every question gets
    std::vector<std::string> started_programs;
    long next_started_pid = 4321;
    ConsoleCapture console;

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        previous_cwd = QDir::currentPath();
        QDir::setCurrent(dir.path());
        QDir().mkdir("config");
        demo = std::make_unique<sim::DemoScenario>(clock);
    }

    void TearDown() override {
        stop_app();
        QDir::setCurrent(previous_cwd);
    }

    std::string path(const QString& relative) const { return QDir(dir.path()).filePath(relative).toStdString(); }

    void start_app() {
        log_file = std::make_unique<view::MessageLogFile>(std::filesystem::path(path("log")), clock.local_now());
        controller::ControllerServices services;
        services.desktop = &demo->desktop();
        services.credentials = &credentials;
        services.start_detached = [this](const std::string& program, std::string&) -> std::optional<long> {
            started_programs.push_back(program);
            return next_started_pid;
        };
        services.working_directory = dir.path();
        controller = std::make_unique<controller::WeixinController>(
            std::move(services), [this](controller::WeixinController& c) {
                auto v = std::make_unique<view::WeixinView>(c, log_file.get(), clock);
                view = v.get();
                v->information_box = [this](const QString& title, const QString& text) { boxes << title + "|" + text; };
                v->warning_box = [this](const QString& title, const QString& text) { boxes << title + "|" + text; };
                v->question_box = [this](const QString& title, const QString& text) {
                    questions << title + "|" + text;
                    return answer_yes;
                };
                return v;
            });
    }

    void stop_app() {
        controller.reset();
        view = nullptr;
        log_file.reset();
    }

    // The terminal box's entries without their time stamps, a folded entry ("… ×3") once for
    // every time it was written, at its place.
    std::vector<std::string> lines() const {
        std::vector<std::string> entries;
        const QStringList all = view->terminal_tab->terminal_output->toPlainText().split('\n');
        for (const QString& l : all) {
            const std::string s = l.toStdString();
            static const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d "));
            if (stamp.match(l).hasMatch())
                entries.push_back(s.substr(kStamp.size()));
            else if (!s.empty() && !entries.empty())
                entries.back() += "\n" + s;  // a multi-line entry
        }
        std::vector<std::string> out;
        static const QRegularExpression folded(QStringLiteral("^(.*) ×(\\d+)$"),
                                               QRegularExpression::DotMatchesEverythingOption);
        for (const std::string& e : entries) {
            const QRegularExpressionMatch m = folded.match(QString::fromStdString(e));
            if (!m.hasMatch()) {
                out.push_back(e);
                continue;
            }
            for (int i = m.captured(2).toInt(); i > 0; --i) out.push_back(m.captured(1).toStdString());
        }
        return out;
    }

    // The lines of the log file, every one as written and in order, without their stamps.
    std::vector<std::string> written() const {
        std::vector<std::string> out;
        std::istringstream in(read_file(log_file->path().string()));
        for (std::string line; std::getline(in, line);)
            if (line.size() >= kStamp.size()) out.push_back(line.substr(kStamp.size()));
        return out;
    }

    bool has_line(const std::string& line) const {
        const auto all = lines();
        return std::find(all.begin(), all.end(), line) != all.end();
    }

    // Clicks 刷新微信列表 and runs the event loop until its rows have come from the refresh
    // thread; false when they did not come in time.
    bool refresh_instances() {
        view->general_tab->refresh_button->click();
        return wait_until([this] { return view->general_tab->refresh_button->isEnabled(); });
    }

    // Clicks 加载通讯录 (群发消息) and runs the event loop until what its job read is shown;
    // false when it did not come in time.
    bool load_contacts() {
        view->mass_message_tab->load_contacts_button->click();
        return wait_until([this] { return !controller->mass_messaging().loading_contacts(); });
    }
    // The same for the Moments table's 加载.
    bool load_moments() {
        view->moments_table->load_button->click();
        return wait_until([this] { return view->moments_table->load_button->isEnabled(); });
    }

    // Clicks 停止 of 终端窗口 and runs the event loop until the runs have ended and the stop
    // line is written; false when it did not come in time.
    // With `pressed_at`, the virtual time of the click, which no run's sleep moves on meanwhile.
    bool stop_runs(double* pressed_at = nullptr) {
        const auto stops = [this] {
            const auto all = lines();
            return std::count(all.begin(), all.end(), "任务已停止...");
        };
        const auto before = stops();
        {
            const std::lock_guard<std::mutex> hold(clock.still);
            if (pressed_at != nullptr) *pressed_at = clock.steady_seconds();
            view->terminal_tab->stop_button->click();
        }
        return wait_until([&] { return stops() > before; });
    }

    // Runs the event loop until the condition holds or 10 s have passed.
    template <typename Condition>
    bool wait_until(Condition condition) {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > 10000) return false;
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    static std::string read_file(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static void write_file(const std::string& p, const std::string& text) {
        std::ofstream out(p, std::ios::binary);
        out << text;
    }
};

}  // namespace korvane::testing
