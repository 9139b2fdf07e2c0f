// The message log's folding of repeated lines, applied to a list of shown entries as the
// terminal box applies it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "utils/core/line_folding.h"

namespace korvane::testing {
namespace {

// "|" stands for a barrier (the operator's action).
std::vector<std::string> shown(const std::vector<std::string>& written) {
    LineFolder folder;
    std::vector<std::string> texts;
    std::vector<std::string> entries;
    for (const std::string& line : written) {
        if (line == "|") {
            folder.barrier();
            continue;
        }
        const LineFolder::Placement at = folder.add(line);
        if (!at.folded()) {
            EXPECT_EQ(at.entry, entries.size());
            texts.push_back(line);
            entries.push_back(line);
            continue;
        }
        EXPECT_EQ(texts.at(at.entry), line);
        entries.at(at.entry) = LineFolder::shown(line, at.count);
    }
    EXPECT_EQ(folder.entries(), entries.size());
    return entries;
}

TEST(LineFolding, RepeatedPassesFoldIntoOneEntryEachAndBarriersKeepOrder) {
    const struct {
        const char* what;
        std::vector<std::string> written;
        std::vector<std::string> shown;
    } cases[] = {
        {"three passes of a window", {"开始 1", "❌ 无", "已执行", "开始 1", "❌ 无", "已执行", "开始 1", "❌ 无", "已执行"},
         {"开始 1 ×3", "❌ 无 ×3", "已执行 ×3"}},
        {"a pass over two windows, twice", {"开始 1", "❌ 无", "开始 2", "❌ 无", "开始 1", "❌ 无", "开始 2", "❌ 无"},
         {"开始 1 ×2", "❌ 无 ×4", "开始 2 ×2"}},
        {"a new line in a later pass stays where it came", {"开始", "已执行", "开始", "回复 张三", "已执行"},
         {"开始 ×2", "已执行 ×2", "回复 张三"}},
        {"nothing folds across the operator's action",
         {"开始监控", "已执行", "任务已停止", "|", "开始监控", "已执行", "已执行"},
         {"开始监控", "已执行", "任务已停止", "开始监控", "已执行 ×2"}},
        {"different lines never fold", {"a", "b", "a b", "b a"}, {"a", "b", "a b", "b a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(shown(c.written), c.shown);
    }
}

TEST(LineFolding, ALineOutOfReachIsShownAgain) {
    std::vector<std::string> written{"重复"};
    for (std::size_t i = 0; i < LineFolder::kReach; ++i) written.push_back("行 " + std::to_string(i));
    written.push_back("重复");
    const std::vector<std::string> entries = shown(written);
    ASSERT_EQ(entries.size(), LineFolder::kReach + 2);
    EXPECT_EQ(entries.front(), "重复");
    EXPECT_EQ(entries.back(), "重复");

    // One entry fewer between them: still within reach.
    written.erase(written.begin() + 1);
    EXPECT_EQ(shown(written).front(), "重复 ×2");
}

}  // namespace
}  // namespace korvane::testing
