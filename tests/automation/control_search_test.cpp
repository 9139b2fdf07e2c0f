#include <gtest/gtest.h>

#include "memory_desktop_fixture.h"
#include "utils/automation/control_search.h"

using namespace korvane::testing;
using korvane::automation::find_control;
using korvane::automation::find_control_by_class;
using korvane::automation::find_control_by_class_stoppable;
using korvane::automation::search_control;
using korvane::platform::Conditions;

class ControlSearch : public MemoryDesktopTest {
protected:
    // A chain of `depth` groups below a window; the last one is named "leaf".
    MemoryNodePtr chain(int depth) {
        auto w = window("W", {0, 0, 10, 10}, "mmui::MainWindow");
        MemoryNodePtr n = w;
        for (int i = 1; i <= depth; ++i)
            n = child(n, ControlType::Group, i == depth ? "leaf" : "g", {}, "mmui::XView");
        return w;
    }
};

TEST_F(ControlSearch, RootItselfCanMatch) {
    auto w = window("微信", {0, 0, 10, 10}, "mmui::MainWindow");
    auto found = find_control(element(w), std::nullopt, std::string("微信"));
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->same_element(element(w)));
}

TEST_F(ControlSearch, DepthLimitCountsLevelsBelowTheRoot) {
    auto w = chain(16);
    EXPECT_FALSE(find_control(element(w), std::nullopt, std::string("leaf")));
    EXPECT_TRUE(find_control(element(w), std::nullopt, std::string("leaf"), std::nullopt, 3.0, 16));
    EXPECT_TRUE(find_control(element(w), std::string("mmui::XView"), std::string("leaf"), std::nullopt, 3.0, 16));
}

// One search of the whole subtree below the root: as deep as the element lies, the first in
// pre-order with every given property and the type, the root itself never, nothing for an
// element that is not there or a root that has gone.
TEST_F(ControlSearch, SearchControlFindsTheFirstMatchBelowTheRootAtAnyDepth) {
    auto w = chain(20);
    MemoryNodePtr leaf = w;
    while (!leaf->memory_children().empty()) leaf = leaf->memory_children()[0];
    auto first = child(w, ControlType::Button, "发送", {}, "mmui::XButton", "send");
    auto second = child(w, ControlType::Edit, "发送", {}, "mmui::XButton", "send");
    const struct {
        const char* what;
        Conditions conditions;
        std::optional<ControlType> type;
        MemoryNodePtr expected;  // null: nothing found
    } cases[] = {
        {"20 levels down", Conditions::by_name("leaf"), std::nullopt, leaf},
        {"every property", Conditions{"发送", "mmui::XButton", "send"}, std::nullopt, first},
        {"and the type", Conditions::by_automation_id("send"), ControlType::Edit, second},
        {"one property differs", Conditions{"发送", "mmui::XButton", "other"}, std::nullopt, nullptr},
        {"the root itself", Conditions::by_class("mmui::MainWindow"), std::nullopt, nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const auto found = search_control(element(w), k.conditions, k.type);
        ASSERT_EQ(found.has_value(), k.expected != nullptr);
        if (k.expected) {
            EXPECT_TRUE(found->same_element(element(k.expected)));
        }
    }
    const UiElement gone = element(w);
    w->remove();
    EXPECT_FALSE(search_control(gone, Conditions::by_name("leaf")));
}

TEST_F(ControlSearch, EveryGivenConditionMustMatchExactly) {
    auto w = window("W", {0, 0, 10, 10});
    child(w, ControlType::Button, "发送", {}, "mmui::XButton", "send");
    auto b = child(w, ControlType::Button, "发送(S)", {}, "mmui::XButton", "send");
    auto found = find_control(element(w), std::string("mmui::XButton"), std::string("发送(S)"), std::string("send"));
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->same_element(element(b)));
    EXPECT_FALSE(find_control(element(w), std::string("mmui::XButton"), std::string("发送(S)"), std::string("x")));
}

TEST_F(ControlSearch, TimeBudgetEndsTheWalkBeforeALateMatch) {
    auto w = window("W", {0, 0, 10, 10});
    for (int i = 0; i < 500; ++i) child(w, ControlType::Text, "filler");
    child(w, ControlType::Button, "target");
    desktop.on_read([&](const auto&) { clock.advance(0.01); });  // every read costs 10 ms
    EXPECT_FALSE(find_control(element(w), std::nullopt, std::string("target")));
    EXPECT_LT(clock.steady_seconds(), 3.2);  // stopped soon after the budget, not at the end
    desktop.on_read(nullptr);
    EXPECT_TRUE(find_control(element(w), std::nullopt, std::string("target")));
}

TEST_F(ControlSearch, UnreadableNodeIsReportedAndTheWalkGoesOnWithItsSibling) {
    auto w = window("W", {0, 0, 10, 10});
    auto bad = child(w, ControlType::Group, "bad");
    child(bad, ControlType::Button, "target");
    auto good = child(w, ControlType::Group, "good");
    auto target = child(good, ControlType::Button, "target");
    bad->set_unreadable(true);
    auto found = find_control(element(w), std::nullopt, std::string("target"));
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->same_element(element(target)));
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_EQ(console.lines()[0].rfind("⚠️ GetChildren 异常: ", 0), 0u);
}

TEST_F(ControlSearch, UnresolvableRootCountsAsAnUnreadableNode) {
    window("W", {0, 0, 10, 10});
    korvane::platform::Conditions c;
    c.name = "absent";
    auto pending = root().find_first(ControlType::Window, c);
    EXPECT_FALSE(find_control(pending, std::nullopt, std::string("x")));
    EXPECT_EQ(console.lines().size(), 1u);
}

TEST_F(ControlSearch, ByClassMatchesNameFragmentAndEmptyFragmentTakesFirstInPreOrder) {
    auto w = window("W", {0, 0, 10, 10});
    auto g = child(w, ControlType::Group, "outer", {}, "mmui::XView");
    auto first = child(g, ControlType::Text, "第一", {}, "mmui::XText");
    auto second = child(w, ControlType::Text, "群聊: 产品群", {}, "mmui::XText");
    auto any = find_control_by_class(element(w), "mmui::XText", "");
    ASSERT_TRUE(any);
    EXPECT_TRUE(any->same_element(element(first)));
    auto by_fragment = find_control_by_class(element(w), "mmui::XText", "产品");
    ASSERT_TRUE(by_fragment);
    EXPECT_TRUE(by_fragment->same_element(element(second)));
    EXPECT_FALSE(find_control_by_class(element(w), "mmui::XView", "第一"));
}

TEST_F(ControlSearch, StoppableVariantAnswersAStopOnceForEveryOpenLevel) {
    std::atomic<bool> stop{true};
    std::vector<std::string> log;
    auto sink = [&](const std::string& l) { log.push_back(l); };
    EXPECT_FALSE(find_control_by_class_stoppable(nullptr, "x", "", stop, sink));
    EXPECT_EQ(log, (std::vector<std::string>{"⚠️ GetChildren 异常: no element to search from"}));
    log.clear();

    // Stop raised while reading C: the level of B has no further child, so only the
    // levels of A and of the window answer, each before its next child.
    auto w2 = window("W2", {0, 0, 10, 10});
    auto a = child(w2, ControlType::Group, "A", {}, "mmui::XView");
    auto b = child(a, ControlType::Group, "B", {}, "mmui::XView");
    auto c = child(b, ControlType::Group, "C", {}, "mmui::XView");
    child(a, ControlType::Group, "B2", {}, "mmui::XView");
    child(w2, ControlType::Group, "A2", {}, "mmui::XView");
    child(w2, ControlType::Group, "leaf", {}, "mmui::XView");
    stop = false;
    desktop.on_read([&](const auto& node) {
        if (&node == c.get()) stop = true;
    });
    auto root_el = element(w2);
    EXPECT_FALSE(find_control_by_class_stoppable(&root_el, "mmui::XView", "leaf", stop, sink, 3.0, 5));
    EXPECT_EQ(log, (std::vector<std::string>(2, "🔚 微信监控已停止!")));

    desktop.on_read(nullptr);
    stop = false;
    log.clear();
    EXPECT_TRUE(find_control_by_class_stoppable(&root_el, "mmui::XView", "leaf", stop, sink, 3.0, 5));
    EXPECT_TRUE(log.empty());
}
