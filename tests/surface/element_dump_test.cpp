// The dump of the clients' element trees: it loads back into an in-memory desktop the same
// check accepts, keeps its bounds, refuses damaged documents with a reason, and the
// korvane-check surface command prints, dumps and reads it.

#include <cstdio>
#include <filesystem>
#include <sstream>

#include <nlohmann/json.hpp>

#include "surface_fixture.h"
#include "tools/korvane_check/check_command.h"
#include "utils/formats/file_io.h"
#include "utils/surface/element_dump.h"

namespace korvane::surface {
namespace {

std::vector<std::pair<std::string, Status>> all_statuses(const SurfaceReport& report) {
    std::vector<std::pair<std::string, Status>> out;
    for (const ClientResult& c : report.clients)
        for (const ItemResult& r : c.items) out.emplace_back(std::to_string(c.pid) + " " + r.item->key, r.status);
    return out;
}

TEST_F(SurfaceTest, ADumpLoadsBackIntoADesktopTheCheckJudgesTheSame) {
    sim::SimClient& a = add_client("甲", 0, true);
    add_client("乙", 700);
    a.open_chat(1);
    by_name(a.main_window(), "发送(S)")->set_name("发送");  // a client version the check fails
    const std::vector<ClientSnapshot> read = read_clients(desktop);
    const SurfaceReport original = check_clients(read);
    ASSERT_FALSE(original.passes());

    platform::VirtualClock other_clock;
    platform::memory::MemoryDesktop copy(other_clock);
    load_dump(copy, parse_dump(dump_text(read, 15)));

    const SurfaceReport reloaded = check_surface(copy);
    EXPECT_EQ(all_statuses(reloaded), all_statuses(original));
    ASSERT_EQ(copy.windows().size(), desktop.windows().size());
    EXPECT_EQ(copy.windows().front()->bounding_rectangle(), desktop.windows().front()->bounding_rectangle());
    EXPECT_EQ(copy.list_processes("Weixin.exe").size(), 2u);
    EXPECT_TRUE(copy.inputs().empty());
    // Read again from the loaded desktop, the dump is the same text.
    EXPECT_EQ(dump_text(read_clients(copy), 15), dump_text(read, 15));
}

TEST_F(SurfaceTest, TheDepthBoundCutsTheTreeAndSaysSo) {
    add_client("甲");
    platform::SnapshotLimits limits;
    limits.max_depth = 1;
    const std::vector<ClientSnapshot> shallow = read_clients(desktop, limits);
    ASSERT_EQ(shallow.size(), 1u);
    const platform::ElementSnapshot& window = shallow[0].windows.front();
    ASSERT_FALSE(window.children.empty());
    for (const auto& child : window.children) EXPECT_TRUE(child.children.empty());
    EXPECT_TRUE(std::any_of(window.children.begin(), window.children.end(), [](const auto& c) { return c.children_cut; }));
    const SurfaceReport report = check_clients(shallow);
    EXPECT_TRUE(report.clients[0].tree_cut);
    EXPECT_EQ(statuses(report, shallow[0].pid).at("contacts-button"), Status::Missing);  // below the bound
}

TEST(ElementDump, DamagedDocumentsAreRefusedWithAReason) {
    const std::string element = R"({"type":"Window","name":"微信","class":"mmui::MainWindow","rect":[0,0,10,10]})";
    const struct {
        std::string text;
        std::string reason;
    } cases[] = {
        {"", "不是 JSON"},
        {"[1,2", "不是 JSON"},
        {R"({"format":"other","version":1,"clients":[]})", "不是元素树导出文件"},
        {R"({"format":"korvane element tree","version":2,"clients":[]})", "版本 2"},
        {R"({"format":"korvane element tree","version":1,"clients":{}})", "\"clients\" 不是列表"},
        {R"({"format":"korvane element tree","version":1,"clients":[{"pid":"7","windows":[]}]})", "整数 \"pid\""},
        {R"({"format":"korvane element tree","version":1,"clients":[{"pid":7,"windows":[3]}]})", "不是对象"},
        {R"({"format":"korvane element tree","version":1,"clients":[{"pid":7,"windows":[{"rect":[0,0,1]}]}]})",
         "四个整数"},
        {R"({"format":"korvane element tree","version":1,"clients":[{"pid":7,"windows":[{"name":5}]}]})", "不是文字"},
        {R"({"format":"korvane element tree","version":1,"clients":[{"pid":7,"windows":[{"children":{}}]}]})",
         "\"children\" 不是列表"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            parse_dump(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const DumpError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
    // Nesting beyond any real window is refused, not followed down the stack.
    std::string deep = element;
    for (int i = 0; i < 300; ++i) deep = R"({"children":[)" + deep + "]}";
    EXPECT_THROW(parse_dump(R"({"format":"korvane element tree","version":1,"clients":[{"pid":7,"windows":[)" + deep +
                            "]}]}"),
                 DumpError);
    // An unknown control type reads as Other, as the port gives it.
    const auto clients = parse_dump(R"({"format":"korvane element tree","version":1,"clients":[{"pid":7,"windows":[)"
                                    R"({"type":"SplitButton","name":"x"}]}]})");
    EXPECT_EQ(clients.at(0).windows.at(0).type, platform::ControlType::Other);
}

class SurfaceCommandTest : public SurfaceTest {
protected:
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("korvane-surface-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                 "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }

    int run(const std::vector<std::string>& args) {
        out.str("");
        err.str("");
        return check::run_check(args, out, err, [this]() -> platform::Desktop& { return desktop; });
    }
    std::ostringstream out, err;
};

TEST_F(SurfaceCommandTest, PrintsDumpsAndChecksADump) {
    sim::SimClient& c = add_client("甲");
    const std::string dump = (dir / "tree.json").string();
    EXPECT_EQ(run({"surface", "--dump", dump}), 0) << err.str();
    EXPECT_NE(out.str().find("桌面上的微信客户端：1 个"), std::string::npos);
    EXPECT_NE(out.str().find("导出：1 个客户端的元素树已写入 " + dump), std::string::npos);

    EXPECT_EQ(run({"surface", "--json"}), 0);
    const auto j = nlohmann::json::parse(out.str());
    EXPECT_TRUE(j["passes"].get<bool>());
    EXPECT_EQ(j["clients"][0]["pid"], c.pid());
    EXPECT_EQ(j["clients"][0]["identifiers"][0]["status"], "present");

    // The operator's dump, checked elsewhere, says what the desktop said.
    desktop.kill_processes("Weixin.exe");
    EXPECT_EQ(run({"surface", "--from", dump}), 0) << err.str();
    EXPECT_NE(out.str().find("PID " + std::to_string(c.pid()) + "：窗口“微信”位于 "), std::string::npos);
    EXPECT_EQ(out.str().find("mmui::"), std::string::npos) << "the report is in the operator's words";
    // With --details each line keeps how its control was looked up.
    EXPECT_EQ(run({"surface", "--from", dump, "--details"}), 0) << err.str();
    EXPECT_NE(out.str().find("（技术信息：类名 mmui::MainWindow）"), std::string::npos);
    EXPECT_NE(out.str().find("主窗口（账号、"), std::string::npos);
    EXPECT_NE(out.str().find("查找 Window [Name=\"微信\", ClassName=\"mmui::MainWindow\"]"), std::string::npos);
    EXPECT_EQ(run({"surface"}), 1);  // the live desktop has no client now

    formats::write_file_atomically(dump, "{}");
    EXPECT_EQ(run({"surface", "--from", dump}), 1);
    EXPECT_NE(err.str().find("无法读取导出文件"), std::string::npos);
}

TEST_F(SurfaceCommandTest, UsageErrorsExitTwo) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"surface", "--depth", "0"}, {"surface", "--depth", "x"}, {"surface", "--dump"}, {"surface", "FILE"}, {"surface", "--fix-keys"}}) {
        EXPECT_EQ(run(args), 2) << args.back();
        EXPECT_TRUE(out.str().empty());
    }
    EXPECT_EQ(check::run_check({"surface"}, out, err), 2);  // no desktop given
}

}  // namespace
}  // namespace korvane::surface
