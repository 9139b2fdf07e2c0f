#include "utils/contacts/contacts_workbook.h"

#include <gtest/gtest.h>
#include <zip.h>

#include "python_oracle.h"
#include "utils/contacts/tag_csv.h"
#include "utils/formats/file_io.h"
#include "utils/formats/xlsx.h"

namespace korvane::contacts {
namespace {

using korvane::ConsoleCapture;
using Rows = std::vector<std::vector<std::string>>;

Rows rows_of(const std::string& path) {
    const formats::Workbook wb = formats::read_xlsx(path);
    const formats::Sheet& s = wb.active_sheet();
    Rows out;
    for (std::size_t r = 0; r < s.rows.size(); ++r) out.push_back(s.row_texts(r, 8));
    return out;
}

ContactDetails contact(const std::string& name, const std::string& wxid) {
    return {{"显示名称", name}, {"微信号", wxid}, {"标签", "客户,同事"}};
}

TEST(ContactsWorkbook, FirstRunCreatesBothFilesThenBatchesAreDeduplicated) {
    testing::TempDir dir;
    const std::string raw = (dir.path() / "exports" / "好友_unknown.xlsx").string();
    ConsoleCapture console;
    const std::string dedup = prepare_contact_files(raw);
    EXPECT_EQ(dedup, (dir.path() / "exports" / "好友_unknown_去重.xlsx").string());
    EXPECT_EQ(rows_of(raw), Rows{kContactHeaders});
    EXPECT_EQ(rows_of(dedup), Rows{kContactHeaders});
    EXPECT_EQ(formats::read_xlsx(dedup).active_sheet().name, "联系人");
    EXPECT_EQ(console.lines(), (std::vector<std::string>{"⚠️ 去重文件 " + dedup + " 不存在，创建新空文件...",
                                                         "✅ 已创建空的去重文件: " + dedup}));
    EXPECT_EQ(count_stored_contacts(dedup), 0u);

    std::vector<std::string> log;
    const LineSink sink = [&](const std::string& l) { log.push_back(l); };
    ASSERT_TRUE(append_contacts(raw, {contact("甲", "wx1"), contact("乙", ""), contact("丙", " wx1 ")}, sink));
    ASSERT_TRUE(append_contacts(raw, {contact("丁", "  "), contact("戊", "wx2"), {}}, sink));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(rows_of(raw).size(), 7u);
    EXPECT_EQ(rows_of(raw)[1], (std::vector<std::string>{"甲", "", "wx1", "", "客户,同事", "", "", ""}));

    console.clear();
    EXPECT_EQ(deduplicate_excel_contacts(raw), dedup);
    const Rows kept = rows_of(dedup);
    // 甲 (wx1), then 乙 and 丁, whose IDs could not be read, by their names, and 戊 (wx2); the
    // empty row is no contact.
    ASSERT_EQ(kept.size(), 5u);
    EXPECT_EQ(kept[1][0], "甲");
    EXPECT_EQ(kept[2][0], "乙");
    EXPECT_EQ(kept[3][0], "丁");
    EXPECT_EQ(kept[4][0], "戊");
    EXPECT_EQ(console.lines(), std::vector<std::string>{"✅ 去重后保存为: " + dedup + "（共 4 位联系人）"});
    EXPECT_EQ(count_stored_contacts(dedup), 4u);

    // The same name without an ID twice is one contact.
    ASSERT_TRUE(append_contacts(raw, {contact(" 乙 ", "")}, sink));
    EXPECT_EQ(deduplicate_excel_contacts(raw), dedup);
    EXPECT_EQ(rows_of(dedup).size(), 5u);

    EXPECT_TRUE(is_contact_in_excel(dedup, " 戊 "));
    EXPECT_TRUE(is_contact_in_excel(dedup, "丁"));
    EXPECT_FALSE(is_contact_in_excel(dedup, "己"));
    EXPECT_FALSE(is_contact_in_excel(dedup, "")) << "empty cells never match";
    console.clear();
    EXPECT_FALSE(is_contact_in_excel(dedup, "甲", "没有"));
    EXPECT_EQ(deduplicate_excel_contacts(raw, "没有"), "");
    EXPECT_EQ(console.lines(), (std::vector<std::string>{"❌ 未找到列：没有", "❌ 未找到列：没有"}));
}

TEST(ContactsWorkbook, DamagedRawFileEndsTheBatchWithTheRightLine) {
    testing::TempDir dir;
    const std::string text = dir.file("text.xlsx");
    testing::write_bytes(text, "not a zip");
    const std::string zip = dir.file("zip.xlsx");
    zipFile z = zipOpen64(zip.c_str(), APPEND_STATUS_CREATE);
    zipOpenNewFileInZip64(z, "a.txt", nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0);
    zipWriteInFileInZip(z, "x", 1);
    zipCloseFileInZip(z);
    zipClose(z, nullptr);
    const std::pair<std::string, std::string> cases[] = {
        {text, "错误：文件不是有效的 ZIP 文件，可能已损坏或格式不正确！"},
        {zip, "错误：文件格式不正确，无法解析该文件！"},
    };
    for (const auto& [path, line] : cases) {
        std::vector<std::string> log;
        EXPECT_FALSE(append_contacts(path, {contact("甲", "wx1")}, [&](const std::string& l) { log.push_back(l); }));
        EXPECT_EQ(log, std::vector<std::string>{line});
    }
    ConsoleCapture console;
    EXPECT_EQ(deduplicate_excel_contacts(text), "");
    EXPECT_EQ(console.lines().at(0).rfind("⚠️ 去重保存失败: ", 0), 0u);
    EXPECT_FALSE(is_contact_in_excel(text, "甲"));
    EXPECT_EQ(console.lines().at(1).rfind("❌ 读取 Excel 失败: ", 0), 0u);
}

// The export asks for every visible contact; the answers must follow the file as it is rebuilt.
TEST(ContactsWorkbook, StoredNamesAnswerLikeTheFileAndFollowItsRewrites) {
    testing::TempDir dir;
    const std::string raw = (dir.path() / "exports" / "好友_x.xlsx").string();
    ConsoleCapture console;
    const std::string dedup = prepare_contact_files(raw);
    ASSERT_TRUE(append_contacts(raw, {contact("甲", "wx1"), contact(" 乙 ", "wx2"), contact("  ", "wx3")}, {}));
    deduplicate_excel_contacts(raw);
    StoredContactNames stored(dedup);
    for (const char* name : {"甲", " 乙", "乙", "丙", "", "  "})
        EXPECT_EQ(stored.contains(name), is_contact_in_excel(dedup, name)) << name;

    ASSERT_TRUE(append_contacts(raw, {contact("丙", "wx4")}, {}));
    deduplicate_excel_contacts(raw);
    EXPECT_TRUE(stored.contains("丙"));
    formats::write_file_atomically(dedup, "damaged");
    console.clear();
    EXPECT_FALSE(stored.contains("甲"));
    EXPECT_EQ(console.lines().at(0).rfind("❌ 读取 Excel 失败: ", 0), 0u);
    StoredContactNames other_column(raw, "没有");
    EXPECT_FALSE(other_column.contains("甲"));
    EXPECT_EQ(console.lines().back(), "❌ 未找到列：没有");
}

TEST(ContactsBook, ColumnsFoundByHeaderAndBlankRowsKept) {
    testing::TempDir dir;
    const std::string path = dir.file("book.xlsx");
    formats::write_xlsx(path, formats::single_sheet_workbook(
                                  "联系人", {{"来源", "x", "权限", "共同群聊", "标签", "备注", "微信号", "昵称", "显示名称"},
                                             {"搜索", "?", "仅聊天", "", "客户,同事", "", "wx1", "xABy", "甲"},
                                             {},
                                             {"", "", "", "群", "客户", "", "wx2", "", "乙"}}));
    const ContactsLoad loaded = load_contacts_book(path);
    ASSERT_TRUE(loaded.ok) << loaded.message;
    ASSERT_EQ(loaded.book.records.size(), 3u);
    EXPECT_EQ(loaded.book.records[0],
              (ContactRecord{"甲", "xABy", "wx1", "", "客户,同事", "", "仅聊天", "搜索"}));
    EXPECT_EQ(loaded.book.records[1], ContactRecord(8));
    EXPECT_EQ(loaded.book.filter_values[0], (std::set<std::string>{"客户", "客户,同事"}));
    EXPECT_EQ(loaded.book.filter_values[3], (std::set<std::string>{"搜索"}));

    formats::write_xlsx(path, formats::single_sheet_workbook(
                                  "联系人", {{"显示名称", "昵称", "微信号 ", "备注", "标签", "共同群聊", "权限", "来源"}}));
    const ContactsLoad bad = load_contacts_book(path);
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.missing_column, "微信号");
    EXPECT_EQ(bad.message,
              "❌ Excel 文件缺少必要的列：'微信号'。请确保包含：显示名称, 昵称, 微信号, 备注, 标签, 共同群聊, 权限, 来源");
    EXPECT_EQ(load_contacts_book(dir.file("none.xlsx")).message, "❌ 联系人文件未找到：" + dir.file("none.xlsx"));
}

TEST(TagCsv, SortedUniqueQuotedWithBomAndCrLf) {
    testing::TempDir dir;
    const std::string path = (dir.path() / "exports" / "通讯录标签导出_unknown.csv").string();
    const std::set<std::string> names{"客户", "A,B", "Zed", "客户", "say \"hi\""};
    const TagFileResult all = write_tag_csv(path, names);
    EXPECT_EQ(all.written, 4u);
    EXPECT_EQ(formats::read_file(path), "\xEF\xBB\xBF标签名称\r\n\"A,B\"\r\nZed\r\n\"say \"\"hi\"\"\"\r\n客户\r\n");
    int asked = 0;
    const TagFileResult stopped = write_tag_csv(path, names, [&] { return ++asked > 1; });
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(formats::read_file(path), "\xEF\xBB\xBF标签名称\r\n\"A,B\"\r\n");
    write_tag_csv(path, {});
    EXPECT_EQ(formats::read_file(path), "\xEF\xBB\xBF标签名称\r\n");
    EXPECT_EQ(tag_csv_path("unknown"), "exports/通讯录标签导出_unknown.csv");
}

}  // namespace
}  // namespace korvane::contacts
