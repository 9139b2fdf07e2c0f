// The journal at 1,000,000 rows: the 运行记录 tab's first page and each kind of filter change
// (a page of 100, newest first), a page deep in the walk, and the cost one action's row adds
// to a flow (plain, and durable as a mass-message intent). Goals: each page under 50 ms; one
// row under 1 ms.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "utils/journal/journal.h"

namespace {

namespace fs = std::filesystem;
using korvane::journal::Cursor;
using korvane::journal::Filter;
using korvane::journal::Journal;
using korvane::journal::Outcome;
using korvane::journal::Row;

constexpr int kRows = 1000000;

// Made once and kept in the temp folder between runs: a year of actions by five accounts.
const std::string& journal_path() {
    static const std::string path = [] {
        const std::string p = (fs::temp_directory_path() / "korvane_bench_journal.sqlite").string();
        {
            Journal existing(p, Journal::Mode::ReadOnly);
            if (existing.is_open() && existing.count() >= kRows &&
                existing.schema_version() == korvane::journal::current_schema_version())
                return p;
        }
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(p + suffix);
        { Journal create(p); }
        sqlite3* db = nullptr;
        sqlite3_open(p.c_str(), &db);
        korvane::journal::add_journal_functions(db);
        sqlite3_exec(db, "PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO actions(at, account, kind, target, preview, outcome, reason, run, task_id,"
                           " task_key) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                           -1, &ins, nullptr);
        std::mt19937 rng(7);
        const auto& kinds = korvane::journal::all_kinds();
        const char* surnames[] = {"张", "王", "李", "赵", "陈", "刘", "杨", "黄"};
        for (int i = 0; i < kRows; ++i) {
            // 1,000,000 rows over 365 days: one every ~31 s.
            const long long t = 1704067200LL + static_cast<long long>(i) * 31;
            char at[32];
            const std::time_t tt = static_cast<std::time_t>(t);
            std::tm tm{};
            gmtime_r(&tt, &tm);
            std::strftime(at, sizeof at, "%Y-%m-%d %H:%M:%S", &tm);
            const std::string& kind = kinds[rng() % kinds.size()];
            const std::string target = std::string(surnames[rng() % 8]) + "客户" + std::to_string(rng() % 50000);
            const std::string preview = "您好，本周新品到店，欢迎光临" + std::to_string(i % 997);
            const bool failed = rng() % 50 == 0;
            const std::string account = "wxid_shop" + std::to_string(rng() % 5);
            const std::string outcome = failed ? "failed" : "done";
            const std::string reason = failed ? "未找到联系人" : "";
            const std::string run = "监控 " + std::string(at, 10);
            const auto text = [&](int col, const std::string& v) {
                sqlite3_bind_text(ins, col, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
            };
            text(1, at);
            text(2, account);
            text(3, kind);
            text(4, target);
            text(5, preview);
            text(6, outcome);
            text(7, reason);
            text(8, run);
            if (kind == "mass_message") {
                sqlite3_bind_int64(ins, 9, i % 40);
                text(10, "task-" + std::to_string(i % 40));
            } else {
                sqlite3_bind_null(ins, 9);
                sqlite3_bind_null(ins, 10);
            }
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        sqlite3_exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return p;
    }();
    return path;
}

Journal& shared_journal() {
    static Journal j(journal_path());
    return j;
}

void page_of(benchmark::State& state, const Filter& filter) {
    Journal& j = shared_journal();
    std::size_t rows = 0;
    for (auto _ : state) {
        const auto page = j.page(filter, std::nullopt, 100);
        rows = page.size();
        benchmark::DoNotOptimize(page.data());
    }
    state.counters["rows"] = static_cast<double>(rows);
}

Filter with(std::function<void(Filter&)> set) {
    Filter f;
    set(f);
    return f;
}

void BM_FirstPage(benchmark::State& s) { page_of(s, {}); }
void BM_FilterAccount(benchmark::State& s) { page_of(s, with([](Filter& f) { f.account = "wxid_shop3"; })); }
void BM_FilterKind(benchmark::State& s) { page_of(s, with([](Filter& f) { f.kind = "friend_accepted"; })); }
void BM_FilterFailed(benchmark::State& s) { page_of(s, with([](Filter& f) { f.outcome = Outcome::Failed; })); }
void BM_FilterOneDay(benchmark::State& s) {
    page_of(s, with([](Filter& f) { f.from_day = f.to_day = "2024-06-01"; }));
}
void BM_FilterKindAccountFailedWeek(benchmark::State& s) {
    page_of(s, with([](Filter& f) {
                f.kind = "mass_message";
                f.account = "wxid_shop1";
                f.outcome = Outcome::Failed;
                f.from_day = "2024-03-01";
                f.to_day = "2024-03-07";
            }));
}
void BM_FilterTask(benchmark::State& s) { page_of(s, with([](Filter& f) { f.task_id = 17; })); }
void BM_FilterCommonText(benchmark::State& s) { page_of(s, with([](Filter& f) { f.text = "新品到店"; })); }
void BM_FilterRareText(benchmark::State& s) { page_of(s, with([](Filter& f) { f.text = "张客户4242"; })); }
void BM_FilterAbsentText(benchmark::State& s) { page_of(s, with([](Filter& f) { f.text = "没有这个人"; })); }
void BM_FilterTwoCharacterText(benchmark::State& s) { page_of(s, with([](Filter& f) { f.text = "黄客"; })); }
void BM_FilterAbsentTwoCharacterText(benchmark::State& s) { page_of(s, with([](Filter& f) { f.text = "无人"; })); }

void BM_PageDeepInTheWalk(benchmark::State& state) {
    Journal& j = shared_journal();
    const auto first = j.page({}, std::nullopt, 100);
    // Halfway down the year.
    const Cursor middle{"2024-07-01 00:00:00", 0};
    for (auto _ : state) benchmark::DoNotOptimize(j.page({}, middle, 100).data());
    (void)first;
}

Row action_row(int i) {
    Row r;
    r.at = "2023-12-31 09:00:00";  // older than every generated row: the pages stay as they were
    r.account = "wxid_shop0";
    r.kind = "reply";
    r.target = "张客户" + std::to_string(i);
    r.preview = "您好，请问有什么可以帮您？";
    r.run = "bench";
    return r;
}

void BM_RecordAction(benchmark::State& state) {
    Journal& j = shared_journal();
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(j.record(action_row(i++)));
}

void BM_RecordMassMessageIntentAndOutcome(benchmark::State& state) {
    Journal& j = shared_journal();
    int i = 0;
    for (auto _ : state) {
        Row r = action_row(i++);
        r.kind = "mass_message";
        r.outcome = Outcome::Intent;
        r.task_id = 999;
        r.task_key = "bench-task";
        const auto id = j.record(r, true);
        j.settle(id, Outcome::Done, "", r.at, true);
    }
}

#define PAGE_BENCH(name) BENCHMARK(name)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true)
PAGE_BENCH(BM_FirstPage);
PAGE_BENCH(BM_FilterAccount);
PAGE_BENCH(BM_FilterKind);
PAGE_BENCH(BM_FilterFailed);
PAGE_BENCH(BM_FilterOneDay);
PAGE_BENCH(BM_FilterKindAccountFailedWeek);
PAGE_BENCH(BM_FilterTask);
PAGE_BENCH(BM_FilterCommonText);
PAGE_BENCH(BM_FilterRareText);
PAGE_BENCH(BM_FilterAbsentText);
PAGE_BENCH(BM_FilterTwoCharacterText);
PAGE_BENCH(BM_FilterAbsentTwoCharacterText);
PAGE_BENCH(BM_PageDeepInTheWalk);
BENCHMARK(BM_RecordAction)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_RecordMassMessageIntentAndOutcome)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
