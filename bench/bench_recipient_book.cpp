// The contacts book of mass messaging at 100,000 contacts: loading the workbook into the
// book, a keyword filter, a drop-down filter and cutting one page. Each is repeated and
// reported as a median. Goal: filter and page each under 20 ms.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <random>

#include "utils/contacts/contacts_workbook.h"
#include "utils/formats/xlsx.h"
#include "utils/massmsg/recipient_book.h"

namespace {

namespace fs = std::filesystem;
using korvane::massmsg::RecipientBook;

constexpr int kContacts = 100000;

const std::string& workbook_path() {
    static const std::string path = [] {
        std::mt19937 rng(7);
        const char* const surnames[] = {"张", "王", "李", "赵", "陈", "刘", "杨", "黄"};
        const char* const tags[] = {"客户", "同事", "客户,同事", "", "VIP", "供应商"};
        const char* const sources[] = {"通过搜索微信号添加", "通过群聊添加", "通过名片分享添加", ""};
        std::vector<std::vector<std::string>> rows{korvane::contacts::kContactHeaders};
        for (int i = 0; i < kContacts; ++i) {
            const std::string n = std::to_string(i);
            rows.push_back({std::string(surnames[rng() % 8]) + "先生" + n, "Nick_" + n, "wxid_" + std::to_string(rng()),
                            i % 3 ? "" : "备注" + n, tags[rng() % 6], i % 5 ? "" : "客户交流群", "仅聊天",
                            sources[rng() % 4]});
        }
        const std::string p = (fs::temp_directory_path() / "korvane_bench_recipients.xlsx").string();
        korvane::formats::write_xlsx(p, korvane::formats::single_sheet_workbook("联系人", rows));
        return p;
    }();
    return path;
}

RecipientBook loaded_book() {
    RecipientBook book;
    book.load(korvane::contacts::load_contacts_book(workbook_path()).book);
    return book;
}

void BM_LoadContactsBook(benchmark::State& state) {
    const std::string& path = workbook_path();
    for (auto _ : state) {
        RecipientBook book;
        book.load(korvane::contacts::load_contacts_book(path).book);
        benchmark::DoNotOptimize(book.total_pages());
    }
}
BENCHMARK(BM_LoadContactsBook)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// What 加载通讯录 leaves on the window's thread once its job has read the workbook: the book
// taken over and its filter lists.
void BM_TakeReadBook(benchmark::State& state) {
    const korvane::contacts::ContactsBook read = korvane::contacts::load_contacts_book(workbook_path()).book;
    std::optional<RecipientBook> book;
    for (auto _ : state) {
        state.PauseTiming();
        korvane::contacts::ContactsBook copy = read;
        book.emplace();
        state.ResumeTiming();
        book->load(std::move(copy));
        benchmark::DoNotOptimize(book->filter_options());
        state.PauseTiming();
        book.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TakeReadBook)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_KeywordFilter(benchmark::State& state) {
    RecipientBook book = loaded_book();
    for (auto _ : state) {
        book.filter("nick_12", {});  // matches the nickname case-insensitively
        benchmark::DoNotOptimize(book.filtered_count());
    }
}
BENCHMARK(BM_KeywordFilter)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_DropdownFilter(benchmark::State& state) {
    RecipientBook book = loaded_book();
    for (auto _ : state) {
        book.filter("", {{"label", "客户,同事"}, {"source", "通过群聊添加"}});
        benchmark::DoNotOptimize(book.filtered_count());
    }
}
BENCHMARK(BM_DropdownFilter)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_OnePage(benchmark::State& state) {
    RecipientBook book = loaded_book();
    book.set_page_size(100);
    book.repaginate();
    book.go_to(book.total_pages() / 2);
    for (auto _ : state) benchmark::DoNotOptimize(book.page());
}
BENCHMARK(BM_OnePage)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
