#include <gtest/gtest.h>

#include "utils/core/utf8.h"

namespace utf8 = korvane::utf8;

TEST(Utf8, LengthAndSubstrCountCodePoints) {
    const std::string s = "张三a😀b";
    EXPECT_EQ(utf8::length(s), 5u);
    EXPECT_EQ(utf8::substr(s, 1, 3), "三a😀");
    EXPECT_EQ(utf8::substr(s, 4), "b");
    EXPECT_EQ(utf8::substr(s, 9), "");
}

TEST(Utf8, IllFormedSequencesBecomeReplacementCharacters) {
    struct Case {
        std::string in;
        bool valid;
        std::string sanitized;
    };
    const Case cases[] = {
        {"plain", true, "plain"},
        {"\xE4\xBD\xA0", true, "你"},
        {"a\xFF" "b", false, "a\xEF\xBF\xBD" "b"},
        {"\xC0\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},          // overlong
        {"\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
        {"\xE4\xBD", false, "\xEF\xBF\xBD"},                       // truncated at the end
        {"\xF4\x90\x80\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8::is_valid(c.in), c.valid) << c.in;
        EXPECT_EQ(utf8::sanitize(c.in), c.sanitized) << c.in;
    }
}

TEST(Utf8, TrimDropsUnicodeBlanksButKeepsZeroWidthSpace) {
    EXPECT_EQ(utf8::trim(" \t\u3000你好\u00A0\n"), "你好");
    EXPECT_EQ(utf8::trim("\u200Bx\u200B"), "\u200Bx\u200B");
    EXPECT_EQ(utf8::trim("   "), "");
}

TEST(Utf8, SplitKeepsEmptyFields) {
    EXPECT_EQ(utf8::split("a,,b,", ","), (std::vector<std::string>{"a", "", "b", ""}));
    EXPECT_EQ(utf8::split("回复|您好", "|"), (std::vector<std::string>{"回复", "您好"}));
}
