// The contacts book and the task queue as the tab drives them: loading a Contacts workbook,
// keyword and drop-down filters, pages, a selection that survives both, and the queue's
// add, delete, clean and the run's reports, with every line and notice they give.

#include "utils/massmsg/mass_messaging.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "python_oracle.h"
#include "utils/contacts/contacts_workbook.h"
#include "utils/formats/file_io.h"
#include "utils/formats/xlsx.h"

namespace korvane::massmsg {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// A contact row in header order.
std::vector<std::string> row(const std::string& name, const std::string& nick, const std::string& wxid,
                             const std::string& tag = "", const std::string& group = "",
                             const std::string& permission = "", const std::string& source = "") {
    return {name, nick, wxid, "", tag, group, permission, source};
}

class MassMessagingTest : public ::testing::Test {
protected:
    testing::TempDir dir;
    std::vector<std::string> log;
    std::vector<std::string> warnings;
    FilterOptions options;
    std::vector<ContactRecord> shown;
    std::size_t shown_selected = 0;  // ticked rows of the shown page
    std::vector<int> paging;         // last (page, total, size)
    int selected_count = -1;
    int jump_box = -1;
    int task_list_refills = 0;
    ConsoleCapture console;
    MassMessaging mm{dir.file("mass_message_tasks.json"), events()};

    MassMessagingEvents events() {
        MassMessagingEvents e;
        e.log = [this](const std::string& l) { log.push_back(l); };
        e.warning = [this](const std::string& t, const std::string& x) { warnings.push_back(t + "|" + x); };
        e.filter_options = [this](const FilterOptions& o) { options = o; };
        e.filtered_contacts = [this](const std::vector<ContactRecord>& page,
                                     const std::unordered_set<std::string>& selected) {
            shown = page;
            shown_selected = 0;
            for (const auto& r : page) shown_selected += selected.count(r[COL_WXID_IN_DATA]);
        };
        e.pagination = [this](int p, int t, int s) { paging = {p, t, s}; };
        e.selected_count = [this](int n) { selected_count = n; };
        e.restore_jump_box = [this](int p) { jump_box = p; };
        e.task_list = [this](const std::vector<Task>&) { ++task_list_refills; };
        return e;
    }

    std::string workbook(const Rows& contacts, std::vector<std::string> header = contacts::kContactHeaders) {
        Rows rows{std::move(header)};
        rows.insert(rows.end(), contacts.begin(), contacts.end());
        const std::string path = dir.file("contacts_" + std::to_string(++files_) + ".xlsx");
        formats::write_xlsx(path, formats::single_sheet_workbook(contacts::kContactsSheet, rows));
        return path;
    }
    // n contacts named 联系人0.. with IDs wxid_0..
    std::string numbered(int n) {
        Rows rows;
        for (int i = 0; i < n; ++i) rows.push_back(row("联系人" + std::to_string(i), "n" + std::to_string(i),
                                                         "wxid_" + std::to_string(i), i % 2 ? "客户" : "同事"));
        return workbook(rows);
    }
    std::vector<std::string> names_shown() const {
        std::vector<std::string> out;
        for (const auto& r : shown) out.push_back(r[0]);
        return out;
    }
    const std::string& last_log() const { return log.back(); }

private:
    int files_ = 0;
};

TEST_F(MassMessagingTest, LoadReportsPagesOptionsAndEmptiesTheSelection) {
    const std::string path = workbook({row("张三", "zs", "wxid_a", "客户,同事", "", "仅聊天", "搜索"),
                                       row("李四", "ls", "wxid_b", "客户", "客户交流群", "仅聊天", ""),
                                       {},  // a blank row is a record of eight empty texts
                                       row("王五", "ww", "wxid_c", "VIP", "", "", "名片")});
    mm.load_contacts_from_excel(path, 5);
    EXPECT_EQ(last_log(), "✅ 成功加载联系人文件：" + path + "，共 4 条记录。");
    EXPECT_EQ(paging, (std::vector<int>{1, 1, 5}));
    EXPECT_EQ(selected_count, 0);
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[2], ContactRecord(8, ""));
    // Whole cells, never split, in code-point order after 全部.
    EXPECT_EQ(options["label"], (std::vector<std::string>{"全部", "VIP", "客户", "客户,同事"}));
    EXPECT_EQ(options["group"], (std::vector<std::string>{"全部", "客户交流群"}));
    EXPECT_EQ(options["permission"], (std::vector<std::string>{"全部", "仅聊天"}));
    EXPECT_EQ(options["source"], (std::vector<std::string>{"全部", "名片", "搜索"}));

    mm.toggle_contact_selection("wxid_a", true);
    EXPECT_EQ(selected_count, 1);
    mm.load_contacts_from_excel(path, 5);  // even the same file empties the selection
    EXPECT_EQ(selected_count, 0);
    EXPECT_TRUE(mm.get_selected_contacts_data().empty());
}

TEST_F(MassMessagingTest, HeadersAreFoundByExactTextAnywhere) {
    std::vector<std::string> shuffled = {"其他", "来源", "权限", "共同群聊", "标签", "备注", "微信号", "昵称", "显示名称"};
    mm.load_contacts_from_excel(workbook({{"x", "源", "权", "群", "标", "备", "wxid_1", "昵", "名"}}, shuffled), 50);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], (ContactRecord{"名", "昵", "wxid_1", "备", "标", "群", "权", "源"}));

    std::vector<std::string> blank_id = contacts::kContactHeaders;
    blank_id[2] = "微信号 ";
    log.clear();
    mm.load_contacts_from_excel(workbook({row("甲", "", "wxid_9")}, blank_id), 50);
    EXPECT_EQ(log, std::vector<std::string>{"❌ Excel 文件缺少必要的列：'微信号'。请确保包含：显示名称, 昵称, 微信号, 备注, "
                                             "标签, 共同群聊, 权限, 来源"});
    EXPECT_EQ(mm.book().records().size(), 1u);  // the book stays as it was
}

TEST_F(MassMessagingTest, HeaderOnlyWorkbookGivesAnEmptyBook) {
    mm.load_contacts_from_excel(workbook({}), 20);
    EXPECT_EQ(last_log(), "✅ 成功加载联系人文件：" + dir.file("contacts_1.xlsx") + "，共 0 条记录。");
    EXPECT_EQ(paging, (std::vector<int>{0, 0, 20}));
    for (const char* key : kFilterKeys) EXPECT_EQ(options[key], std::vector<std::string>{"全部"});
    mm.filter_contacts("", {});
    EXPECT_EQ(warnings, std::vector<std::string>{"提示|请先加载联系人数据！"});
}

TEST_F(MassMessagingTest, FailedLoadsLogAndChangeNothingButThePageSize) {
    mm.load_contacts_from_excel(numbered(12), 5);
    mm.toggle_contact_selection("wxid_3", true);
    const std::string garbage = dir.file("not_a_workbook.xlsx");
    testing::write_bytes(garbage, "just text");
    struct Case {
        std::string path;
        std::vector<std::string> lines;  // prefixes of the lines written
    };
    const Case cases[] = {
        {"", {"❌ 未选择联系人文件。"}},
        {dir.file("missing.xlsx"), {"❌ 联系人文件未找到：" + dir.file("missing.xlsx")}},
        {garbage, {"❌ 加载联系人文件时发生错误：", "XlsxError: "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        log.clear();
        mm.load_contacts_from_excel(c.path, 10);
        ASSERT_EQ(log.size(), c.lines.size());
        for (std::size_t i = 0; i < log.size(); ++i) EXPECT_EQ(log[i].rfind(c.lines[i], 0), 0u) << log[i];
        EXPECT_EQ(mm.book().records().size(), 12u);
        EXPECT_EQ(mm.book().selection().size(), 1u);
        EXPECT_EQ(mm.book().page_size(), 10);
    }
}

TEST_F(MassMessagingTest, KeywordAndDropDownsFilterTogether) {
    mm.load_contacts_from_excel(workbook({row("Amy", "xABy", "wxid_1", "客户,同事"),
                                          row("Bob", "xaby", "wxid_2", "客户"),
                                          row("Ölaf", "", "WXID_AB", "客户", "", "仅聊天"),
                                          row("张三", "", "zs", "客户,同事", "", "仅聊天")}),
                                50);
    struct Case {
        std::string keyword;
        DropdownFilters dropdowns;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"ab", {}, {"Amy", "Bob", "Ölaf"}},               // nickname or WeChat ID, any case
        {" ab", {}, {}},                                   // blanks are part of the keyword
        {"öl", {}, {"Ölaf"}},                              // Unicode lower-casing
        {"", {{"label", "客户,同事"}}, {"Amy", "张三"}},   // the whole cell, not one of its tags
        {"", {{"label", "客户"}, {"permission", "仅聊天"}}, {"Ölaf"}},
        {"ab", {{"label", "客户"}, {"group", "全部"}, {"source", ""}}, {"Bob", "Ölaf"}},
        {"", {{"label", "全部"}}, {"Amy", "Bob", "Ölaf", "张三"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        mm.filter_contacts(c.keyword, c.dropdowns);
        EXPECT_EQ(names_shown(), c.names);
    }
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(mm.book().records().size(), 4u);  // filtering never changes the records
}

TEST_F(MassMessagingTest, PagesKeepTheirIndexOrFallBackToTheLast) {
    mm.load_contacts_from_excel(numbered(120), 50);
    EXPECT_EQ(paging, (std::vector<int>{1, 3, 50}));
    mm.go_last_page();
    EXPECT_EQ(shown.size(), 20u);
    EXPECT_EQ(shown.front()[0], "联系人100");
    EXPECT_EQ(last_log(), "✅ 已跳转到第 3 页。");

    mm.load_contacts_from_excel(numbered(50), 10);  // 5 pages
    mm.go_to_page(std::int64_t{3});
    EXPECT_EQ(paging, (std::vector<int>{4, 5, 10}));
    mm.filter_contacts("联系人1", {});  // 联系人1, 联系人10..19: 11 records, 2 pages
    EXPECT_EQ(paging, (std::vector<int>{2, 2, 10}));
    EXPECT_EQ(names_shown(), std::vector<std::string>{"联系人19"});
    mm.filter_contacts("nobody", {});
    EXPECT_EQ(paging, (std::vector<int>{0, 0, 10}));
    EXPECT_TRUE(shown.empty());
}

TEST_F(MassMessagingTest, PageChangesClampAndRefuseNonNumbers) {
    mm.load_contacts_from_excel(numbered(30), 10);
    struct Case {
        std::string page;  // as the jump box passes it: typed number minus one
        int shown_page;
        std::string line;  // "" for no line
    };
    const Case cases[] = {
        {"1", 2, "✅ 已跳转到第 2 页。"},
        {"1", 2, ""},  // the same page: nothing
        {"99", 3, "✅ 已跳转到第 3 页。"},
        {"-5", 1, "✅ 已跳转到第 1 页。"},
        {"abc", 1, "❌ 页码必须是有效的数字。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        log.clear();
        mm.go_to_page(c.page);
        EXPECT_EQ(paging[0], c.shown_page);
        EXPECT_EQ(log, c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line});
    }
    EXPECT_EQ(jump_box, 1);  // the refused text is replaced by the page shown
    mm.go_next_page();
    mm.go_next_page();
    mm.go_previous_page();
    EXPECT_EQ(paging[0], 2);
    mm.go_first_page();
    EXPECT_EQ(paging[0], 1);
}

TEST_F(MassMessagingTest, SelectionSurvivesFiltersAndPagesAndFeedsTheTask) {
    mm.load_contacts_from_excel(numbered(40), 10);
    for (int i : {0, 2, 4, 6, 8, 10, 12, 14, 16, 18}) mm.toggle_contact_selection("wxid_" + std::to_string(i), true);
    mm.toggle_contact_selection("wxid_39", true);
    EXPECT_EQ(selected_count, 11);

    // 同事 are the even ones: 20 filtered, 10 of them selected.
    mm.filter_contacts("", {{"label", "同事"}});
    EXPECT_EQ(mm.book().selected_among_filtered(), 10u);
    mm.set_all_filtered_contacts_selection(true);
    EXPECT_EQ(last_log(), "✅ 已全选所有 20 条过滤后的联系人。");
    EXPECT_EQ(selected_count, 21);
    EXPECT_EQ(shown_selected, 10u);

    mm.go_next_page();
    mm.go_previous_page();
    EXPECT_EQ(selected_count, 21);  // paging does not change it

    mm.set_all_filtered_contacts_selection(false);
    EXPECT_EQ(last_log(), "❌ 已取消全选当前过滤结果中的联系人。");
    EXPECT_EQ(selected_count, 1);  // wxid_39 is outside the filter and stays
    EXPECT_EQ(shown_selected, 0u);

    // A hidden selected contact still goes into the task, in workbook order.
    mm.toggle_contact_selection("wxid_2", true);
    mm.filter_contacts("联系人2", {});
    const auto selected = mm.get_selected_contacts_data();
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected[0][COL_WXID_IN_DATA], "wxid_2");
    EXPECT_EQ(selected[1][COL_WXID_IN_DATA], "wxid_39");
}

TEST_F(MassMessagingTest, ContactsSharingAnIdShareOneKey) {
    mm.load_contacts_from_excel(workbook({row("甲", "", "same"), row("乙", "", "same"), row("丙", "", ""),
                                          row("丁", "", "")}),
                                50);
    mm.toggle_contact_selection("same", true);
    mm.toggle_contact_selection("", true);
    mm.filter_contacts("", {});
    EXPECT_EQ(shown_selected, 4u);
    EXPECT_EQ(selected_count, 2);
    EXPECT_EQ(mm.get_selected_contacts_data().size(), 4u);
}

// Queue

class TaskQueueTest : public MassMessagingTest {
protected:
    const std::vector<ContactRecord> two = {{"张三", "zs", "wxid_a", "", "", "", "", ""},
                                            {"李四", "ls", "wxid_b", "", "", "", "", ""}};
    std::string file() const { return formats::read_file(mm.task_file()); }
    std::vector<std::string> statuses() const { return statuses_of(mm); }
    static std::vector<std::string> statuses_of(const MassMessaging& queue) {
        std::vector<std::string> out;
        for (const auto& t : queue.tasks()) out.push_back(t["status"].get<std::string>());
        return out;
    }
};

TEST_F(TaskQueueTest, AddWritesTheTaskFileInCreationOrder) {
    mm.load_mass_message_tasks();
    EXPECT_EQ(log, std::vector<std::string>{"未找到群发任务数据文件，将创建新的任务列表。"});
    mm.add_mass_message_task(two, {{"文本", "你好"}}, "9:30", 10, 60);
    EXPECT_EQ(last_log(), "✅ 任务 ID 1 已加入队列。");
    EXPECT_EQ(file(), R"([
    {
        "ID": 1,
        "contacts": [
            [
                "张三",
                "zs",
                "wxid_a",
                "",
                "",
                "",
                "",
                ""
            ],
            [
                "李四",
                "ls",
                "wxid_b",
                "",
                "",
                "",
                "",
                ""
            ]
        ],
        "messages": [
            [
                "文本",
                "你好"
            ]
        ],
        "start_time": "9:30",
        "send_count": 10,
        "rest_time": 60,
        "status": "待执行",
        "progress": 0,
        "total_to_send": 2,
        "failed_count": 0
    }
])");
    log.clear();
    mm.add_mass_message_task({}, {{"文本", "x"}}, "9:30", 1, 1);
    mm.add_mass_message_task(two, {}, "9:30", 1, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"⚠️ 未选择联系人，无法创建任务。", "⚠️ 未选择群发内容，无法创建任务。"}));
    EXPECT_EQ(mm.tasks().size(), 1u);
    EXPECT_EQ(mm.next_task_id(), 2);
}

TEST_F(TaskQueueTest, DeleteCleanAndReportsKeepQueueAndFileTogether) {
    for (int i = 0; i < 5; ++i) mm.add_mass_message_task(two, {{"文本", "x"}}, "6:18", 1, 1);
    mm.on_update_task_status(1, status::kDone);
    mm.on_update_task_status(2, status::kCancelled);
    mm.on_update_task_status(3, status::kRunning);
    mm.on_update_task_status(42, status::kDone);  // gone: dropped
    mm.on_update_task_progress(3, "1/2");
    EXPECT_TRUE(console.contains("[✅状态同步] ID=1 → 已完成"));
    EXPECT_EQ(statuses(), (std::vector<std::string>{"已完成", "已取消", "进行中", "待执行", "待执行"}));
    EXPECT_EQ(mm.tasks()[2]["progress"], 1);

    log.clear();
    mm.delete_selected_tasks({});
    EXPECT_EQ(log, std::vector<std::string>{"没有选择任务！"});
    mm.delete_selected_tasks({3, 5});
    EXPECT_EQ(last_log(), "已删除 2 个任务");
    mm.on_update_task_status(3, status::kDone);  // the run goes on; its reports are dropped
    EXPECT_EQ(statuses(), (std::vector<std::string>{"已完成", "已取消", "待执行"}));

    mm.delete_completed_tasks();
    EXPECT_EQ(last_log(), "🗑️ 已删除 2 个已完成/已取消的任务。");
    EXPECT_EQ(statuses(), std::vector<std::string>{"待执行"});
    const std::string saved = file();
    mm.delete_completed_tasks();
    EXPECT_EQ(last_log(), "ℹ️ 没有可删除的已完成/已取消任务。");
    EXPECT_EQ(file(), saved);

    // A restart follows the greatest ID left in the file.
    MassMessaging again(mm.task_file(), {});
    again.load_mass_message_tasks();
    EXPECT_EQ(again.next_task_id(), 5);
}

TEST_F(TaskQueueTest, CleanRemovesEveryFinishedWordAndKeepsOthersInOrder) {
    testing::write_bytes(mm.task_file(), R"json([{"ID": 1, "status": "失败"}, {"ID": 2, "status": "待执行"},
        {"ID": 3, "status": "已完成 (部分失败)"}, {"ID": 4, "status": "暂停"}, {"ID": 5, "status": "已完成"},
        {"ID": 6, "status": "进行中"}])json");
    mm.load_mass_message_tasks();
    mm.delete_completed_tasks();
    EXPECT_EQ(last_log(), "🗑️ 已删除 4 个已完成/已取消的任务。");
    // 进行中 in the file was a run the program did not see end: it loads as 已取消 and goes.
    EXPECT_EQ(statuses(), (std::vector<std::string>{"待执行", "暂停"}));
}

// A task the file could not hold is not queued (it would be gone at the next start): the
// operator is told in the log and in a box, the table is not refilled, and its ID is free
// for the next try. A later save that fails keeps the queue in memory and says so.
TEST_F(TaskQueueTest, ATaskTheFileCouldNotHoldIsNotQueuedAndTheOperatorIsTold) {
    const std::string folder = dir.file("no_such_folder");
    MassMessaging queue(folder + "/tasks.json", events());
    queue.add_mass_message_task(two, {{"文本", "x"}}, "6:18", 1, 1);
    EXPECT_EQ(last_log().rfind("❌ 任务未能保存到 " + folder + "/tasks.json，未加入队列: ", 0), 0u) << last_log();
    EXPECT_FALSE(std::any_of(log.begin(), log.end(), [](const std::string& l) { return l.find("已加入队列。") != std::string::npos; }));
    EXPECT_TRUE(queue.tasks().empty());
    EXPECT_EQ(queue.next_task_id(), 1);
    EXPECT_EQ(task_list_refills, 0);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("加入队列失败|任务未能保存到 ", 0), 0u) << warnings[0];

    std::filesystem::create_directory(std::filesystem::u8path(folder));
    queue.add_mass_message_task(two, {{"文本", "x"}}, "6:18", 1, 1);
    EXPECT_EQ(last_log(), "✅ 任务 ID 1 已加入队列。");
    EXPECT_EQ(task_list_refills, 1);
    EXPECT_NE(formats::read_file(folder + "/tasks.json").find("\"ID\": 1,"), std::string::npos);

    std::filesystem::remove_all(std::filesystem::u8path(folder));
    queue.on_update_task_status(1, status::kDone);
    EXPECT_EQ(last_log().rfind("保存群发任务列表失败: ", 0), 0u) << last_log();
    EXPECT_EQ(statuses_of(queue), std::vector<std::string>{"已完成"});
}

TEST(StartTime, OnlyACompleteTimeOfDayIsAccepted) {
    struct Case {
        const char* text;
        bool ok;
        int hour;
        int minute;
    };
    const Case cases[] = {{"06:18", true, 6, 18}, {"6:05", true, 6, 5}, {"23:59", true, 23, 59}, {"0:0", true, 0, 0},
                          {"6", false, 0, 0},     {"06:", false, 0, 0}, {":30", false, 0, 0},   {"24:00", false, 0, 0},
                          {"12:60", false, 0, 0}, {"1:2:3", false, 0, 0}, {"", false, 0, 0},    {"+6:30", false, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int h = -1;
        int m = -1;
        EXPECT_EQ(parse_start_time(c.text, h, m), c.ok);
        if (c.ok) {
            EXPECT_EQ(std::make_pair(h, m), std::make_pair(c.hour, c.minute));
        }
    }
}

}  // namespace
}  // namespace korvane::massmsg
