// Requests to the UI Automation client per lookup of an element from the desktop root, on a
// desktop shaped like an operator's: 20 top-level windows of 2,000 elements, the chat
// client's window the 15th, the element 8 levels down. Each request of the seam's fake
// stands for one cross-process call of the real client. The level-by-level walk (one
// request per element entered) against the provider's search (one per top-level window).
#include <benchmark/benchmark.h>

#include "fake_uia_seam.h"
#include "platform/windows/uia_node.h"

using namespace korvane::platform;
using namespace korvane::platform::windows;
using testing::FakeElement;
using testing::FakeUiaSeam;

namespace {

constexpr int kWindows = 20;
constexpr int kElementsPerWindow = 2000;
constexpr int kClientWindow = 15;  // 1-based

FakeElement make(std::u16string name, int type) {
    FakeElement e;
    e.name = std::move(name);
    e.control_type_id = type;
    return e;
}

// Each window: a tree of 3 children per element, filled level by level; in the client's
// window the last element, 8 levels below the root, is the one looked up.
std::shared_ptr<FakeUiaSeam> operator_desktop() {
    auto seam = std::make_shared<FakeUiaSeam>();
    for (int w = 1; w <= kWindows; ++w) {
        const int window = seam->add(0, make(u"window", uia_type::kWindow));
        std::vector<int> level{window};
        int made = 1;
        while (made < kElementsPerWindow) {
            std::vector<int> next;
            for (int parent : level)
                for (int i = 0; i < 3 && made < kElementsPerWindow; ++i, ++made) {
                    const bool target = w == kClientWindow && made == kElementsPerWindow - 1;
                    next.push_back(seam->add(parent, make(target ? u"输入" : u"item", uia_type::kEdit)));
                }
            level = std::move(next);
        }
    }
    return seam;
}

const ElementQuery kQuery{ControlType::Edit, Conditions{"输入", {}, {}}, std::nullopt};

template <typename Search>
void lookup(benchmark::State& state, Search search) {
    auto seam = operator_desktop();
    const NodePtr root = uia_root_node(seam);
    int requests = 0;
    for (auto _ : state) {
        const int before = seam->requests();
        const NodePtr found = search(*root);
        if (!found || found->name() != "输入") state.SkipWithError("the element was not found");
        requests = seam->requests() - before;
        benchmark::DoNotOptimize(found);
    }
    state.counters["requests_per_lookup"] = requests;
}

void BM_LookupByWalkingEachLevel(benchmark::State& state) {
    lookup(state, [](const ElementNode& root) { return search_by_walking(root, kQuery, {}); });
}
BENCHMARK(BM_LookupByWalkingEachLevel)->Unit(benchmark::kMillisecond);

void BM_LookupByProviderSearch(benchmark::State& state) {
    lookup(state, [](const ElementNode& root) { return root.find_first(kQuery, {}); });
}
BENCHMARK(BM_LookupByProviderSearch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
