#include <gtest/gtest.h>

#include "memory_desktop_fixture.h"

using namespace korvane::testing;
using korvane::platform::Conditions;
using korvane::platform::ElementNotFound;
using korvane::platform::Key;
using korvane::platform::parse_key_text;

namespace {
Conditions named(const std::string& name) {
    Conditions c;
    c.name = name;
    return c;
}
}  // namespace

class UiElementTest : public MemoryDesktopTest {};

TEST_F(UiElementTest, FindFirstIsPreOrderAndNeverMatchesTheStartElement) {
    auto w = window("Target", {0, 0, 100, 100});
    auto a = child(w, ControlType::Group, "a");
    auto a1 = child(a, ControlType::Button, "Target");
    child(w, ControlType::Button, "Target");
    auto found = element(w).find_first(ControlType::Button, named("Target"));
    EXPECT_TRUE(found.is_pending());
    EXPECT_TRUE(found.same_element(element(a1)));
    EXPECT_FALSE(found.is_pending());
    // The window itself is named "Target" but is never its own candidate.
    EXPECT_TRUE(element(w).find_first(std::nullopt, named("Target")).same_element(element(a1)));
}

TEST_F(UiElementTest, DepthLimitOneMeansChildrenOnly) {
    auto w = window("W", {0, 0, 100, 100});
    auto g = child(w, ControlType::Group, "g");
    child(g, ControlType::Edit, "deep");
    EXPECT_FALSE(element(w).find_first(ControlType::Edit, named("deep"), 1).wait_exists(0, 0));
    EXPECT_TRUE(element(w).find_first(ControlType::Edit, named("deep"), 2).wait_exists(0, 0));
}

TEST_F(UiElementTest, PendingHandleFailsAfterGlobalTimeoutNamingWhatWasSought) {
    window("W", {0, 0, 100, 100});
    auto missing = root().find_first(ControlType::Button, named("发送(S)"));
    try {
        missing.Name();
        FAIL() << "expected ElementNotFound";
    } catch (const ElementNotFound& e) {
        EXPECT_NE(std::string(e.what()).find("Button"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("发送(S)"), std::string::npos);
    }
    EXPECT_GE(clock.steady_seconds(), UiElement::kSearchTimeout);
    EXPECT_THROW(UiElement().click_centre(), ElementNotFound);
}

TEST_F(UiElementTest, PendingHandleFindsAnElementThatAppearsWhileItWaits) {
    auto w = window("W", {0, 0, 100, 100});
    auto late = root().find_first(ControlType::Button, named("late"));
    bool added = false;
    desktop.on_read([&](const auto&) {
        if (!added && clock.steady_seconds() >= 1.0) {
            added = true;
            child(w, ControlType::Button, "late", {10, 10, 20, 20});
        }
    });
    EXPECT_EQ(late.Name(), "late");
    EXPECT_LT(clock.steady_seconds(), UiElement::kSearchTimeout);
}

TEST_F(UiElementTest, WaitExistsPollsUntilMaximumAndZeroMeansOneAttempt) {
    window("W", {0, 0, 100, 100});
    auto missing = root().find_first(std::nullopt, named("x"));
    EXPECT_FALSE(missing.wait_exists(0, 0));
    EXPECT_DOUBLE_EQ(clock.steady_seconds(), 0);
    EXPECT_FALSE(missing.wait_exists(2, 0.5));
    EXPECT_DOUBLE_EQ(clock.steady_seconds(), 2);
}

TEST_F(UiElementTest, WaitExistsOnAResolvedHandleTellsWhetherTheElementStillLives) {
    auto w = window("W", {0, 0, 100, 100});
    auto e = element(w);
    EXPECT_TRUE(e.wait_exists(0, 0));
    w->remove();
    EXPECT_FALSE(e.wait_exists(1, 0.5));
}

TEST_F(UiElementTest, CopiesShareTheBindingOfAPendingHandle) {
    auto w = window("W", {0, 0, 100, 100});
    auto b = child(w, ControlType::Button, "b");
    auto pending = root().find_first(ControlType::Button, named("b"));
    auto copy = pending;
    EXPECT_EQ(pending.Name(), "b");
    EXPECT_FALSE(copy.is_pending());
}

TEST_F(UiElementTest, ClickCentreMovesThePointerAndClicksTheElement) {
    auto w = window("W", {0, 0, 200, 200});
    auto b = child(w, ControlType::Button, "b", {10, 20, 31, 41});
    int clicks = 0;
    b->on_click([&](auto&, auto) { ++clicks; });
    element(b).click_centre();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(desktop.pointer_position(), (korvane::platform::Point{20, 30}));
}

TEST_F(UiElementTest, PressKeysFocusesThenTypesTextAndBracedKeys) {
    auto w = window("W", {0, 0, 200, 200});
    auto edit = child(w, ControlType::Edit, "e", {0, 0, 50, 20});
    std::vector<Key> keys;
    edit->on_key([&](auto&, Key k, unsigned) { keys.push_back(k); });
    element(edit).press_keys("ab{ENTER}c{Tab}{unknown}");
    EXPECT_EQ(desktop.focused(), edit);
    EXPECT_EQ(edit->value(), "abc{unknown}");
    EXPECT_EQ(keys, (std::vector<Key>{Key::Enter, Key::Tab}));
}

TEST(KeyText, ParsesRunsAndKnownBracedNames) {
    const auto s = parse_key_text("x{PGDN}{}{a}{Enter");
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].text, "x");
    EXPECT_EQ(s[1].key, Key::PageDown);
    EXPECT_EQ(s[2].text, "{}{a}{Enter");  // single letters in braces are typed, not chords
}

TEST_F(UiElementTest, SetTextValueGoesThroughTheValueHook) {
    auto w = window("W", {0, 0, 200, 200});
    auto edit = child(w, ControlType::Edit, "e");
    std::string seen;
    edit->on_value([&](auto&, const std::string& v) { seen = v; });
    element(edit).set_text_value("您好");
    EXPECT_EQ(seen, "您好");
    EXPECT_EQ(edit->value(), "您好");
}
