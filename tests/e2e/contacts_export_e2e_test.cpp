// The contact list export and the tag export through the operations run's body, on the
// simulated client: the workbooks and the tag file it leaves, resumption after a stop, and the
// lines of each path.

#include <nlohmann/json.hpp>
#include <set>

#include "chat_scenario.h"
#include "virtual_seconds.h"
#include "python_oracle.h"
#include "sim/contacts/contacts_page.h"
#include "sim/contacts/manager_window.h"
#include "utils/formats/csv.h"
#include "utils/formats/file_io.h"
#include "utils/formats/xlsx.h"
#include "utils/contacts/contacts_view.h"
#include "utils/contacts/contacts_workbook.h"
#include "utils/operations/operations_run.h"

namespace korvane::testing {
namespace {

using Rows = std::vector<std::vector<std::string>>;
const std::vector<std::string> kHeader = {"显示名称", "昵称", "微信号", "备注", "标签", "共同群聊", "权限", "来源"};

class ContactsExportE2e : public ChatScenarioTest {
protected:
    void SetUp() override {
        ChatScenarioTest::SetUp();
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        settings.set_bool("collect_contacts", true);
        settings.set_int("collect_contacts_period", 30);
        settings.set_text("selected_wechat_account", "客服1");
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        ChatScenarioTest::TearDown();
    }
    // A client with n contacts 联系人001… (each with a WeChat ID, remark, tags, source).
    SimClient& client_with(int n) {
        SimClient& client = open_client();
        for (int i = 1; i <= n; ++i) client.add_contact(numbered(i));
        return client;
    }
    static sim::SimContact numbered(int i) {
        char name[16];
        std::snprintf(name, sizeof name, "联系人%03d", i);
        sim::SimContact c = sim::scenario::contact(name, "wxid_" + std::to_string(i), "上海");
        c.nickname = std::string("昵") + name;
        c.remark = i % 2 ? "客户" : "";
        c.tags = {"VIP", "同事"};
        c.groups = {"客户群"};
        c.permission = "仅聊天";
        c.source = "通过搜索微信号添加";
        return c;
    }
    bool run(SimClient& client, const std::string& step) {
        settings.set_bool("export_contact_tags", step == "tags");
        settings.set_bool("export_contact_list", step == "list");
        flow_context.served_window = UiElement(desktop, client.main_window());
        return operations::run_operations(flow_context, operations::standard_operations());
    }
    static Rows rows(const std::string& path) {
        const formats::Workbook wb = formats::read_xlsx(path);
        Rows out;
        for (std::size_t r = 0; r < wb.active_sheet().rows.size(); ++r) out.push_back(wb.active_sheet().row_texts(r, 8));
        return out;
    }
    static std::vector<std::string> names(const Rows& rows) {
        std::vector<std::string> out;
        for (std::size_t r = 1; r < rows.size(); ++r) out.push_back(rows[r][0]);
        return out;
    }
    static std::vector<std::string> numbered_names(int from, int to) {
        std::vector<std::string> out;
        for (int i = from; i <= to; ++i) out.push_back(numbered(i).name);
        return out;
    }
    bool console_has(const std::string& line) const { return console.contains(line); }

    const std::string raw_ = "exports/好友_客服1.xlsx";
    const std::string dedup_ = "exports/好友_客服1_去重.xlsx";
    std::filesystem::path previous_;
};

TEST_F(ContactsExportE2e, FirstRunCreatesBothWorkbooksAndExportsEveryContactOnce) {
    SimClient& client = client_with(30);
    EXPECT_TRUE(run(client, "list"));

    EXPECT_TRUE(logged_in_order({"获取好友...", "✅ 已折叠所有通讯录组", "🔍 找到联系人组: 联系人",
                                 "📄 导出联系人文件 " + dedup_ + " 已就绪..."}));
    EXPECT_TRUE(console_has("已有导出联系人数量: 0"));
    EXPECT_TRUE(console_has("从断点处继续需预翻页数: 0"));
    EXPECT_TRUE(console_has("✅ 到底，已无新联系人，导出完成"));
    const Rows stored = rows(dedup_);
    ASSERT_EQ(stored.size(), 31u);
    EXPECT_EQ(stored[0], kHeader);
    EXPECT_EQ(names(stored), numbered_names(1, 30));
    EXPECT_EQ(stored[1], (std::vector<std::string>{"联系人001", "昵联系人001", "wxid_1", "客户", "VIP，同事", "客户群",
                                                   "仅聊天", "通过搜索微信号添加"}));
    EXPECT_EQ(stored[2][3], "");  // no remark line
    EXPECT_EQ(names(rows(raw_)), numbered_names(1, 30));
    EXPECT_EQ(formats::read_xlsx(raw_).active_sheet().name, "联系人");

    // A second run on the complete list skips every contact and writes nothing.
    log.clear();
    console.clear();
    EXPECT_TRUE(run(client, "list"));
    EXPECT_TRUE(console_has("从断点处继续需预翻页数: 2"));
    EXPECT_TRUE(console_has(" 联系人030 已导出，跳过"));
    EXPECT_EQ(names(rows(raw_)), numbered_names(1, 30));
}

// At the end of the list a Page Down moves nothing; the list's scroll position shows it at its end,
// so the screens read again to be sure of the end do not each wait out the page's 2 s, at the
// slowest pace too.
TEST_F(ContactsExportE2e, TheScreensAtTheEndDoNotWaitForAPage) {
    ScopedReactionPace at(sim::ReactionPace::Kind::Slowest);
    SimClient& client = client_with(30);
    std::vector<std::pair<std::string, double>> said;
    flow_context.console_sink = [&](const std::string& line) { said.emplace_back(line, clock.steady_seconds()); };
    EXPECT_TRUE(run(client, "list"));

    const auto when = [&](const std::string& part) {
        for (const auto& [line, t] : said)
            if (line.find(part) != std::string::npos) return t;
        ADD_FAILURE() << "no line with " << part;
        return 0.0;
    };
    const double first_repeat = when("翻页重复次数：1");
    EXPECT_LT(virtual_span(first_repeat, when("✅ 到底，已无新联系人，导出完成")), contacts::kPageTimeout);
    EXPECT_EQ(names(rows(dedup_)), numbered_names(1, 30));
}

TEST_F(ContactsExportE2e, AnEmptyListLeavesTheHeaderRowOnly) {
    SimClient& client = client_with(0);
    EXPECT_TRUE(run(client, "list"));
    EXPECT_EQ(rows(raw_), Rows{kHeader});
    EXPECT_EQ(rows(dedup_), Rows{kHeader});
    EXPECT_TRUE(console_has("⚠️ 去重文件 " + dedup_ + " 不存在，创建新空文件..."));
    EXPECT_TRUE(console_has("✅ 到底，已无新联系人，导出完成"));
}

// An earlier export file without the column the export tells stored contacts by: the run's
// message log says so (the operator sees it under the tabs), not only the console.
TEST_F(ContactsExportE2e, AStoredFileWithoutItsNameColumnIsSaidInTheMessageLog) {
    SimClient& client = client_with(3);
    std::filesystem::create_directories("exports");
    formats::write_xlsx(dedup_, formats::single_sheet_workbook("联系人", {{"昵称", "微信号"}}));
    EXPECT_TRUE(run(client, "list"));
    EXPECT_TRUE(logged("❌ 未找到列：显示名称"));
    EXPECT_FALSE(console_has("❌ 未找到列：显示名称"));
    EXPECT_EQ(names(rows(dedup_)), numbered_names(1, 3)) << "the copy is made again from the export";
}

TEST_F(ContactsExportE2e, BatchesAreWrittenRestedAndTheLastPartialOneKept) {
    SimClient& client = client_with(13);
    settings.set_int("collect_contacts_period", 2);
    // What the files hold when each batch line is written.
    std::vector<std::pair<std::size_t, std::size_t>> at_batch;
    flow_context.log_sink = [&](const std::string& line) {
        log.push_back(line);
        if (line.rfind("✅ 已导出 ", 0) == 0) at_batch.emplace_back(rows(raw_).size() - 1, rows(dedup_).size() - 1);
    };
    std::vector<long> shown;  // the status bar's count after each screen
    flow_context.status_sink = [&](const flow::RunStatus& s) {
        if (s.doing == "导出好友" && s.done >= 0) shown.push_back(s.done);
    };
    const double slept_before = clock.slept_seconds();
    EXPECT_TRUE(run(client, "list"));

    // The first screen shows 8 contacts below the three headers: one batch of 8 after it.
    ASSERT_FALSE(at_batch.empty());
    EXPECT_EQ(at_batch[0], std::make_pair(std::size_t{8}, std::size_t{8}));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), 8);
    EXPECT_EQ(shown.back(), 13);
    EXPECT_TRUE(logged("✅ 已导出 8 位联系人，休息 2 秒..."));
    EXPECT_EQ(names(rows(dedup_)), numbered_names(1, 13));
    EXPECT_GE(clock.slept_seconds() - slept_before, 2.0 * static_cast<double>(at_batch.size()));

    // A large batch size: everything is written once, at the end of the list.
    std::filesystem::remove_all("exports");
    settings.set_int("collect_contacts_period", 60);
    log.clear();
    EXPECT_TRUE(run(client, "list"));
    EXPECT_EQ(names(rows(dedup_)), numbered_names(1, 13));
    for (const auto& line : log) EXPECT_NE(line.rfind("✅ 已导出 ", 0), 0u) << line;
}

TEST_F(ContactsExportE2e, AStoppedExportResumesAndEndsWithEveryContactOnce) {
    SimClient& client = client_with(120);
    settings.set_int("collect_contacts_period", 20);
    int batches = 0;
    flow_context.log_sink = [&](const std::string& line) {
        log.push_back(line);
        if (line.rfind("✅ 已导出 ", 0) == 0 && ++batches == 2) stop = true;
    };
    EXPECT_FALSE(run(client, "list"));
    EXPECT_EQ(log.back(), "🔚 采集好友已停止!");
    const std::size_t first_run = rows(raw_).size() - 1;
    EXPECT_GE(first_run, 40u);
    EXPECT_LT(first_run, 120u);

    stop = false;
    console.clear();
    EXPECT_TRUE(run(client, "list"));
    EXPECT_TRUE(console_has("从断点处继续需预翻页数: " + std::to_string(first_run / 13)));
    EXPECT_EQ(names(rows(dedup_)), numbered_names(1, 120));
    // The raw file lost nothing of the first run and holds every contact.
    const std::vector<std::string> raw_names = names(rows(raw_));
    EXPECT_EQ(std::vector<std::string>(raw_names.begin(), raw_names.begin() + static_cast<long>(first_run)),
              numbered_names(1, static_cast<int>(first_run)));
    for (const std::string& name : numbered_names(1, 120))
        EXPECT_EQ(std::count(raw_names.begin(), raw_names.end(), name), 1) << name;
}

// A deleted account is removed and the contact listed after it still read, on the first
// screen (clicked by position) and on a later one (clicked by element). Contacts whose ID
// cannot be read are kept once each, by their names. At the slowest pace every profile and
// every removal is waited for: a read before the client drew the profile stores an empty or a
// wrong row, and a list read before it dropped the account skips the contact after it.
TEST_F(ContactsExportE2e, DeletedAccountsAreRemovedAndContactsWithoutIdsKeptOnce) {
    const int cases[] = {2, 12, 21};  // the deleted contact: first screen, second, third
    for (const auto pace : {sim::ReactionPace::Kind::Quickest, sim::ReactionPace::Kind::Slowest}) {
        for (const int deleted : cases) {
            SCOPED_TRACE(std::string(pace_name(pace)) + ", deleted " + std::to_string(deleted));
            ScopedReactionPace at(pace);
            close_clients();
            std::filesystem::remove_all("exports");
            console.clear();
            SimClient& client = open_client();
            Rows expected;
            for (int i = 1; i <= 30; ++i) {
                sim::SimContact c = numbered(i);
                c.deleted = i == deleted;
                if (i >= 3 && i <= 5 && i != deleted) c.wechat_id.clear();
                client.add_contact(c);
                if (!c.deleted)
                    expected.push_back({c.name, c.nickname, c.wechat_id, c.remark, "VIP，同事", "客户群", c.permission, c.source});
            }
            EXPECT_TRUE(run(client, "list"));

            EXPECT_EQ(client.account().record.removed_contacts, std::vector<std::string>{numbered(deleted).name});
            EXPECT_TRUE(console_has("❌ 该账号已被系统删除"));
            Rows raw = rows(raw_);
            raw.erase(raw.begin());
            EXPECT_EQ(raw, expected);  // each contact's own fields, in list order
            std::vector<std::string> names_expected = numbered_names(1, 30);
            names_expected.erase(names_expected.begin() + (deleted - 1));
            EXPECT_EQ(names(rows(dedup_)), names_expected);
        }
    }
}

// The rest after a batch is pacing and the batch is stored before it: a stop asked for as the
// batch line is written ends the rest at once.
TEST_F(ContactsExportE2e, AStopEndsTheRestAfterABatchAtOnce) {
    SimClient& client = client_with(20);
    settings.set_int("collect_contacts_period", 3);
    double at_batch = -1, at_stop = -1;
    flow_context.log_sink = [&](const std::string& line) {
        log.push_back(line);
        if (line.rfind("✅ 已导出 ", 0) == 0 && at_batch < 0) {
            at_batch = clock.slept_seconds();
            stop = true;
        }
        if (line == "🔚 采集好友已停止!") at_stop = clock.slept_seconds();
    };
    EXPECT_FALSE(run(client, "list"));
    SCOPED_TRACE(log_text());
    ASSERT_GE(at_batch, 0);
    ASSERT_GE(at_stop, 0);
    EXPECT_LT(at_stop - at_batch, 0.2);
    EXPECT_EQ(names(rows(raw_)).size(), 8u);
}

// A screen that brings exactly a batch's worth of new contacts writes that batch before the
// next screen; the resume estimate counts 13 contacts a page, and the screen it scrolls to is
// walked as a later screen, not by the first screen's row positions.
TEST_F(ContactsExportE2e, AFullBatchIsWrittenAfterItsScreenAndTheResumeCountsThirteenAPage) {
    SimClient& client = client_with(40);
    settings.set_int("collect_contacts_period", 8);  // the first screen shows 8 contacts
    std::vector<std::size_t> at_batch;
    flow_context.log_sink = [&](const std::string& line) {
        log.push_back(line);
        if (line.rfind("✅ 已导出 ", 0) == 0) at_batch.push_back(rows(raw_).size() - 1);
    };
    EXPECT_TRUE(run(client, "list"));
    ASSERT_FALSE(at_batch.empty());
    EXPECT_EQ(at_batch[0], 8u);
    EXPECT_TRUE(logged("✅ 已导出 8 位联系人，休息 8 秒..."));

    struct Case {
        int stored;
        int pages;
    };
    const Case cases[] = {{12, 0}, {13, 1}, {27, 2}, {39, 3}, {40, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        std::filesystem::remove_all("exports");
        contacts::prepare_contact_files(raw_);
        std::vector<contacts::ContactDetails> batch;
        for (int i = 1; i <= c.stored; ++i) batch.push_back({{"显示名称", numbered(i).name}, {"微信号", "wxid_" + std::to_string(i)}});
        ASSERT_TRUE(contacts::append_contacts(raw_, batch, [](const std::string&) {}));
        contacts::deduplicate_excel_contacts(raw_);
        console.clear();
        EXPECT_TRUE(run(client, "list"));
        EXPECT_TRUE(console_has("从断点处继续需预翻页数: " + std::to_string(c.pages)));
        EXPECT_EQ(names(rows(dedup_)), numbered_names(1, 40));
        // The screen reached by the pre-scroll is a later screen: its cells are clicked as
        // elements, and the stored contact right below the kept edge row is reported skipped
        // (a page turn moves 10 rows; 联系人001 is the list's fourth row).
        if (c.pages > 0) {
            EXPECT_TRUE(console_has(" " + numbered(c.pages * 10 - 1).name + " 已导出，跳过"));
        }
    }
}

// Contacts sharing a display name are each exported once more when a screen shows them
// together; a name stored earlier no longer hides the friend listed next to it.
TEST_F(ContactsExportE2e, ContactsSharingADisplayNameAreAllExported) {
    struct Case {
        const char* what;
        int first_twin;  // this contact and the next share its name
    };
    // The first screen shows contacts 1 to 8; each page turn keeps the edge row in view.
    const Case cases[] = {{"inside the first screen", 3}, {"across the first page turn", 8},
                          {"inside a later screen", 12}, {"across a later page turn", 18}};
    // At the slowest pace each twin's profile is drawn long after its click.
    for (const auto pace : {sim::ReactionPace::Kind::Quickest, sim::ReactionPace::Kind::Slowest})
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(pace_name(pace)) + ", " + c.what);
        ScopedReactionPace at(pace);
        close_clients();
        std::filesystem::remove_all("exports");
        SimClient& client = open_client();
        for (int i = 1; i <= 30; ++i) {
            sim::SimContact contact = numbered(i);
            if (i == c.first_twin + 1) contact.name = numbered(c.first_twin).name;
            client.add_contact(contact);
        }
        for (int run_no = 0; run_no < 2; ++run_no) {  // the second run resumes on a complete list
            EXPECT_TRUE(run(client, "list"));
            std::set<std::string> ids;
            const Rows stored = rows(dedup_);
            for (std::size_t r = 1; r < stored.size(); ++r) ids.insert(stored[r][2]);
            EXPECT_EQ(stored.size(), 31u);
            EXPECT_EQ(ids.size(), 30u);
        }
    }
}

TEST_F(ContactsExportE2e, ExportsNeedTheServedWindow) {
    client_with(3);
    settings.set_bool("export_contact_list", true);
    flow_context.served_window = UiElement();
    EXPECT_THROW(operations::run_operations(flow_context, operations::standard_operations()), std::exception);
}

// The tag file as the project's reader and Python's csv module read it.
Rows read_tags(const std::string& path) {
    const std::string bytes = formats::read_file(path);
    EXPECT_EQ(bytes.rfind(std::string(formats::kUtf8Bom), 0), 0u);
    Rows ours;
    for (const auto& record : formats::parse_csv(bytes)) ours.push_back(record);
    if (!python_missing({"csv"})) {
        const auto theirs = nlohmann::json::parse(run_python_script("csv_read.py", {"strict", path}));
        EXPECT_EQ(theirs.at(0).get<Rows>(), ours);
    }
    return ours;
}

TEST_F(ContactsExportE2e, TagExportWritesEveryTagOnceSortedAndClosesTheManager) {
    struct Case {
        const char* what;
        std::vector<std::string> tags;
        std::string repeated;
        std::string account;
    };
    std::vector<std::string> many;
    for (int i = 30; i >= 1; --i) many.push_back("标签" + std::to_string(100 + i));
    const Case cases[] = {
        {"no tags", {}, "", "客服1"},
        {"five pages of tags, one shown twice at a page edge", many, "标签109", "客服1"},
        {"a comma and a quote", {"同事", "A,B", "说\"好\""}, "", "客服1"},
        {"no process ticked", {"VIP"}, "", ""},
    };
    // At the slowest pace each page key's page is drawn late: a scan that reads before it
    // counts the page before as quiet and ends short of the last tags.
    for (const auto pace : {sim::ReactionPace::Kind::Quickest, sim::ReactionPace::Kind::Slowest})
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(pace_name(pace)) + ", " + c.what);
        ScopedReactionPace at(pace);
        close_clients();
        SimClient& client = open_client();
        client.account().tags = c.tags;
        client.contacts_page().manager().set_repeated_tag(c.repeated);
        settings.set_text("selected_wechat_account", c.account);
        log.clear();

        EXPECT_TRUE(run(client, "tags"));
        const std::string path = "exports/通讯录标签导出_" + (c.account.empty() ? "unknown" : c.account) + ".csv";
        std::vector<std::string> sorted = c.tags;
        std::sort(sorted.begin(), sorted.end());
        Rows expected{{"标签名称"}};
        for (const auto& t : sorted) expected.push_back({t});
        EXPECT_EQ(read_tags(path), expected);
        EXPECT_TRUE(logged_in_order({"导出联系人标签...", "✅ 已折叠所有通讯录组",
                                     "✅ 共导出 " + std::to_string(sorted.size()) + " 个标签，保存到：" + path}));
        EXPECT_FALSE(client.contacts_page().manager().is_open());
        EXPECT_EQ(client.contacts_page().manager().first_row(), 0);  // scrolled back
    }
}

TEST_F(ContactsExportE2e, TagExportStopsBetweenTags) {
    SimClient& client = open_client();
    client.account().tags = {"甲", "乙", "丙"};
    flow_context.log_sink = [&](const std::string& line) {
        log.push_back(line);
        if (line == "✅ 已折叠所有通讯录组") stop = true;
    };
    EXPECT_FALSE(run(client, "tags"));
    EXPECT_EQ(log.back(), flow::kStoppedLine);
    EXPECT_TRUE(client.contacts_page().manager().is_open());  // left open, as the stop ends the export there
}

}  // namespace
}  // namespace korvane::testing
