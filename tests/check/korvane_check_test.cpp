#include "tools/korvane_check/check_command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <sstream>
#include <sys/wait.h>

#include "fake_credential_store.h"
#include "map_settings_form.h"
#include "python_oracle.h"
#include "utils/contacts/contacts_workbook.h"
#include "utils/core/console.h"
#include "utils/journal/journal.h"
#include <sqlite3.h>
#include "utils/formats/file_io.h"
#include "utils/formats/xlsx.h"
#include "utils/moments/md5.h"
#include "utils/settings/config_file.h"

namespace korvane::check {
namespace {

using Json = nlohmann::ordered_json;

struct CheckRun {
    int code;
    std::string out, err;
};

CheckRun run(std::vector<std::string> args) {
    ConsoleCapture console;  // the stores' own console lines stay out of the output
    std::ostringstream out, err;
    const int code = run_check(args, out, err);
    return {code, out.str(), err.str()};
}

bool has_line(const std::string& text, const std::string& line) {
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        if (l == line) return true;
    }
    return false;
}

class KorvaneCheck : public ::testing::Test {
protected:
    std::string file(const std::string& name, const std::string& bytes) {
        const std::string path = dir_.file(name);
        testing::write_bytes(path, bytes);
        return path;
    }
    std::string workbook(const std::string& name, const std::vector<std::vector<std::string>>& rows,
                         const std::string& sheet = "Sheet1") {
        const std::string path = dir_.file(name);
        formats::write_xlsx(path, formats::single_sheet_workbook(sheet, rows));
        return path;
    }
    testing::TempDir dir_;
};

TEST_F(KorvaneCheck, UsageErrorsExitTwo) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"config"}, {"nope", "x"}, {"config", "x", "--bogus"}, {"config", "x", "--fix-keys"},
             {"moments", "x", "--dedup"}, {"config", "a", "b"}, {"moments", "x", "--json", "--fix-keys"}}) {
        const CheckRun r = run(args);
        EXPECT_EQ(r.code, 2) << ::testing::PrintToString(args);
        EXPECT_NE(r.err.find("用法：korvane-check"), std::string::npos);
    }
}

TEST_F(KorvaneCheck, ConfigProblemsInTheProgramsWords) {
    const std::string good = file("good.ini",
                                  "[General]\ntimer_task_fast = 1\ntimer_task_slow = 2\n[Automation]\n[Operations]\n"
                                  "[GroupMessage]\n");
    EXPECT_EQ(run({"config", good}).code, 0);

    const std::string bad = file("bad.ini",
                                 "[General]\nweixin_directory = D:\\WeChat\ntimer_task_fast = 5\n[Automation]\n"
                                 "auto_reply = maybe\nsync_pause_max = 50\ntext_replace_edit = 100%\n");
    const CheckRun r = run({"config", bad});
    EXPECT_EQ(r.code, 1);
    for (const char* line : {
             "问题：加载配置时发生严重错误: [General] 缺少键 timer_task_slow",
             "问题：加载配置时发生严重错误: 第 5 行：[Automation] auto_reply：不是布尔值（如 True、False）：\"maybe\"",
             "问题：加载配置时发生严重错误: 第 7 行：[Automation] text_replace_edit：单独的 '%'：\"%\"（百分号要写成 %%）",
             "提醒：[Automation] sync_pause_max = 50 显示为 30（范围 10 到 30）",
             "提醒：警告: config.ini 缺少 [Operations] 部分。（表单保留原有的值）",
         }) {
        EXPECT_TRUE(has_line(r.out, line)) << line << "\n" << r.out;
    }
    EXPECT_TRUE(has_line(r.out, "config " + bad + "：3 个问题，3 个提醒 — 程序不能按预期读取这个文件"))
        << r.out;

    const CheckRun broken = run({"config", file("broken.ini", "[General]\n[General]\n")});
    EXPECT_EQ(broken.code, 1);
    EXPECT_TRUE(has_line(broken.out, "问题：加载配置时发生严重错误: 第 2 行：[General] 部分出现了两次"));
}

// korvane-check reads the settings table the load reads: a file it passes loads, a file
// it finds a problem in fails the load.
TEST_F(KorvaneCheck, ConfigVerdictIsTheLoadsVerdict) {
    const std::string all_sections = "[Automation]\n[Operations]\n[GroupMessage]\n";
    const std::string timers = "[General]\ntimer_task_fast = 5\ntimer_task_slow = 9\n";
    const std::pair<const char*, std::string> cases[] = {
        {"minimal", timers + all_sections},
        {"no timer_task_slow", "[General]\ntimer_task_fast = 5\n" + all_sections},
        {"lower-case general counts as missing", "[general]\nweixin_directory = x\n" + all_sections},
        {"boolean yes", timers + "[Automation]\nauto_reply = yes\n[Operations]\n[GroupMessage]\n"},
        {"boolean maybe", timers + "[Automation]\nauto_reply = maybe\n[Operations]\n[GroupMessage]\n"},
        {"number out of range", timers + "[Automation]\nsync_pause_max = 50\n[Operations]\n[GroupMessage]\n"},
        {"number with text", timers + "[Automation]\nauto_like_pages = 3x\n[Operations]\n[GroupMessage]\n"},
        {"lone percent", timers + "[Automation]\nsync_group_list = 100%\n[Operations]\n[GroupMessage]\n"},
        {"unknown key", timers + "[Automation]\nold_key = 1\n[Operations]\n[GroupMessage]\n"},
        {"password in clear", timers + "[Automation]\n[Operations]\nwordpress_password = pw\n[GroupMessage]\n"},
        {"required key only in DEFAULT", "[DEFAULT]\ntimer_task_slow = 3\n[General]\ntimer_task_fast = 1\n" + all_sections},
    };
    for (const auto& [name, text] : cases) {
        const std::string path = file("verdict.ini", text);
        testing::MapSettingsForm form;
        testing::FakeCredentialStore store;
        settings::PasswordKeeper passwords(store, [](const std::string&) {});
        const bool loads = settings::ConfigFile(path, form, passwords, [](const std::string&) {}).load();
        EXPECT_EQ(run({"config", path}).code == 0, loads) << name;
    }
}

TEST_F(KorvaneCheck, ConfigJsonMatchesConfigparser) {
    KORVANE_REQUIRE_PYTHON("configparser");
    const std::string path = file("config.ini",
                                  "[DEFAULT]\nbase = C:/data\nShared = yes\n"
                                  "[General]\nTimer_Task_Fast = 5\ncircle_database = %(base)s/朋友圈.xlsx\n"
                                  "note = a%%b\n  second line\n"
                                  "[Automation]\nshared = no\n[Other: x]\nk : v\n");
    const CheckRun r = run({"config", path, "--json"});
    const auto theirs = Json::parse(testing::run_python_script("ini_json.py", {path}));
    EXPECT_EQ(Json::parse(r.out), theirs);
    EXPECT_EQ(Json::parse(r.out).begin().key(), "General") << "sections in file order";
}

TEST_F(KorvaneCheck, RepliesRulesAndCsv) {
    const std::string replies = file("replies.csv",
                                     "\xEF\xBB\xBF你好,回复|您好\n,回复|所有\n资料,附件|/no/such.pdf\n乱,随便\n\n单列\n");
    const CheckRun r = run({"replies", replies});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(has_line(r.out, "问题：第 4 行：回复内容「随便」不含 回复|、加群|、附件| 中的任何一个；只记日志，什么也不发送"))
        << r.out;
    EXPECT_TRUE(has_line(r.out, "提醒：第 3 行：附件 /no/such.pdf 在这里不存在"));
    EXPECT_NE(r.out.find("提醒：第 2 行：关键词为空"), std::string::npos);
    EXPECT_EQ(Json::parse(run({"replies", replies, "--json"}).out),
              Json::parse(R"([["你好","回复|您好"],["","回复|所有"],["资料","附件|/no/such.pdf"],["乱","随便"],["单列"]])"));

    const std::string not_utf8 = file("bad.csv", "好,回复|\xff\n");
    const CheckRun bad = run({"rules", not_utf8});
    EXPECT_EQ(bad.code, 1);
    EXPECT_TRUE(has_line(bad.out, "问题：⚠️ 读取模板文件出错：第 1 行：文件不是有效的 UTF-8 文本"));
    EXPECT_TRUE(has_line(run({"replies", dir_.file("none.csv")}).out, "问题：⚠️ 找不到模板文件：" + dir_.file("none.csv")));

    const std::string rules = file("rules.csv", "代理,A-,,代理商|重点,,代理群\n*,新客,,,,\n");
    EXPECT_EQ(run({"rules", rules}).code, 0);
    EXPECT_EQ(Json::parse(run({"csv", rules, "--json"}).out).size(), 2u);
}

TEST_F(KorvaneCheck, ContentTemplateRecordsAreNumbered) {
    const std::string path = file("群发消息.csv", "类型,内容\n文本,早上好\n\n附件,/no/file\n");
    const CheckRun r = run({"content", path});
    EXPECT_EQ(r.code, 1);
    for (const char* line : {"问题：⚠️ 第 1 行格式类型无效（应为 '文本' 或 '附件'），已跳过。",
                             "问题：⚠️ 第 3 行内容不完整，已跳过。",
                             "问题：⚠️ 第 4 行附件文件不存在：/no/file，已跳过。"}) {
        EXPECT_TRUE(has_line(r.out, line)) << line << "\n" << r.out;
    }
    EXPECT_EQ(Json::parse(run({"content", path, "--json"}).out), Json::parse(R"([["文本","早上好"]])"));
    EXPECT_EQ(run({"content", file("ok.csv", "文本,你好\n")}).code, 0);
    const CheckRun gbk = run({"content", file("gbk.csv", "\xCE\xC4\xB1\xBE,\xC4\xE3\xBA\xC3\n")});
    EXPECT_EQ(gbk.code, 1);
    EXPECT_NE(gbk.out.find("问题：❌ 群发内容文件不是 UTF-8 编码，看起来是 GBK"), std::string::npos) << gbk.out;
}

TEST_F(KorvaneCheck, TasksAreNormalisedAndTheFileIsLeftAlone) {
    const std::string path = file("tasks.json", R"([{"ID": 2, "status": "进行中", "contacts": [["a"]],
        "messages": [["文本", "hi"]], "send_count": 0, "rest_time": 60}, {"progress": "3"}])");
    const CheckRun r = run({"tasks", path});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(has_line(r.out, "问题：任务 2：有联系人不是 8 个文字组成的列表：[\"a\"]")) << r.out;
    EXPECT_TRUE(has_line(r.out, "问题：任务 2：\"send_count\" 不是不小于 1 的整数：0"));
    const Json queue = Json::parse(run({"tasks", path, "--json"}).out);
    EXPECT_EQ(queue[0]["status"], "已取消");
    EXPECT_EQ(queue[1]["ID"], 3);
    EXPECT_EQ(queue[1]["progress"], 3);

    const std::string broken = file("broken.json", "[{");
    EXPECT_EQ(run({"tasks", broken}).code, 1);
    EXPECT_FALSE(formats::file_exists(broken + ".unreadable")) << "a check never writes";
}

TEST_F(KorvaneCheck, MomentsKeysAreReportedAndFixed) {
    const std::vector<std::string> header{"日期时间", "微信号", "内容", "图片路径", "发文状态", "跟圈状态", "key"};
    const std::string path = workbook("db.xlsx", {header,
                                                  {"", "", "手写的", "a.jpg", "未发布", "未跟圈", ""},
                                                  {"", "", "改过的", "b.jpg", "未发布", "未跟圈", "stale"},
                                                  {"", "", "好的", "c.jpg", "未发布", "未跟圈", moments::md5_hex("好的")}});
    const CheckRun before = run({"moments", path});
    EXPECT_EQ(before.code, 1);
    EXPECT_NE(before.out.find("问题：第 2 行：G 列没有键"), std::string::npos) << before.out;
    EXPECT_NE(before.out.find("问题：第 3 行：G 列的键与内容不符"), std::string::npos);

    const CheckRun fixed = run({"moments", path, "--fix-keys"});
    EXPECT_EQ(fixed.code, 0);
    EXPECT_TRUE(has_line(fixed.out, "完成：已把键写入 2 行的 G 列")) << fixed.out;
    EXPECT_EQ(run({"moments", path}).code, 0);
    const Json rows = Json::parse(run({"moments", path, "--json"}).out);
    EXPECT_EQ(rows[1][6], moments::md5_hex("手写的"));
    EXPECT_EQ(rows[2][2], "改过的") << "every other cell kept";

    const std::string no_status = workbook("nostatus.xlsx", {{"日期时间", "微信号", "内容"}});
    EXPECT_TRUE(has_line(run({"moments", no_status}).out,
                         "问题：❌ 未找到列名: 跟圈状态（第 1 行没有这一列；无法标记任何动态）"));
    const std::string not_zip = file("db.txt", "not a workbook");
    EXPECT_TRUE(has_line(run({"xlsx", not_zip}).out, "问题：错误：文件不是有效的 ZIP 文件，可能已损坏或格式不正确！"));
}

TEST_F(KorvaneCheck, ContactsColumnsAndDedup) {
    const std::string missing = workbook("bad.xlsx", {{"显示名称", "昵称", "微信号"}}, "联系人");
    EXPECT_TRUE(has_line(run({"contacts", missing}).out,
                         "问题：❌ Excel 文件缺少必要的列：'备注'。请确保包含：显示名称, 昵称, 微信号, 备注, 标签, 共同群聊, "
                         "权限, 来源"));
    std::vector<std::vector<std::string>> rows{contacts::kContactHeaders,
                                               {"甲", "", "wx1", "", "", "", "", ""},
                                               {"乙", "", "wx1", "", "", "", "", ""},
                                               {"", "", "wx2", "", "", "", "", ""}};
    const std::string raw = workbook("好友_me.xlsx", rows, "联系人");
    const CheckRun r = run({"contacts", raw});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(has_line(r.out, "提醒：第 3 行：微信号与第 2 行相同，群发时两行一起选中"))
        << r.out;
    EXPECT_EQ(Json::parse(run({"contacts", raw, "--json"}).out).size(), 4u);
    EXPECT_EQ(Json::parse(run({"xlsx", raw, "--json"}).out)[1][0], "甲");

    const CheckRun d = run({"contacts", raw, "--dedup"});
    EXPECT_EQ(d.code, 0);
    EXPECT_TRUE(has_line(d.out, "完成：已写入 " + dir_.file("好友_me_去重.xlsx")));
    EXPECT_EQ(Json::parse(run({"contacts", dir_.file("好友_me_去重.xlsx"), "--json"}).out).size(), 3u);
}

int exit_code_of(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(KorvaneCheck, BuiltExecutableExitCodes) {
    const std::string exe = KORVANE_CHECK_EXE;
    const std::string good = file("good.csv", "a,b\n");
    const std::string out = dir_.file("out.json");
    EXPECT_EQ(exit_code_of("'" + exe + "' csv '" + good + "' --json >'" + out + "' 2>/dev/null"), 0);
    EXPECT_EQ(Json::parse(formats::read_file(out)), Json::parse(R"([["a","b"]])")) << "console lines stay off stdout";
    EXPECT_EQ(exit_code_of("'" + exe + "' config '" + dir_.file("none.ini") + "' >/dev/null 2>&1"), 1);
    EXPECT_EQ(exit_code_of("'" + exe + "' >/dev/null 2>&1"), 2);
}

}  // namespace
}  // namespace korvane::check

namespace korvane::check {
namespace {

// journal: a good file is summed up by day and kind; a damaged one or one of a newer schema
// is a problem; an older one a warning.
TEST_F(KorvaneCheck, JournalIsCheckedAndSummedUpByDayAndKind) {
    const std::string path = dir_.file("journal.sqlite");
    {
        journal::Journal book(path);
        ASSERT_TRUE(book.is_open());
        const auto add = [&](const char* at, const char* kind, journal::Outcome o) {
            journal::Row r;
            r.at = at;
            r.kind = kind;
            r.target = "张三";
            r.outcome = o;
            book.record(r);
        };
        add("2024-03-05 09:00:00", journal::kind::kMassMessage, journal::Outcome::Done);
        add("2024-03-05 09:01:00", journal::kind::kMassMessage, journal::Outcome::Done);
        add("2024-03-05 09:02:00", journal::kind::kMassMessage, journal::Outcome::Failed);
        add("2024-03-06 10:00:00", journal::kind::kReply, journal::Outcome::Done);
    }
    CheckRun r = run({"journal", path});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(has_line(r.out, "结构版本 " + std::to_string(journal::current_schema_version()) + "，4 行"))
        << r.out;
    EXPECT_TRUE(has_line(r.out, "2024-03-05 群发消息: 完成 2 失败 1")) << r.out;
    EXPECT_TRUE(has_line(r.out, "2024-03-06 自动回复: 完成 1")) << r.out;
    r = run({"journal", path, "--json"});
    EXPECT_EQ(Json::parse(r.out)[0]["done"], 2);

    {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, "UPDATE schema_version SET version = 99", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    r = run({"journal", path});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("问题：结构版本 99 比本程序的"), std::string::npos) << r.out;

    r = run({"journal", file("bad.sqlite", std::string(4096, 'x'))});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("问题：无法打开"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace korvane::check
