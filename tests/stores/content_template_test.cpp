#include "utils/massmsg/content_template.h"

#include <gtest/gtest.h>

#include "python_oracle.h"

namespace korvane::massmsg {
namespace {

struct Loaded {
    std::optional<std::vector<MessageItem>> items;
    std::vector<std::string> log;
    std::vector<std::string> console;
    int refills = 0;
};

Loaded load(const std::string& path) {
    Loaded out;
    ConsoleCapture console;
    out.items = load_group_message_template(
        path, [&](const std::string& l) { out.log.push_back(l); },
        [&](const std::vector<MessageItem>& items) {
            ++out.refills;
            out.log.push_back("(table refilled with " + std::to_string(items.size()) + ")");
        });
    out.console = console.lines();
    return out;
}

TEST(ContentTemplate, RecordsAreCheckedAndNumbered) {
    testing::TempDir dir;
    const std::string attachment = dir.file("价目表.pdf");
    testing::write_bytes(attachment, "pdf");
    const std::string path = dir.file("群发消息.csv");
    testing::write_bytes(path,
                         "\xEF\xBB\xBF类型,内容\n"
                         " 文本 ,早上好\n"
                         "\n"
                         "\"文本\",\"两行\n文字, 带逗号\"\n"
                         "附件," + attachment + "\n"
                         "附件,/no/such/file.pdf\n"
                         "text,hello\n"
                         "文本,\n"
                         "文本,a,b\n"
                         "\xff\xfe,x\n");
    const Loaded r = load(path);
    ASSERT_TRUE(r.items);
    EXPECT_EQ(*r.items, (std::vector<MessageItem>{{"文本", "早上好"},
                                                  {"文本", "两行\n文字, 带逗号"},
                                                  {"附件", attachment},
                                                  {"文本", ""},
                                                  {"文本", "a"}}));
    EXPECT_EQ(r.log, (std::vector<std::string>{
                         "⚠️ 第 1 行格式类型无效（应为 '文本' 或 '附件'），已跳过。",
                         "⚠️ 第 3 行内容不完整，已跳过。",
                         "⚠️ 第 6 行附件文件不存在：/no/such/file.pdf，已跳过。",
                         "⚠️ 第 7 行格式类型无效（应为 '文本' 或 '附件'），已跳过。",
                         "⚠️ 第 10 行格式类型无效（应为 '文本' 或 '附件'），已跳过。",
                         "(table refilled with 5)",
                         "✅ 成功加载 5 条群发消息内容。",
                     }));
    EXPECT_EQ(r.console, (std::vector<std::string>{"DEBUG: load_group_message_template called with path: " + path,
                                                   "DEBUG: Successfully loaded 5 messages."}));
}

TEST(ContentTemplate, FailuresBeforeTheTableIsTouched) {
    testing::TempDir dir;
    const Loaded empty = load("");
    EXPECT_FALSE(empty.items);
    EXPECT_EQ(empty.log, std::vector<std::string>{"❌ 群发内容文件路径为空。"});

    const std::string missing = dir.file("none.csv");
    const Loaded gone = load(missing);
    EXPECT_FALSE(gone.items);
    EXPECT_EQ(gone.refills, 0);
    EXPECT_EQ(gone.log, std::vector<std::string>{"❌ 群发内容文件不存在：" + missing});

    // 文本,你好 saved in GBK, as Excel's "CSV" on Chinese Windows does.
    const std::string gbk = dir.file("gbk.csv");
    testing::write_bytes(gbk, "\xCE\xC4\xB1\xBE,\xC4\xE3\xBA\xC3\r\n");
    const Loaded saved_as_gbk = load(gbk);
    EXPECT_FALSE(saved_as_gbk.items);
    EXPECT_EQ(saved_as_gbk.refills, 0);
    EXPECT_EQ(saved_as_gbk.log, std::vector<std::string>{
                                    "❌ 群发内容文件不是 UTF-8 编码，看起来是 GBK（Excel 在中文 Windows 上另存为“CSV”时的编码）："
                                    "请在 Excel 中另存为“CSV UTF-8(逗号分隔)”后再加载：" + gbk});

    const Loaded folder = load(dir.path().string());  // exists but cannot be read as a file
    EXPECT_FALSE(folder.items);
    ASSERT_EQ(folder.log.size(), 2u);
    EXPECT_EQ(folder.log[0].rfind("❌ 加载群发内容文件时发生错误：", 0), 0u);
    EXPECT_EQ(folder.console.at(1).rfind("FATAL ERROR in load_group_message_template: ", 0), 0u);
}

}  // namespace
}  // namespace korvane::massmsg
