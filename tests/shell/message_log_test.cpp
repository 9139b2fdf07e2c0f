// The message log: the line and file name formats, the three destinations, retention at a
// normal exit, and the 日志 menu's cleaning and opening rules.

#include <QTest>
#include <filesystem>

#include "shell_fixture.h"
#include "view/log_directory.h"
#include "view/mass_message_tab.h"

namespace korvane::testing {
namespace {

namespace fs = std::filesystem;

TEST(MessageLogFormat, LineAndFileName) {
    const platform::LocalTime t{2024, 3, 5, 9, 7, 2, 123456, 2};
    EXPECT_EQ(view::message_log_line(t, "abc"), "2024-03-05 09:07:02 abc");
    EXPECT_EQ(view::MessageLogFile::file_name(t), "debug_2024-03-05_09-07-02_123456.log");
    const platform::LocalTime early{2024, 12, 31, 23, 59, 59, 7, 2};
    EXPECT_EQ(view::MessageLogFile::file_name(early), "debug_2024-12-31_23-59-59_000007.log");
}

// A multi-line message is one entry; markup (an article body, a name from a chat) is shown as
// the text it is, never rendered.
TEST_F(ShellTest, AMessageIsOneEntryAsWrittenInAllThreePlaces) {
    start_app();
    for (const std::string message : {"第一行\n第二行", "文章 '春游<p><img src=\"x.png\"/></p>' 发布成功！",
                                      "<b>粗体</b> &amp;"}) {
        SCOPED_TRACE(message);
        ::testing::internal::CaptureStdout();
        view->update_terminal_output(QString::fromStdString(message));
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, kStamp + message + "\n");
        EXPECT_EQ(lines().back(), message);
        const std::string file = read_file(log_file->path().string());
        EXPECT_EQ(file.substr(file.size() - out.size()), out);
    }
}

// A line repeated pass after pass is one entry of the box with its count and newest stamp;
// the log file and the console keep every line. After the operator's next action nothing
// folds into the entries before it.
TEST_F(ShellTest, RepeatedLinesAreFoldedInTheBoxOnlyAndNeverAcrossTheOperatorsAction) {
    start_app();
    QTextEdit* box = view->terminal_tab->terminal_output;
    const int before = box->document()->blockCount();
    const std::string pass[] = {"***开始执行微信窗口: 1000快速任务***", "第一行\n第二行", "已执行快速监控任务，1秒后再次执行。"};
    for (int i = 0; i < 3; ++i) {
        if (i == 2) clock.inner.advance(61);
        for (const std::string& line : pass) view->update_terminal_output(QString::fromStdString(line));
    }
    const QStringList tail = box->toPlainText().split('\n').mid(before);
    EXPECT_EQ(tail, (QStringList{"2024-03-05 09:01:01 ***开始执行微信窗口: 1000快速任务*** ×3",
                                 "2024-03-05 09:01:01 第一行", "第二行 ×3",
                                 "2024-03-05 09:01:01 已执行快速监控任务，1秒后再次执行。 ×3"}));
    const std::string file = read_file(log_file->path().string());
    for (const std::string& line : pass) {
        std::size_t count = 0;
        for (std::size_t at = file.find(line); at != std::string::npos; at = file.find(line, at + 1)) ++count;
        EXPECT_EQ(count, 3u) << line;
    }

    view->mass_message_tab->now_button->click();  // the operator's next action
    view->update_terminal_output(QString::fromStdString(pass[2]));
    EXPECT_EQ(box->toPlainText().split('\n').mid(before).size(), 5);
    EXPECT_EQ(box->toPlainText().split('\n').last().toStdString(), "2024-03-05 09:01:01 " + pass[2]);
}

TEST(MessageLogRetention, NormalExitDeletesOurFilesUntouchedFor30Minutes) {
    QTemporaryDir dir;
    const fs::path log = fs::path(dir.path().toStdString()) / "log";
    view::MessageLogFile file(log, platform::LocalTime{2024, 3, 5, 9, 0, 0, 1, 2});
    ASSERT_TRUE(file.is_open());
    file.write_record("line");
    const auto now = fs::file_time_type::clock::now();
    const auto make = [&](const char* name, std::chrono::minutes age) {
        std::ofstream(log / name) << "x";
        fs::last_write_time(log / name, now - age);
    };
    make("debug_old.log", std::chrono::minutes(31));
    make("debug_exactly30.log", std::chrono::minutes(30));
    make("debug_recent.log", std::chrono::minutes(29));
    make("notes.LOG", std::chrono::minutes(120));
    make("other.log", std::chrono::minutes(120));
    EXPECT_EQ(file.close_and_prune(now), 2);
    EXPECT_FALSE(fs::exists(log / "debug_old.log"));
    EXPECT_FALSE(fs::exists(log / "debug_exactly30.log"));
    EXPECT_TRUE(fs::exists(log / "debug_recent.log"));
    EXPECT_TRUE(fs::exists(log / "notes.LOG"));
    EXPECT_TRUE(fs::exists(log / "other.log"));
    EXPECT_TRUE(fs::exists(file.path())) << "written just now";
    // Thirty minutes later this run's own file goes too.
    EXPECT_EQ(file.close_and_prune(now + std::chrono::minutes(31)), 2);  // this run's and debug_recent
    EXPECT_FALSE(fs::exists(file.path()));
}

TEST_F(ShellTest, CleaningTheLogsKeepsTheNewestAndCountsTheRest) {
    start_app();
    const QString log = QString::fromStdString(path("log"));
    for (const char* name : {"a.log", "other.log", "notes.LOG"}) write_file(path(QString("log/") + name), "x");
    QTest::qWait(20);
    // Creation time decides: make this run's file the newest by creating it anew last.
    const QString newest = QString::fromStdString(log_file->path().filename().string());
    QFile::remove(log + "/" + newest);
    write_file(log_file->path().string(), "kept");
    EXPECT_EQ(view::newest_log(log, view::log_entries(log)), newest);

    view->clean_log_directory();
    EXPECT_EQ(boxes, QStringList{"成功|成功清空目录：" + QDir(log).absolutePath() + "\n已删除 2 条日志，保留最新一条。"});
    EXPECT_TRUE(QFileInfo::exists(log + "/notes.LOG"));
    EXPECT_TRUE(QFileInfo::exists(log + "/" + newest));
    EXPECT_FALSE(QFileInfo::exists(log + "/a.log"));

    boxes.clear();
    view->clean_log_directory();
    EXPECT_EQ(boxes, QStringList{"成功|成功清空目录：" + QDir(log).absolutePath() + "\n已删除 0 条日志，保留最新一条。"});
}

TEST_F(ShellTest, CleaningAndOpeningReportAMissingOrEmptyLogDirectory) {
    start_app();
    const QString log = QString::fromStdString(path("log"));
    QDir(log).removeRecursively();
    view->clean_log_directory();
    EXPECT_EQ(lines().back().rfind("清空目录时发生错误：", 0), 0u) << lines().back();
    EXPECT_TRUE(view->operator_notice->notice_text().startsWith(QStringLiteral("清空目录时发生错误：")));
    EXPECT_TRUE(boxes.isEmpty());
    view->open_latest_log();
    EXPECT_TRUE(console.contains("日志目录log不存在。"));
    EXPECT_EQ(view->operator_notice->notice_text(), "日志目录log不存在。");

    QDir().mkdir(log);
    write_file(path("log/notes.LOG"), "x");
    view->clean_log_directory();
    EXPECT_EQ(boxes, QStringList{"提示|没有日志文件可清除。"});
    view->open_latest_log();
    EXPECT_TRUE(console.contains("没有找到日志log文件。"));
    EXPECT_EQ(view->operator_notice->notice_text(), "没有找到日志log文件。");
}

}  // namespace
}  // namespace korvane::testing
