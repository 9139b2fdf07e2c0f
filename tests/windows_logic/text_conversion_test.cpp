#include <gtest/gtest.h>

#include "platform/windows/command_line.h"
#include "platform/windows/utf16.h"

namespace korvane::platform::windows {
namespace {

TEST(Utf16, RoundTripsAndReplacesIllFormedInput) {
    EXPECT_EQ(utf8_to_utf16("微信 a\U0001F600"), u"微信 a\U0001F600");
    EXPECT_EQ(utf16_to_utf8(u"微信 a\U0001F600"), "微信 a\U0001F600");
    const std::pair<std::string, std::u16string> bad_utf8[] = {
        {"a\xFF" "b", u"a\uFFFDb"},          // never valid
        {"\xE5\xBE", u"\uFFFD"},             // cut short
        {"\xC0\xAF", u"\uFFFD\uFFFD"},       // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // a surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
    };
    for (const auto& [in, out] : bad_utf8) EXPECT_EQ(utf8_to_utf16(in), out);
    const std::u16string lone_high{u'x', char16_t(0xD800), u'y'};
    const std::u16string lone_low{char16_t(0xDC00)};
    EXPECT_EQ(utf16_to_utf8(lone_high), "x\uFFFDy");
    EXPECT_EQ(utf16_to_utf8(lone_low), "\uFFFD");
}

// The rules of CommandLineToArgvW for arguments after the program name.
std::vector<std::string> parse_arguments(const std::string& line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        std::string arg;
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            std::size_t slashes = 0;
            while (i < line.size() && line[i] == '\\') ++slashes, ++i;
            if (i < line.size() && line[i] == '"') {
                arg.append(slashes / 2, '\\');
                if (slashes % 2) {
                    arg += '"';
                } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    arg += '"';
                    ++i;
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                arg.append(slashes, '\\');
                if (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) arg += line[i++];
            }
        }
        out.push_back(arg);
    }
    return out;
}

TEST(CommandLine, ArgumentsSurviveTheStartedProgramsParser) {
    const std::vector<std::string> args = {
        "plain", "two words", "", "say \"hi\"", "C:\\dir\\", "C:\\a dir\\", "\\\\server\\share",
        "back\\\\\"slash", "微信 多开", "tab\there", "\"",
    };
    const std::string line = build_command_line("C:\\Program Files\\Tencent\\Weixin.exe", args);
    ASSERT_EQ(line.rfind("\"C:\\Program Files\\Tencent\\Weixin.exe\" ", 0), 0u) << line;
    const std::string rest = line.substr(line.find("\" ") + 2);
    EXPECT_EQ(parse_arguments(rest), args) << line;
}

TEST(CommandLine, SimpleArgumentsStayUnquoted) {
    EXPECT_EQ(quote_argument("--login"), "--login");
    EXPECT_EQ(quote_argument("C:\\dir\\"), "C:\\dir\\");
    EXPECT_EQ(quote_argument("a b\\"), "\"a b\\\\\"");
    EXPECT_EQ(build_command_line("a.exe", {}), "\"a.exe\"");
}

}  // namespace
}  // namespace korvane::platform::windows
