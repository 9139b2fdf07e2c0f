// The contact list export of 5,000 simulated contacts on the virtual clock (waits cost nothing):
// what is left is the walk over the element tree, the profile reads and the batch writes of
// the two workbooks. The counter cpu_s_per_1000 is CPU seconds per 1,000 contacts exported.

#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>

#include "platform/clock.h"
#include "platform/memory/memory_desktop.h"
#include "sim/client.h"
#include "sim/scenario.h"
#include "utils/contacts/contact_export.h"

namespace {

namespace fs = std::filesystem;
using namespace korvane;

constexpr int kContacts = 5000;

void BM_ExportContactList(benchmark::State& state) {
    const fs::path previous = fs::current_path();
    const fs::path dir = fs::temp_directory_path() / "korvane_bench_contact_export";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::current_path(dir);
        platform::VirtualClock clock;
        platform::memory::MemoryDesktop desktop(clock);
        sim::SimClient client(desktop, sim::scenario::account("客服", "wxid_bench"));
        for (int i = 0; i < kContacts; ++i) {
            sim::SimContact c = sim::scenario::contact("联系人" + std::to_string(100000 + i), "wxid_" + std::to_string(i));
            c.remark = "备注";
            c.tags = {"客户"};
            c.source = "通过搜索微信号添加";
            client.add_contact(c);
        }
        LiveSettings settings;
        settings.set_int("collect_contacts_period", 30);
        std::atomic<bool> stop{false};
        flow::FlowContext ctx(desktop, settings, stop, {}, {}, [](const std::string&) {});
        state.ResumeTiming();

        contacts::export_contact_list(ctx, platform::UiElement(desktop, client.main_window()));

        state.PauseTiming();
        fs::current_path(previous);
        state.ResumeTiming();
    }
    fs::remove_all(dir);
    state.counters["cpu_s_per_1000"] = benchmark::Counter(
        kContacts / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ExportContactList)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
