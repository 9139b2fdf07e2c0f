#include "utils/journal/journal.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

namespace korvane::journal {
namespace {

namespace fs = std::filesystem;

class JournalTest : public ::testing::Test {
protected:
    fs::path dir;
    std::string path;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("korvane_journal_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "journal.sqlite").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    static Row row(const std::string& at, const std::string& kind, const std::string& target,
                   Outcome outcome = Outcome::Done, const std::string& account = "wxid_a") {
        Row r;
        r.at = at;
        r.account = account;
        r.kind = kind;
        r.target = target;
        r.preview = "给" + target + "的消息";
        r.outcome = outcome;
        r.run = "run-1";
        return r;
    }
};

TEST_F(JournalTest, RowsSurviveReopeningAndTheSchemaIsCurrent) {
    {
        Journal j(path);
        ASSERT_TRUE(j.is_open()) << j.error();
        Row r = row("2024-03-05 09:00:00", kind::kMassMessage, "张三", Outcome::Intent);
        r.task_id = 4;
        r.task_key = "k4";
        const std::int64_t id = j.record(r, true);
        ASSERT_GT(id, 0);
        EXPECT_TRUE(j.settle(id, Outcome::Done, "", "2024-03-05 09:00:05", true));
        j.record(row("2024-03-05 09:01:00", kind::kReply, "李四"));
    }
    Journal j(path);
    ASSERT_TRUE(j.is_open());
    EXPECT_EQ(j.schema_version(), current_schema_version());
    EXPECT_EQ(j.count(), 2);
    const auto rows = j.task_rows("k4");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.at("张三").outcome, Outcome::Done);
    EXPECT_EQ(rows.at("张三").at, "2024-03-05 09:00:05");
    EXPECT_EQ(rows.at("张三").task_id, 4);
    EXPECT_TRUE(j.task_rows("k5").empty());  // another task with a reused ID sees nothing
    EXPECT_EQ(j.integrity_check(), std::vector<std::string>{"ok"});
}

// A file of the first schema, with rows, gains the text index on open and the old rows are
// found through it.
TEST_F(JournalTest, AnOlderFileIsMigratedWithItsRows) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE schema_version(version INTEGER NOT NULL); INSERT INTO schema_version VALUES (1);"
                           "CREATE TABLE actions(id INTEGER PRIMARY KEY, at TEXT NOT NULL, account TEXT NOT NULL DEFAULT '',"
                           " kind TEXT NOT NULL, target TEXT NOT NULL DEFAULT '', preview TEXT NOT NULL DEFAULT '',"
                           " outcome TEXT NOT NULL, reason TEXT NOT NULL DEFAULT '', run TEXT NOT NULL DEFAULT '',"
                           " task_id INTEGER, task_key TEXT);"
                           "INSERT INTO actions(at, kind, target, preview, outcome) VALUES"
                           " ('2024-01-01 08:00:00', 'reply', '王小明', '早上好，欢迎光临', 'done');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    Journal j(path);
    ASSERT_TRUE(j.is_open()) << j.error();
    EXPECT_EQ(j.schema_version(), current_schema_version());
    // The old row is in both text indexes.
    j.set_text_scan_budget(std::chrono::milliseconds(0));
    for (const char* text : {"欢迎光临", "欢迎", "临", "王"}) {
        Filter f;
        f.text = text;
        EXPECT_EQ(j.page(f, std::nullopt, 10).size(), 1u) << text;
    }
}

TEST_F(JournalTest, AJournalThatCannotBeOpenedRecordsNothingAndLeavesTheFileAlone) {
    struct Case {
        const char* title;
        std::function<std::string()> make;  // the path to open
    };
    const Case cases[] = {
        {"folder is a file", [&] {
             std::ofstream((dir / "plain").string()) << "x";
             return (dir / "plain" / "journal.sqlite").string();
         }},
        {"not a database", [&] {
             std::ofstream(path, std::ios::binary) << std::string(8192, '\x5a');
             return path;
         }},
        {"a newer schema", [&] {
             { Journal j(path); }
             sqlite3* db = nullptr;
             sqlite3_open(path.c_str(), &db);
             sqlite3_exec(db, "UPDATE schema_version SET version = 99", nullptr, nullptr, nullptr);
             sqlite3_close(db);
             return path;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        fs::remove_all(dir);
        fs::create_directories(dir);
        const std::string p = c.make();
        std::string before;
        if (fs::is_regular_file(p)) before = std::string(std::istreambuf_iterator<char>(std::ifstream(p, std::ios::binary).rdbuf()), {});
        auto j = open_journal(p);
        EXPECT_FALSE(j->is_open());
        EXPECT_FALSE(j->error().empty());
        EXPECT_EQ(j->record(row("2024-03-05 09:00:00", kind::kLike, "x")), 0);
        EXPECT_TRUE(j->page({}, std::nullopt, 10).empty());
        if (!before.empty()) {
            const std::string after(std::istreambuf_iterator<char>(std::ifstream(p, std::ios::binary).rdbuf()), {});
            EXPECT_EQ(after.substr(0, before.size()), before);
        }
    }
}

// 500 rows over three days, two accounts, three kinds, every fifth failed; pages of 7 walked
// with the cursor give every matching row once, newest first, for each filter, whether the
// text is found by the scan or by an index (a scan budget of zero).
TEST_F(JournalTest, FiltersAndKeysetPagingWalkEveryMatchingRowOnce) {
    Journal j(path);
    ASSERT_TRUE(j.is_open());
    std::vector<Row> all;
    const char* kinds[] = {kind::kReply, kind::kLike, kind::kMassMessage};
    for (int i = 0; i < 500; ++i) {
        char at[32];
        std::snprintf(at, sizeof at, "2024-03-%02d %02d:%02d:00", 5 + i / 200, (i / 60) % 24, i % 60);
        Row r = row(at, kinds[i % 3], "客户" + std::to_string(i % 40), i % 5 == 0 ? Outcome::Failed : Outcome::Done,
                    i % 2 ? "wxid_a" : "wxid_b");
        if (i % 5 == 0) r.reason = "未找到联系人";
        if (i % 7 == 3) r.preview = "新品，到店 Ab-" + std::to_string(i % 4);  // punctuation, blanks, ASCII
        if (i % 50 == 7) r.at = all.empty() ? r.at : all.back().at;  // equal times: the id breaks the tie
        r.id = j.record(r);
        all.push_back(r);
    }
    struct Case {
        const char* title;
        Filter filter;
    };
    Filter day, account, kind_outcome, text_short, text_long, combined;
    day.from_day = day.to_day = "2024-03-06";
    account.account = "wxid_b";
    kind_outcome.kind = kind::kLike;
    kind_outcome.outcome = Outcome::Failed;
    text_short.text = "户3";     // under three characters: scanned
    text_long.text = "客户37";   // three or more: the index may answer
    combined = account;
    combined.from_day = "2024-03-07";
    combined.text = "找到";
    const auto text = [](const char* t) {
        Filter f;
        f.text = t;
        return f;
    };
    const Case cases[] = {{"none", {}},
                          {"one day", day},
                          {"account", account},
                          {"kind and outcome", kind_outcome},
                          {"short text", text_short},
                          {"long text", text_long},
                          {"combined", combined},
                          {"one character, also last in its column", text("7")},
                          {"a pair with punctuation", text("，到")},
                          {"an ASCII pair at the end", text("-1")},
                          {"a pair with a blank", text("店 ")},
                          {"three with a blank", text("店 A")}};
    for (const auto budget : {std::chrono::milliseconds(15), std::chrono::milliseconds(0)})
    for (const Case& c : cases) {
        j.set_text_scan_budget(budget);
        SCOPED_TRACE(std::string(c.title) + (budget.count() ? ", scanned first" : ", index only"));
        const Filter& f = c.filter;
        std::vector<std::int64_t> expected;
        for (const Row& r : all) {
            const std::string day_of = r.at.substr(0, 10);
            if (!f.from_day.empty() && day_of < f.from_day) continue;
            if (!f.to_day.empty() && day_of > f.to_day) continue;
            if (!f.account.empty() && r.account != f.account) continue;
            if (!f.kind.empty() && r.kind != f.kind) continue;
            if (f.outcome && r.outcome != *f.outcome) continue;
            if (!f.text.empty() && r.target.find(f.text) == std::string::npos &&
                r.preview.find(f.text) == std::string::npos && r.reason.find(f.text) == std::string::npos)
                continue;
            expected.push_back(r.id);
        }
        std::sort(expected.begin(), expected.end(), [&](std::int64_t a, std::int64_t b) {
            const Row& ra = all[static_cast<std::size_t>(a - 1)];
            const Row& rb = all[static_cast<std::size_t>(b - 1)];
            return ra.at != rb.at ? ra.at > rb.at : a > b;
        });
        ASSERT_FALSE(expected.empty());
        std::vector<std::int64_t> walked;
        std::optional<Cursor> cursor;
        for (int pages = 0; pages < 200; ++pages) {
            const auto rows = j.page(f, cursor, 7);
            for (const Row& r : rows) walked.push_back(r.id);
            if (rows.size() < 7) break;
            cursor = Cursor{rows.back().at, rows.back().id};
        }
        EXPECT_EQ(walked, expected);
    }
}

// The monitoring worker and a mass-message run record at once through the one connection,
// while the tab reads pages.
TEST_F(JournalTest, TwoWriterThreadsAndAReaderShareTheConnection) {
    auto j = open_journal(path);
    ASSERT_TRUE(j->is_open());
    constexpr int kEach = 300;
    std::vector<std::int64_t> ids_a, ids_b;
    std::atomic<bool> done{false};
    std::thread monitor([&] {
        for (int i = 0; i < kEach; ++i) ids_a.push_back(j->record(row("2024-03-05 09:00:00", kind::kReply, "甲" + std::to_string(i))));
    });
    std::thread run([&] {
        for (int i = 0; i < kEach; ++i) {
            Row r = row("2024-03-05 09:00:00", kind::kMassMessage, "乙" + std::to_string(i), Outcome::Intent);
            r.task_key = "t";
            const std::int64_t id = j->record(r, i % 50 == 0);
            j->settle(id, Outcome::Done, "", "2024-03-05 09:00:01");
            ids_b.push_back(id);
        }
    });
    std::size_t pages = 0;
    std::thread reader([&] {
        while (!done.load()) pages += j->page({}, std::nullopt, 20).empty() ? 0 : 1;
    });
    monitor.join();
    run.join();
    done = true;
    reader.join();
    std::set<std::int64_t> unique(ids_a.begin(), ids_a.end());
    unique.insert(ids_b.begin(), ids_b.end());
    EXPECT_EQ(unique.size(), 2u * kEach);
    EXPECT_EQ(unique.count(0), 0u);
    EXPECT_EQ(j->count(), 2 * kEach);
    EXPECT_EQ(j->task_rows("t").size(), static_cast<std::size_t>(kEach));
    for (const auto& [target, r] : j->task_rows("t")) EXPECT_EQ(r.outcome, Outcome::Done) << target;
}

}  // namespace
}  // namespace korvane::journal
