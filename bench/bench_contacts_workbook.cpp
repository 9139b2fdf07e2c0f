// Reading and writing a Contacts workbook of 20,000 contacts × 8 columns.
// bench/contacts_workbook_vs_openpyxl.sh runs this and openpyxl on the same file and prints the ratios.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "utils/contacts/contacts_workbook.h"
#include "utils/formats/xlsx.h"

namespace {

namespace fs = std::filesystem;
using korvane::formats::Workbook;

constexpr int kContacts = 20000;

Workbook contacts_workbook() {
    std::mt19937 rng(42);
    const char* const surnames[] = {"张", "王", "李", "赵", "陈", "刘", "杨", "黄"};
    const char* const tags[] = {"客户", "同事", "客户,同事", "", "VIP", "供应商"};
    std::vector<std::vector<std::string>> rows{korvane::contacts::kContactHeaders};
    for (int i = 0; i < kContacts; ++i) {
        const std::string n = std::to_string(i);
        rows.push_back({std::string(surnames[rng() % 8]) + "先生" + n, "nick_" + n, "wxid_" + std::to_string(rng()),
                        i % 3 ? "" : "备注" + n, tags[rng() % 6], i % 5 ? "" : "客户交流群", "仅聊天", "通过搜索微信号添加"});
    }
    return korvane::formats::single_sheet_workbook("联系人", rows);
}

std::string workbook_path() {
    if (const char* keep = std::getenv("KORVANE_BENCH_WORKBOOK")) return keep;
    return (fs::temp_directory_path() / "korvane_bench_contacts.xlsx").string();
}

void BM_ReadContactsWorkbook(benchmark::State& state) {
    const std::string path = workbook_path();
    korvane::formats::write_xlsx(path, contacts_workbook());
    for (auto _ : state) benchmark::DoNotOptimize(korvane::formats::read_xlsx(path));
}
BENCHMARK(BM_ReadContactsWorkbook)->Unit(benchmark::kMillisecond);

void BM_WriteContactsWorkbook(benchmark::State& state) {
    const Workbook wb = contacts_workbook();
    const std::string path = (fs::temp_directory_path() / "korvane_bench_contacts_out.xlsx").string();
    for (auto _ : state) korvane::formats::write_xlsx(path, wb);
    fs::remove(path);
}
BENCHMARK(BM_WriteContactsWorkbook)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
