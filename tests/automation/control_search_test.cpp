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

// The depth rule of every lookup: 1 is the children alone, any other depth the whole subtree
// (a provider's search cannot stop at a level in between); the root itself is tested first.
TEST_F(ControlSearch, DepthOneIsTheChildrenAndAnyOtherDepthTheWholeSubtree) {
    auto w = chain(16);
    const struct {
        int depth;
        const char* name;
        bool found;
    } cases[] = {
        {15, "leaf", true}, {2, "leaf", true}, {1, "leaf", false}, {1, "g", true}, {0, "g", false}, {0, "W", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.depth) + " " + c.name);
        EXPECT_EQ(find_control(element(w), std::nullopt, std::string(c.name), std::nullopt, 3.0, c.depth).has_value(),
                  c.found);
        EXPECT_EQ(find_control_by_class(element(w), c.name == std::string("W") ? "mmui::MainWindow" : "mmui::XView",
                                        c.name, 3.0, c.depth)
                      .has_value(),
                  c.found);
    }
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

// A part of the tree that cannot be read is the desktop's to pass over: the search goes on
// with its sibling and nothing is reported.
TEST_F(ControlSearch, AnUnreadableSubtreeIsPassedOverAndTheSearchGoesOn) {
    auto w = window("W", {0, 0, 10, 10});
    auto bad = child(w, ControlType::Group, "bad");
    child(bad, ControlType::Button, "target", {}, "mmui::XButton");
    auto good = child(w, ControlType::Group, "good");
    auto target = child(good, ControlType::Button, "target 2", {}, "mmui::XButton");
    bad->set_unreadable(true);
    const auto found = find_control(element(w), std::nullopt, std::string("target 2"));
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->same_element(element(target)));
    const auto by_fragment = find_control_by_class(element(w), "mmui::XButton", "target");
    ASSERT_TRUE(by_fragment);
    EXPECT_TRUE(by_fragment->same_element(element(target)));
    EXPECT_TRUE(console.lines().empty());
}

// A client that does not answer is not an absent control, for every form.
TEST_F(ControlSearch, ABusyClientIsNotAnAbsentControl) {
    auto w = window("W", {0, 0, 10, 10});
    child(w, ControlType::Button, "发送", {}, "mmui::XButton");
    desktop.set_process_busy(w->process_id(), true);
    std::atomic<bool> stop{false};
    const UiElement root_el = element(w);
    const std::function<void()> lookups[] = {
        [&] { find_control(root_el, std::string("mmui::XButton")); },
        [&] { find_control_by_class(root_el, "mmui::XButton", "发"); },
        [&] { find_control_by_class_stoppable(&root_el, "mmui::XButton", "", stop, nullptr); },
    };
    for (const auto& lookup : lookups) {
        try {
            lookup();
            ADD_FAILURE() << "no ClientBusy";
        } catch (const korvane::platform::ClientBusy& e) {
            EXPECT_EQ(std::string(e.what()).rfind("微信无响应（查找 ", 0), 0u) << e.what();
        }
    }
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

// A stop raised before or during the search ends it with one stop line and nothing found.
TEST_F(ControlSearch, StoppableVariantAnswersAStopAtOnceWithItsLine) {
    std::atomic<bool> stop{true};
    std::vector<std::string> log;
    auto sink = [&](const std::string& l) { log.push_back(l); };
    EXPECT_FALSE(find_control_by_class_stoppable(nullptr, "x", "", stop, sink));
    EXPECT_EQ(log, (std::vector<std::string>{"⚠️ GetChildren 异常: no element to search from"}));
    log.clear();

    auto w2 = window("W2", {0, 0, 10, 10});
    auto a = child(w2, ControlType::Group, "A", {}, "mmui::XView");
    auto b = child(a, ControlType::Group, "B", {}, "mmui::XView");
    auto c = child(b, ControlType::Group, "C", {}, "mmui::XView");
    for (int i = 0; i < 50; ++i) child(w2, ControlType::Group, "A2", {}, "mmui::XView");
    child(w2, ControlType::Group, "leaf", {}, "mmui::XView");
    auto root_el = element(w2);
    int reads = 0;
    desktop.on_read([&](const auto&) { ++reads; });
    EXPECT_FALSE(find_control_by_class_stoppable(&root_el, "mmui::XView", "leaf", stop, sink, 3.0, 5));
    EXPECT_EQ(log, (std::vector<std::string>{"🔚 微信监控已停止!"}));
    EXPECT_EQ(reads, 0) << "a stop raised before the search leaves the client unread";

    // Raised while C is read: the search stops there, before the 50 siblings after it.
    stop = false;
    log.clear();
    reads = 0;
    desktop.on_read([&](const auto& node) {
        ++reads;
        if (&node == c.get()) stop = true;
    });
    EXPECT_FALSE(find_control_by_class_stoppable(&root_el, "mmui::XView", "leaf", stop, sink, 3.0, 5));
    EXPECT_EQ(log, (std::vector<std::string>{"🔚 微信监控已停止!"}));
    EXPECT_LT(reads, 30);

    desktop.on_read(nullptr);
    stop = false;
    log.clear();
    EXPECT_TRUE(find_control_by_class_stoppable(&root_el, "mmui::XView", "leaf", stop, sink, 3.0, 5));
    EXPECT_TRUE(log.empty());
}
