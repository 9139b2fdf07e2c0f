#include "utils/moments/moments_database.h"

#include <gtest/gtest.h>

#include <thread>

#include "python_oracle.h"
#include "utils/core/console.h"
#include "utils/moments/md5.h"

namespace korvane::moments {
using korvane::ConsoleCapture;
namespace {

using Rows = std::vector<std::vector<std::string>>;
const std::vector<std::string> kHeader = {"日期时间", "微信号", "内容", "图片路径", "发文状态", "跟圈状态", "unique_key"};

// Refuses access like a spreadsheet program holding the file, for the first `refusals` writes.
class LockedFiles final : public WorkbookFiles {
public:
    explicit LockedFiles(int refusals) : refusals_(refusals) {}
    formats::Workbook read(const std::string& path) override { return disk_workbook_files().read(path); }
    void write(const std::string& path, const formats::Workbook& wb) override {
        if (refusals_-- > 0) {
            throw formats::XlsxError(formats::XlsxError::Kind::Io, "cannot replace " + path + ": Permission denied", true);
        }
        disk_workbook_files().write(path, wb);
    }

private:
    int refusals_;
};

// A clock that notes whether the database mutex was free during each wait.
class CheckingClock final : public platform::Clock {
public:
    double steady_seconds() const override { return slept; }
    platform::LocalTime local_now() const override { return {}; }
    void sleep(double seconds) override {
        slept += seconds;
        waits.push_back(seconds);
        if (MomentsDatabase::mutex().try_lock()) {
            MomentsDatabase::mutex().unlock();
        } else {
            mutex_held_while_waiting = true;
        }
    }
    double slept = 0;
    std::vector<double> waits;
    bool mutex_held_while_waiting = false;
};

class MomentsDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = dir_.file("朋友圈数据库文件.xlsx");
        make_database({});
    }
    void make_database(const Rows& data) {
        Rows rows{kHeader};
        rows.insert(rows.end(), data.begin(), data.end());
        formats::write_xlsx(path_, formats::single_sheet_workbook("Sheet1", rows));
    }
    Rows rows() { return MomentsDatabase(path_, clock_).read_rows(path_); }

    testing::TempDir dir_;
    std::string path_;
    platform::VirtualClock clock_;
};

TEST_F(MomentsDatabaseTest, AppendWritesOneRowPerTextAndRefusesDuplicates) {
    MomentsDatabase db(path_, clock_);
    ConsoleCapture console;
    const auto key = db.write_to_excel("2023年12月5日 08:30", "小王", "今天去花园散步", "D:\\dl\\a.jpg");
    ASSERT_TRUE(key);
    EXPECT_EQ(*key, md5_hex("今天去花园散步"));
    EXPECT_EQ(key->size(), 32u);
    EXPECT_FALSE(db.write_to_excel("", "别人", "今天去花园散步", ""));
    EXPECT_TRUE(db.write_to_excel("", "小王", " 今天去花园散步", "")) << "surrounding blanks make another post";
    EXPECT_TRUE(db.check_unique_content("今天去花园散步"));
    EXPECT_FALSE(db.check_unique_content("没写过"));
    const Rows r = rows();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[1], (std::vector<std::string>{"2023年12月5日 08:30", "小王", "今天去花园散步", "D:\\dl\\a.jpg", "未发布",
                                              "未跟圈", *key}));
    EXPECT_EQ(console.lines()[0], "📝 正在写入 Excel: 小王, 今天去花园散步, D:\\dl\\a.jpg, " + path_);
    EXPECT_TRUE(console.contains("✅ 写入 EXCEL 成功"));
    EXPECT_TRUE(console.contains("⚠️ 已存在该记录，跳过写入"));
}

TEST_F(MomentsDatabaseTest, LockedFileIsRetriedAfter30And60SecondsWithoutTheMutex) {
    CheckingClock clock;
    LockedFiles locked(3);
    MomentsDatabase db(path_, clock, locked);
    ConsoleCapture console;
    EXPECT_FALSE(db.write_to_excel("", "a", "text", "img"));
    EXPECT_EQ(clock.waits, (std::vector<double>{30, 60}));
    EXPECT_FALSE(clock.mutex_held_while_waiting);
    const auto lines = console.lines();
    const std::vector<std::string> tail(lines.end() - 6, lines.end());
    const std::string refused = "❌ 写入 EXCEL 失败: cannot replace " + path_ + ": Permission denied";
    EXPECT_EQ(tail, (std::vector<std::string>{refused, "⚠️ 请关闭占用的 Excel 文件，正在等待 30 秒后重试...", refused,
                                              "⚠️ 请关闭占用的 Excel 文件，正在等待 60 秒后重试...", refused,
                                              "❌ 重试次数超过限制，操作失败。"}));
    EXPECT_EQ(rows().size(), 1u);

    LockedFiles once(1);
    MomentsDatabase patient(path_, clock, once);
    EXPECT_TRUE(patient.write_to_excel("", "a", "text", "img")) << "the second attempt succeeds";
    EXPECT_EQ(rows().size(), 2u);
}

TEST_F(MomentsDatabaseTest, MissingWorkbookReachesTheCaller) {
    MomentsDatabase db(dir_.file("none.xlsx"), clock_);
    EXPECT_THROW(db.check_unique_content("x"), formats::XlsxError);
    EXPECT_THROW(db.write_to_excel("", "a", "x", ""), formats::XlsxError);
    EXPECT_THROW(db.read_one_post_from_excel(dir_.file("none.xlsx"), "未发布", ""), formats::XlsxError);
    ConsoleCapture console;
    db.update_excel_status("k", "跟圈状态", "2024-03-08 10:15", dir_.file("none.xlsx"));
    EXPECT_EQ(console.lines().at(0).rfind("❌ 更新 Excel 失败: ", 0), 0u);
}

TEST_F(MomentsDatabaseTest, PickNextPostTakesTheLastQualifyingRow) {
    Rows data(9, std::vector<std::string>{"", "", "", "", "2024-01-01 10:00", "2024-01-01 10:00", ""});
    data[3] = {"", "a", "row5", "i5", "未发布", "未跟圈", "k5"};
    data[5] = {"", "a", "row7 no images", "", "未发布", "未跟圈", "k7"};
    data[7] = {"", "a", "row9", "i9", "未发布", "2024-01-01 10:00", "k9"};
    data[8] = {"", "a", "row10", "i10", "2024-01-01 10:00", "未跟圈", "k10"};
    make_database(data);
    MomentsDatabase db(path_, clock_);
    EXPECT_EQ(db.read_one_post_from_excel(path_, "未发布", "").key, "k9");
    EXPECT_EQ(db.read_one_post_from_excel(path_, "", "未跟圈").key, "k10");
    const MomentsPost p = db.read_one_post_from_excel(path_, "", "未跟圈");
    EXPECT_EQ((std::vector<std::string>{p.text, p.image_paths, p.publish_state, p.post_state}),
              (std::vector<std::string>{"row10", "i10", "2024-01-01 10:00", "未跟圈"}));

    // Rows without pictures or without text never qualify, even when they come last.
    Rows tail(4, std::vector<std::string>{"", "", "", "", "2024-01-01 10:00", "2024-01-01 10:00", ""});
    tail[1] = {"", "a", "whole", "i1", "未发布", "未跟圈", "k-whole"};
    tail[2] = {"", "a", "", "i2", "未发布", "未跟圈", "k-no-text"};
    tail[3] = {"", "a", "no pictures", "", "未发布", "未跟圈", "k-no-pictures"};
    make_database(tail);
    EXPECT_EQ(db.read_one_post_from_excel(path_, "未发布", "").key, "k-whole");
    EXPECT_EQ(db.read_one_post_from_excel(path_, "", "未跟圈").key, "k-whole");

    make_database({});
    ConsoleCapture console;
    EXPECT_TRUE(db.read_one_post_from_excel(path_, "未发布", "").empty());
    EXPECT_TRUE(console.contains("❌ 没有找到符合条件的文章"));
}

TEST_F(MomentsDatabaseTest, StatusUpdateStampsTheFirstMatchingRowOnly) {
    make_database({{"", "", "a", "i", "未发布", "未跟圈", "dup"},
                   {"", "", "b", "i", "未发布", "未跟圈", "dup"},
                   {"", "", "c", "i", "未发布", "未跟圈", ""}});
    MomentsDatabase db(path_, clock_);
    ConsoleCapture console;
    db.update_excel_status("dup", "跟圈状态", "2024-03-08 10:15", path_);
    db.update_excel_status("dup", "没有这列", "x", path_);
    db.update_excel_status("", "发文状态", "x", path_);
    Rows r = rows();
    EXPECT_EQ(r[1][5], "2024-03-08 10:15");
    EXPECT_EQ(r[2][5], "未跟圈");
    EXPECT_EQ(r[3][4], "未发布") << "an empty key matches no row";
    EXPECT_EQ(console.lines(), (std::vector<std::string>{"✅ 更新 Excel 中 跟圈状态 为: 2024-03-08 10:15",
                                                         "❌ 未找到列名: 没有这列", "❌ 没有找到对应的 unique_key: "}));
}

TEST_F(MomentsDatabaseTest, HandMadeRowsGetTheirKeysFixed) {
    make_database({{"", "", "手写的", "i", "未发布", "未跟圈", ""},
                   {"", "", "改过的", "i", "未发布", "未跟圈", "stale"},
                   {"", "", "好的", "i", "未发布", "未跟圈", md5_hex("好的")},
                   {"", "", "", "", "", "", ""}});
    MomentsDatabase db(path_, clock_);
    EXPECT_EQ(db.fix_keys(path_), 2);
    EXPECT_EQ(db.fix_keys(path_), 0);
    const MomentsPost p = db.read_one_post_from_excel(path_, "", "未跟圈");
    EXPECT_EQ(p.key, md5_hex("好的"));
    db.update_excel_status(md5_hex("手写的"), "跟圈状态", "2024-03-08 10:15", path_);
    EXPECT_EQ(rows()[1][5], "2024-03-08 10:15");
}

TEST_F(MomentsDatabaseTest, ConcurrentAppendsLoseNoRow) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([this, t] {
            MomentsDatabase db(path_, clock_);
            for (int i = 0; i < 8; ++i) db.write_to_excel("", "t", std::to_string(t) + "-" + std::to_string(i), "");
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(rows().size(), 1u + 3 * 8);
}

TEST(Md5, KnownDigests) {
    EXPECT_EQ(md5_hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5_hex("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
    EXPECT_EQ(md5_hex(std::string(56, 'a')), "3b0c8ac703f828b04c6c197006d17218");
    EXPECT_EQ(md5_hex("你好"), "7eca689f0d3389d9dea66ae112e5cfd7");
}

}  // namespace
}  // namespace korvane::moments
