// The fleet's store on a real server: migrations, which PC may claim which task, fencing of a
// PC that lost its claim, and many PCs claiming at once.

#include "utils/fleet/fleet_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <thread>

#include "pg_cluster.h"

namespace korvane::fleet {
namespace {

using namespace std::chrono_literals;

class FleetStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        KORVANE_REQUIRE_POSTGRES();
        db = testing::PgCluster::shared().fresh_database();
        pg = std::make_unique<Pg>(db);
        ASSERT_TRUE(pg->ok()) << pg->error();
        store("pc-a").migrate();
    }
    FleetStore store(const std::string& pc) { return FleetStore(*pg, pc, 60s); }
    // Makes a PC's last heartbeat an hour old, as if it had stopped.
    void silence(const std::string& pc) {
        pg->query("UPDATE fleet_pcs SET heartbeat_at = now() - interval '1 hour' WHERE name = $1", {pc});
    }
    journal::Row intent(const std::string& target, std::int64_t task) {
        journal::Row r;
        r.at = "2024-05-01 10:00:00";
        r.kind = journal::kind::kMassMessage;
        r.target = target;
        r.outcome = journal::Outcome::Intent;
        r.task_id = task;
        r.task_key = "key-" + std::to_string(task);
        return r;
    }

    std::string db;
    std::unique_ptr<Pg> pg;
};

TEST_F(FleetStoreTest, MigratesOnceAndRefusesANewerSchema) {
    EXPECT_EQ(store("pc-a").schema_version(), fleet_schema_version());
    // Two PCs starting together: the second finds the schema in place.
    std::vector<std::thread> starts;
    std::vector<std::string> errors(3);
    for (int i = 0; i < 3; ++i)
        starts.emplace_back([&, i] {
            try {
                Pg own(db);
                FleetStore(own, "pc-" + std::to_string(i), 60s).migrate();
            } catch (const PgError& e) {
                errors[static_cast<std::size_t>(i)] = e.what();
            }
        });
    for (auto& t : starts) t.join();
    for (const auto& e : errors) EXPECT_EQ(e, "");
    EXPECT_EQ(pg->query("SELECT count(*) FROM fleet_schema")[0][0], "1");

    pg->exec("UPDATE fleet_schema SET version = version + 1");
    try {
        store("pc-a").migrate();
        FAIL() << "a newer schema was taken";
    } catch (const PgError& e) {
        EXPECT_NE(std::string(e.what()).find("比本程序认识的版本"), std::string::npos) << e.what();
    }
}

TEST_F(FleetStoreTest, AClaimGoesOnlyToAPcWithTheAccountAndNobodyElseHoldingIt) {
    FleetStore a = store("pc-a");
    FleetStore b = store("pc-b");
    a.heartbeat({"wxid_a"});
    b.heartbeat({"wxid_b"});
    const std::int64_t for_a = a.add_task("wxid_a", "{}", 3);
    const std::int64_t for_nobody = a.add_task("wxid_gone", "{}", 1);
    const std::int64_t later = a.add_task("wxid_b", "{}", 1, 3600s);

    // b has no task it may send: wxid_a is a's, wxid_gone no PC's, its own is not due.
    EXPECT_FALSE(b.claim_next({"wxid_b"}));
    const auto claim = a.claim_next({"wxid_a"});
    ASSERT_TRUE(claim);
    EXPECT_EQ(claim->task_id, for_a);
    // Held by a live PC: nobody else takes it, not even one that has the account too.
    b.heartbeat({"wxid_a", "wxid_b"});
    EXPECT_FALSE(b.claim_next({"wxid_a", "wxid_b"}));

    const auto tasks = a.tasks();
    const auto row = std::find_if(tasks.begin(), tasks.end(), [&](const FleetTask& t) { return t.id == for_a; });
    ASSERT_NE(row, tasks.end());
    EXPECT_EQ(row->holder, "pc-a");
    EXPECT_TRUE(row->holder_alive);
    EXPECT_EQ(row->status, "进行中");
    for (const FleetTask& t : tasks) {
        if (t.id == for_nobody || t.id == later) {
            EXPECT_EQ(t.status, "待执行") << t.id;
        }
    }

    // Released as done: nobody claims it again.
    EXPECT_TRUE(a.report(*claim, "进行中", 3, 3));
    EXPECT_TRUE(a.release(*claim, "已完成"));
    EXPECT_FALSE(b.claim_next({"wxid_a"}));
    EXPECT_EQ(a.live_accounts(), (std::vector<std::string>{"wxid_a", "wxid_b"}));
}

TEST_F(FleetStoreTest, APcThatStoppedBeatingLosesItsClaimAndCannotWriteUnderIt) {
    FleetStore a = store("pc-a");
    FleetStore b = store("pc-b");
    a.heartbeat({"wxid_x"});
    const std::int64_t task = a.add_task("wxid_x", "{}", 2);
    const auto first = a.claim_next({"wxid_x"});
    ASSERT_TRUE(first);
    ASSERT_TRUE(a.record(*first, intent("陈一", task)));

    silence("pc-a");
    b.heartbeat({"wxid_x"});
    const auto second = b.claim_next({"wxid_x"});
    ASSERT_TRUE(second);
    EXPECT_EQ(second->task_id, task);
    EXPECT_GT(second->number, first->number);
    // The intent a wrote stays for b to check in the chat.
    const auto rows = b.task_rows("key-" + std::to_string(task));
    ASSERT_EQ(rows.count("陈一"), 1u);
    EXPECT_EQ(rows.at("陈一").outcome, journal::Outcome::Intent);

    // a comes back: its old claim writes nothing, reports nothing, releases nothing.
    a.heartbeat({"wxid_x"});
    EXPECT_FALSE(a.record(*first, intent("林二", task)));
    EXPECT_FALSE(a.report(*first, "进行中", 1, 2));
    EXPECT_FALSE(a.release(*first, "已完成"));
    // What really happened is still recorded whatever holds the task.
    a.settle(rows.at("陈一").id, journal::Outcome::Done, "", "2024-05-01 10:00:05");
    EXPECT_EQ(b.task_rows("key-" + std::to_string(task)).at("陈一").outcome, journal::Outcome::Done);
    EXPECT_TRUE(b.record(*second, intent("林二", task)));
    // The same PC restarted (same name) takes its own claim back at once.
    const auto again = b.claim_next({"wxid_x"});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->task_id, task);
}

TEST_F(FleetStoreTest, DeletingSparesATaskALivePcIsWorking) {
    FleetStore a = store("pc-a");
    a.heartbeat({"wxid_a"});
    const std::int64_t working = a.add_task("wxid_a", "{}", 1);
    const std::int64_t waiting = a.add_task("wxid_a", "{}", 1);
    const auto claim = a.claim_next({"wxid_a"});
    ASSERT_TRUE(claim);
    EXPECT_EQ(a.delete_tasks({working, waiting}), std::vector<std::int64_t>{waiting});
    a.release(*claim, "已完成");
    EXPECT_EQ(a.delete_finished(), 1);
    EXPECT_TRUE(a.tasks().empty());
}

TEST_F(FleetStoreTest, ManyPcsClaimingAtOnceTakeEachTaskOnce) {
    FleetStore adder = store("adder");
    constexpr int kTasks = 120;
    constexpr int kPcs = 6;
    for (int i = 0; i < kTasks; ++i) adder.add_task("wxid_shared", "{}", 1);
    std::vector<std::vector<std::int64_t>> taken(kPcs);
    std::vector<std::thread> pcs;
    for (int p = 0; p < kPcs; ++p)
        pcs.emplace_back([&, p] {
            Pg own(db);
            FleetStore s(own, "pc-" + std::to_string(p), 60s);
            s.heartbeat({"wxid_shared"});
            while (const auto c = s.claim_next({"wxid_shared"})) {
                taken[static_cast<std::size_t>(p)].push_back(c->task_id);
                s.release(*c, "已完成");
            }
        });
    for (auto& t : pcs) t.join();
    std::map<std::int64_t, int> times;
    for (const auto& list : taken)
        for (const std::int64_t id : list) ++times[id];
    EXPECT_EQ(times.size(), static_cast<std::size_t>(kTasks));
    for (const auto& [id, n] : times) EXPECT_EQ(n, 1) << "task " << id;
}

TEST_F(FleetStoreTest, ALostServerIsReportedAsLost) {
    Pg wrong("host=/nonexistent-folder port=5432 dbname=x");
    EXPECT_FALSE(wrong.ok());
    try {
        wrong.query("SELECT 1");
        FAIL();
    } catch (const PgError& e) {
        EXPECT_TRUE(e.lost());
    }
    try {
        pg->query("SELECT * FROM no_such_table");
        FAIL();
    } catch (const PgError& e) {
        EXPECT_FALSE(e.lost());
        EXPECT_EQ(e.state(), "42P01");
    }
}

}  // namespace
}  // namespace korvane::fleet
