#include "utils/replies/reply_template.h"

#include <gtest/gtest.h>

#include "python_oracle.h"

namespace korvane::replies {
namespace {

class ReplyTemplateTest : public ::testing::Test {
protected:
    std::string file(const std::string& bytes) {
        const std::string path = dir_.file("rules.csv");
        testing::write_bytes(path, bytes);
        return path;
    }
    ReplyLookup look_up(const std::string& path, const std::string& message, ReplyMode mode, bool strict) {
        log_.clear();
        return get_reply_from_csv(path, message, mode, strict, [this](const std::string& l) { log_.push_back(l); });
    }

    testing::TempDir dir_;
    std::vector<std::string> log_;
};

TEST_F(ReplyTemplateTest, SimpleModeMatchRules) {
    const std::string path = file(
        "\xEF\xBB\xBF你好,回复|您好，请问有什么可以帮您？\n"
        "single\n"
        "好,回复|好的\n"
        "*,回复|星号\n"
        "进群, 加群|客户交流群 ,ignored\n");
    struct Case {
        const char* message;
        bool strict;
        const char* answer;
    };
    const Case cases[] = {
        {"  你好呀 ", false, "回复|您好，请问有什么可以帮您？"},  // BOM skipped, first row wins
        {"你好吗", true, ""},
        {"好", true, "回复|好的"},
        {"  好\t", true, "回复|好的"},
        {"我要进群", false, "加群|客户交流群"},  // answer trimmed, third column ignored
        {"a*b", false, "回复|星号"},             // "*" is an ordinary keyword in simple mode
        {"single", false, ""},                    // a one-field row is passed over
        {"nothing", false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(look_up(path, c.message, ReplyMode::Simple, c.strict).answer, c.answer) << c.message;
        EXPECT_EQ(log_.front(), std::string("读取自动回复模板文件, 信息: ") + c.message);
    }
}

TEST_F(ReplyTemplateTest, BlankKeywordMatchesEverythingWhenNotStrict) {
    const std::string path = file("  ,回复|通配\n好,回复|好的\n");
    EXPECT_EQ(look_up(path, "好", ReplyMode::Simple, false).answer, "回复|通配");
    EXPECT_EQ(look_up(path, "好", ReplyMode::Simple, true).answer, "回复|好的");
}

TEST_F(ReplyTemplateTest, DetailedModeDefaultRowAndPadding) {
    const std::string path = file("*,A,,,,\n代理,A-,,代理商|重点,,代理群\n*,B, s ,,,\nvip,前缀\n");
    using V = std::vector<std::string>;
    EXPECT_EQ(look_up(path, "我是代理", ReplyMode::Detailed, false).values, (V{"A-", "", "代理商|重点", "", "代理群"}));
    EXPECT_EQ(look_up(path, "vip", ReplyMode::Detailed, true).values, (V{"前缀", "", "", "", ""}));
    EXPECT_EQ(look_up(path, "路人", ReplyMode::Detailed, false).values, (V{"B", " s ", "", "", ""}));
    EXPECT_EQ(log_.back(), "🔁 未匹配到关键字，使用默认模板 * 行");

    const std::string without_default = file("vip,前缀\n");
    EXPECT_TRUE(look_up(without_default, "路人", ReplyMode::Detailed, false).values.empty());
}

TEST_F(ReplyTemplateTest, MissingAndUnreadableFiles) {
    const std::string missing = dir_.file("none.csv");
    EXPECT_EQ(look_up(missing, "hi", ReplyMode::Simple, false).answer, "");
    EXPECT_EQ(log_.back(), "⚠️ 找不到模板文件：" + missing);

    const std::string broken = file("好,回复|\xff\n");
    EXPECT_TRUE(look_up(broken, "好", ReplyMode::Detailed, false).values.empty());
    EXPECT_EQ(log_.back(), "⚠️ 读取模板文件出错：第 1 行：文件不是有效的 UTF-8 文本");
}

}  // namespace
}  // namespace korvane::replies
