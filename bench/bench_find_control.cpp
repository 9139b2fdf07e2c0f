// find_control over an in-memory tree of 100,000 nodes: the cost of one full walk that
// finds nothing (the worst case of a search within its depth and time limits).
#include <benchmark/benchmark.h>

#include "platform/clock.h"
#include "platform/memory/memory_desktop.h"
#include "utils/automation/control_search.h"

using namespace korvane;
using platform::ControlType;
using platform::memory::MemoryNodePtr;
using platform::memory::NodeProps;

namespace {
// A tree of `count` nodes below one window, 10 children per node, at most 6 levels deep.
MemoryNodePtr build(platform::memory::MemoryDesktop& desktop, int count) {
    auto w = desktop.open_window(NodeProps{"微信", "mmui::MainWindow", "", ControlType::Window, {0, 0, 692, 758}}, 1);
    std::vector<MemoryNodePtr> level{w};
    int made = 1;
    while (made < count) {
        std::vector<MemoryNodePtr> next;
        for (auto& parent : level) {
            for (int i = 0; i < 10 && made < count; ++i, ++made)
                next.push_back(parent->add_child(
                    NodeProps{"item " + std::to_string(made), "mmui::XView", "", ControlType::Group, {0, 0, 10, 10}}));
            if (made >= count) break;
        }
        level = std::move(next);
    }
    return w;
}

void BM_FindControlFullWalk(benchmark::State& state) {
    platform::RealClock clock;
    platform::memory::MemoryDesktop desktop(clock);
    const int nodes = static_cast<int>(state.range(0));
    auto w = build(desktop, nodes);
    platform::UiElement root(desktop, w);
    for (auto _ : state) {
        auto found = automation::find_control(root, std::string("mmui::Absent"), std::nullopt, std::nullopt, 1e9, 15);
        benchmark::DoNotOptimize(found);
    }
    state.counters["nodes_per_second"] =
        benchmark::Counter(static_cast<double>(nodes) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FindControlFullWalk)->Arg(100000)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
