#include "utils/massmsg/task_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "python_oracle.h"
#include "utils/formats/file_io.h"

namespace korvane::massmsg {
namespace {

struct Loaded {
    TaskQueue queue;
    std::vector<std::string> log;
    std::vector<std::string> console;
};

Loaded load(const std::string& path) {
    Loaded out;
    ConsoleCapture console;
    out.queue = load_mass_message_tasks(path, [&](const std::string& l) { out.log.push_back(l); });
    out.console = console.lines();
    return out;
}

TEST(TaskFile, LoadNormalisesRecordsAndAssignsIds) {
    testing::TempDir dir;
    const std::string path = dir.file("mass_message_tasks.json");
    testing::write_bytes(path, R"([
        {"contacts": [], "progress": "3", "total_to_send": 2.9},
        {"ID": 7, "status": "进行中", "messages": "oops", "zeta": 1},
        {"ID": "x", "status": 5, "progress": -1.5},
        {"ID": 2, "status": "已完成"}
    ])");
    const Loaded r = load(path);
    ASSERT_EQ(r.queue.tasks.size(), 4u);
    EXPECT_EQ(r.queue.tasks[0].dump(),
              R"({"contacts":[],"progress":3,"total_to_send":2,"status":"待执行","messages":[],"ID":8})");
    EXPECT_EQ(r.queue.tasks[1].dump(),
              R"({"ID":7,"status":"已取消","messages":[],"zeta":1,"progress":0,"total_to_send":0})");
    EXPECT_EQ(r.queue.tasks[2]["ID"], 9);
    EXPECT_EQ(r.queue.tasks[2]["status"], "待执行");
    EXPECT_EQ(r.queue.tasks[2]["progress"], -1);
    EXPECT_EQ(r.queue.tasks[3]["status"], "已完成");
    EXPECT_EQ(r.queue.next_task_id, 10);
    EXPECT_TRUE(r.log.empty());
    EXPECT_EQ(r.console, std::vector<std::string>{"已从 " + path + " 加载 4 个群发任务。"});
}

TEST(TaskFile, FailuresGiveAnEmptyQueueAndKeepTheFile) {
    testing::TempDir dir;
    const std::string path = dir.file("mass_message_tasks.json");
    const Loaded missing = load(path);
    EXPECT_TRUE(missing.queue.tasks.empty());
    EXPECT_EQ(missing.queue.next_task_id, 1);
    EXPECT_EQ(missing.log, std::vector<std::string>{"未找到群发任务数据文件，将创建新的任务列表。"});

    const std::pair<const char*, const char*> broken[] = {
        {"[{\"ID\": 1,]", "加载群发任务列表失败，JSON文件格式错误: "},
        {"{\"ID\": 1}", "加载群发任务列表失败: "},
        {"[1, 2]", "加载群发任务列表失败: "},
        {"[{\"progress\": \"three\"}]", "加载群发任务列表失败: "},
        {"[{\"progress\": null}]", "加载群发任务列表失败: "},
    };
    int copies = 0;
    for (const auto& [text, prefix] : broken) {
        testing::write_bytes(path, text);
        const Loaded r = load(path);
        EXPECT_TRUE(r.queue.tasks.empty()) << text;
        EXPECT_EQ(r.queue.next_task_id, 1);
        ASSERT_EQ(r.log.size(), 1u) << text;
        EXPECT_EQ(r.log[0].rfind(prefix, 0), 0u) << r.log[0];
        ++copies;
        const std::string copy = path + (copies == 1 ? ".unreadable" : ".unreadable-" + std::to_string(copies));
        EXPECT_EQ(formats::read_file(copy), text) << "the operator's file is kept aside";
    }
}

TEST(TaskFile, CreatedTaskIsWrittenInTheExactLayout) {
    testing::TempDir dir;
    const std::string path = dir.file("mass_message_tasks.json");
    const std::vector<ContactRecord> contacts{{"张三", "z", "wx1", "", "", "", "", ""},
                                              {"李\"四", "", "wx2", "", "", "", "", ""}};
    save_mass_message_tasks(path, {make_task(1, contacts, {{"文本", "你好\n再见"}}, "9:30", 10, 60)});
    EXPECT_EQ(formats::read_file(path),
              "[\n    {\n        \"ID\": 1,\n        \"contacts\": [\n            [\n                \"张三\",\n"
              "                \"z\",\n                \"wx1\",\n                \"\",\n                \"\",\n"
              "                \"\",\n                \"\",\n                \"\"\n            ],\n            [\n"
              "                \"李\\\"四\",\n                \"\",\n                \"wx2\",\n                \"\",\n"
              "                \"\",\n                \"\",\n                \"\",\n                \"\"\n"
              "            ]\n        ],\n        \"messages\": [\n            [\n                \"文本\",\n"
              "                \"你好\\n再见\"\n            ]\n        ],\n        \"start_time\": \"9:30\",\n"
              "        \"send_count\": 10,\n        \"rest_time\": 60,\n        \"status\": \"待执行\",\n"
              "        \"progress\": 0,\n        \"total_to_send\": 2,\n        \"failed_count\": 0\n    }\n]");
    save_mass_message_tasks(path, {});
    EXPECT_EQ(formats::read_file(path), "[]");
    EXPECT_THROW(save_mass_message_tasks(dir.file("no/such/folder.json"), {}), formats::FileError);
}

// Task files as Python's json module writes them (indent 4, raw non-ASCII) must come out of a
// load and a save byte for byte the same, whatever they hold.
// The queue in memory keeps recipients apart; what it writes is the file of the whole tasks,
// whatever shape a task read from a file has.
TEST(TaskFile, ASplitQueueWritesTheSameFileAsTheWholeTasks) {
    const std::vector<ContactRecord> contacts{{"张三", "", "wxid_a", "", "", "", "", ""}, {"李四", "", "", "", "", "", "", ""}};
    std::vector<Task> tasks = Task::parse(R"([
        {"status": "已完成", "contacts": [["王五"]], "ID": 3, "messages": []},
        {"ID": 4, "messages": [["文本", "无收件人"]]},
        {"ID": 5, "contacts": "不是列表"},
        {"ID": 6, "contacts": []}
    ])").get<std::vector<Task>>();
    tasks.push_back(make_task(7, contacts, {{"文本", "你好"}}, "9:30", 10, 60, "wxid_me"));
    const std::string whole = render_task_file(tasks);
    SplitQueue split = split_tasks(tasks);
    for (const Task& head : split.heads) {
        if (head.contains("contacts")) {
            EXPECT_TRUE(head["contacts"].is_null());
        }
    }
    EXPECT_EQ(split.recipients[1], nullptr);
    EXPECT_EQ(render_split_queue(split), whole);

    // A new task's recipients as records, the way 加入队列 keeps them.
    Task head = make_task(7, {}, {{"文本", "你好"}}, "9:30", 10, 60, "wxid_me");
    head["contacts"] = nullptr;
    head["total_to_send"] = 2;
    auto records = std::make_shared<TaskRecipients>();
    records->records = contacts;
    split.heads.back() = head;
    split.recipients.back() = records;
    EXPECT_EQ(render_split_queue(split), whole);
}

TEST(TaskFileDifferential, LoadAndSaveReproducesPythonJsonText) {
    KORVANE_REQUIRE_PYTHON("json");
    testing::TempDir dir;
    std::mt19937 rng(5);
    const std::vector<Task> leaves = {"文本", "", "a\"b\\c", "tab\there", "\u0001ctl", "emoji 😀", "\u2028",
                                      0,      -3, 1.5,       1e16,         0.0001,      true,       nullptr,
                                      Task::array(), Task::object()};
    std::function<Task(int)> value = [&](int depth) -> Task {
        if (depth > 2 || rng() % 3 == 0) return leaves[rng() % leaves.size()];
        if (rng() % 2) {
            Task a = Task::array();
            for (unsigned i = rng() % 4; i > 0; --i) a.push_back(value(depth + 1));
            return a;
        }
        Task o = Task::object();
        for (unsigned i = rng() % 4; i > 0; --i) o["k" + std::to_string(rng() % 9)] = value(depth + 1);
        return o;
    };
    Task files = Task::array();
    for (int f = 0; f < 150; ++f) {
        Task tasks = Task::array();
        for (unsigned t = rng() % 4; t > 0; --t) {
            Task task = Task::object();
            task["ID"] = static_cast<int>(rng() % 50);
            task["status"] = std::vector<std::string>{"待执行", "已完成", "失败"}[rng() % 3];
            task["progress"] = static_cast<int>(rng() % 5);
            task["total_to_send"] = static_cast<int>(rng() % 5);
            task["messages"] = Task::array({Task::array({"文本", "hi"})});
            for (unsigned extra = rng() % 3; extra > 0; --extra) task["x" + std::to_string(rng() % 5)] = value(0);
            tasks.push_back(task);
        }
        files.push_back(tasks);
    }
    testing::write_bytes(dir.file("in.json"), files.dump());
    testing::run_python_script("json_write.py", {dir.file("in.json"), dir.path().string()});
    for (std::size_t f = 0; f < files.size(); ++f) {
        const std::string path = dir.file(std::to_string(f) + ".json");
        const std::string theirs = formats::read_file(path);
        const Loaded r = load(path);
        ASSERT_TRUE(r.log.empty()) << r.log[0];
        save_mass_message_tasks(path, r.queue.tasks);
        EXPECT_EQ(formats::read_file(path), theirs) << files[f].dump();
    }
}

}  // namespace
}  // namespace korvane::massmsg
