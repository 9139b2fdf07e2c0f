#include "utils/formats/ini.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "python_oracle.h"
#include "utils/formats/file_io.h"

namespace korvane::formats {
namespace {

using Items = std::vector<std::pair<std::string, std::string>>;

TEST(IniRead, KeysValuesCommentsAndContinuations) {
    const IniDocument doc = parse_ini(
        "# leading comment\n"
        "[General]\n"
        "Weixin_Directory = C:\\WeChat \n"
        "timer_task_fast:5\n"
        "  ; an indented comment\n"
        "note = b ; c # d\n"
        "multi = first\n"
        "   second\n"
        "\n"
        "\tthird\n"
        "\n"
        "\n"
        "empty =\n"
        "[Automation]\r\n"
        "auto_reply = yes\r"
        "other = x\n");
    ASSERT_EQ(doc.sections().size(), 2u);
    EXPECT_EQ(doc.sections()[0].name(), "General");
    EXPECT_EQ(doc.items("General"), (Items{{"weixin_directory", "C:\\WeChat"},
                                           {"timer_task_fast", "5"},
                                           {"note", "b ; c # d"},
                                           {"multi", "first\nsecond\n\nthird"},
                                           {"empty", ""}}));
    EXPECT_EQ(doc.get("General", "WEIXIN_directory"), "C:\\WeChat");
    EXPECT_EQ(doc.get("general", "timer_task_fast"), std::nullopt) << "section names keep their case";
    EXPECT_TRUE(doc.get_bool("Automation", "auto_reply"));
    EXPECT_EQ(doc.get_int("General", "timer_task_fast"), 5);
    EXPECT_EQ(doc.sections()[0].find("note")->line, 6);
}

TEST(IniRead, DefaultServesSectionsThatLackAKey) {
    const IniDocument doc = parse_ini(
        "[DEFAULT]\nbase = C:/data\nmode = on\n"
        "[General]\npath = %(base)s/x\nmode = off\n"
        "[Other]\n");
    EXPECT_EQ(doc.sections().size(), 2u) << "DEFAULT is not a section of its own";
    EXPECT_EQ(doc.items("General"), (Items{{"path", "C:/data/x"}, {"mode", "off"}, {"base", "C:/data"}}));
    EXPECT_EQ(doc.items("Other"), (Items{{"base", "C:/data"}, {"mode", "on"}}));
}

TEST(IniRead, PercentProcessing) {
    const IniDocument doc = parse_ini(
        "[S]\n"
        "a = 100%%\n"
        "b = %(A)s and %(c)s\n"
        "c = %%(a)s\n"
        "lone = 50%\n"
        "missing = %(nope)s\n"
        "bad = %(x\n"
        "loop = %(loop)s\n");
    EXPECT_EQ(doc.get("S", "a"), "100%");
    EXPECT_EQ(doc.get("S", "b"), "100% and %(a)s");
    const std::pair<const char*, const char*> failing[] = {
        {"lone", "第 5 行：[S] lone：单独的 '%'"},
        {"missing", "第 6 行：[S] missing：引用 %(nope)s 指向不存在的键"},
        {"bad", "第 7 行：[S] bad：引用写法不对"},
        {"loop", "第 8 行：[S] loop：引用嵌套超过 10 层"},
    };
    for (const auto& [key, message] : failing) {
        try {
            doc.get("S", key);
            ADD_FAILURE() << key << " read without an error";
        } catch (const IniError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u) << e.what();
        }
    }
}

TEST(IniRead, RejectsWhatTheRulesReject) {
    const std::pair<const char*, const char*> cases[] = {
        {"a = 1\n[S]\n", "第 1 行：第一个部分标题之前的行"},
        {"[S]\nx=1\n[T]\n[S]\n", "第 4 行：[S] 部分出现了两次"},
        {"[S]\nKey = 1\nkey: 2\n", "第 3 行：键 key 在 [S] 部分出现了两次"},
        {"[S]\njust words\n", "第 2 行：既不是部分标题，也不是键行或注释"},
        {"[S]\n = 1\n", "第 2 行：键行没有键"},
        {"[S]\na = 1\nb = \xff\xfe\n", "第 3 行：文件不是有效的 UTF-8 文本"},
        {"\xef\xbb\xbf[S]\n", "第 1 行：第一个部分标题之前的行"},
    };
    for (const auto& [text, message] : cases) {
        try {
            parse_ini(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const IniError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u) << e.what();
        }
    }
}

TEST(IniRead, BooleansAndIntegers) {
    for (const char* t : {"1", "yes", "TRUE", "On"}) EXPECT_TRUE(ini_boolean(t)) << t;
    for (const char* f : {"0", "No", "false", "OFF"}) EXPECT_FALSE(ini_boolean(f)) << f;
    for (const char* bad : {"maybe", "", " yes", "2"}) EXPECT_THROW(ini_boolean(bad), IniError) << bad;

    const std::pair<const char*, std::int64_t> ints[] = {
        {"42", 42}, {"-7", -7}, {"+3", 3}, {"1_000", 1000}, {" 12 ", 12}, {"007", 7},
        {"99999999999999999999", INT64_MAX}, {"-99999999999999999999", INT64_MIN},
        {"-9223372036854775808", INT64_MIN}};
    for (const auto& [text, value] : ints) EXPECT_EQ(ini_integer(text), value) << text;
    for (const char* bad : {"", "1__0", "_1", "1_", "+_1", "0x10", "1.5", "5 5", "-"}) {
        EXPECT_THROW(ini_integer(bad), IniError) << bad;
    }
}

IniDocument sample_document() {
    IniDocument doc;
    auto& g = doc.add_section("General");
    g.set("weixin_directory", "D:\\微信");
    g.set("timer_task_fast", "1");
    g.set("image_save", "");
    auto& a = doc.add_section("Automation");
    a.set("auto_reply", "True");
    a.set("text_replace_edit", "a%%b %(auto_reply)s");
    return doc;
}

TEST(IniWrite, ExactLayout) {
    EXPECT_EQ(render_ini(sample_document(), "\r\n"),
              "[General]\r\nweixin_directory = D:\\微信\r\ntimer_task_fast = 1\r\nimage_save = \r\n\r\n"
              "[Automation]\r\nauto_reply = True\r\ntext_replace_edit = a%%b %(auto_reply)s\r\n\r\n");
}

TEST(IniWrite, LonePercentFailsTheSaveAndKeepsTheOldFile) {
    testing::TempDir dir;
    const std::string path = dir.file("config.ini");
    write_file_atomically(path, "old");
    for (const char* value : {"100%", "%(x)", "%d", "%%%"}) {
        IniDocument doc = sample_document();
        doc.section("General")->set("image_save", value);
        EXPECT_THROW(save_ini(path, doc), IniError) << value;
    }
    EXPECT_EQ(read_file(path), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary file left";
}

TEST(IniWrite, SaveLoadSaveIsByteIdentical) {
    testing::TempDir dir;
    const std::string path = dir.file("config.ini");
    save_ini(path, sample_document(), "\r\n");
    const std::string first = read_file(path);
    save_ini(path, parse_ini(first), "\r\n");
    EXPECT_EQ(read_file(path), first);
    EXPECT_EQ(parse_ini(first).get("Automation", "text_replace_edit"), "a%b True") << "read back once processed";
}

TEST(IniWrite, MissingFolderIsNotCreated) {
    testing::TempDir dir;
    const std::string path = (dir.path() / "config" / "config.ini").string();
    EXPECT_THROW(save_ini(path, sample_document()), FileError);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "config"));
}

}  // namespace
}  // namespace korvane::formats
