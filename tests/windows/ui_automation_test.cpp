// The element tree through the UI Automation client. Wine has no client, so these tests skip
// themselves there; they run on a real Windows machine.
#include "platform/windows/uia_node.h"
#include "test_window.h"
#include "wine_fixture.h"

namespace korvane::wintest {
namespace {

using platform::Conditions;
using platform::ControlType;
using platform::ElementUnavailable;
using platform::UiElement;

TEST(UiAutomation, TreeIsReadOnlyOnAThreadThatEnteredTheDesktop) {
    AdapterDesktop d;
    try {
        d.desktop->root();
        FAIL() << "root without a thread scope";
    } catch (const ElementUnavailable& e) {
        EXPECT_NE(std::string(e.what()).find("has not entered"), std::string::npos) << e.what();
    }
}

class UiAutomationTree : public ::testing::Test {
protected:
    AdapterDesktop d;
    std::unique_ptr<platform::ThreadScope> scope = d.desktop->enter_thread();

    void SetUp() override {
        try {
            d.desktop->root();
        } catch (const ElementUnavailable& e) {
            const std::string what = e.what();
            if (what.find("0x80040154") != std::string::npos)
                GTEST_SKIP() << "no UI Automation client on this system (CoCreateInstance(CUIAutomation) "
                                "failed with REGDB_E_CLASSNOTREG, as under Wine): "
                             << what;
            FAIL() << what;
        }
    }
};

TEST_F(UiAutomationTree, FindsTheTestWindowAndItsControls) {
    const DrivenWindow& w = other_process_window();
    const UiElement root = UiElement::desktop_root(*d.desktop);
    const UiElement window = root.find_first(ControlType::Window, Conditions{utf8(w.title), {}, {}}, 1);
    ASSERT_TRUE(window.wait_exists(3, 0.2));
    EXPECT_EQ(window.NativeWindowHandle(), reinterpret_cast<platform::NativeHandle>(w.hwnd));
    EXPECT_EQ(window.ClassName(), "KorvaneTestWindow");

    const UiElement edit = window.find_first(ControlType::Edit, Conditions{{}, {}, std::to_string(testwin::kEditId)});
    edit.set_text_value("值 \U0001F600");
    EXPECT_TRUE(wait_until([&] { return utf8(window_text(w.edit)) == "值 \U0001F600"; }));

    const UiElement button = window.find_first(ControlType::Button, Conditions{{}, "Button", {}}, 1);
    const platform::Rect r = button.BoundingRectangle();
    const RECT native = window_rect(w.button);
    EXPECT_EQ(r, (platform::Rect{native.left, native.top, native.right, native.bottom}));
}

TEST_F(UiAutomationTree, ClosedWindowBecomesUnavailable) {
    const UiElement root = UiElement::desktop_root(*d.desktop);
    HWND temp = testwin::create_test_window(L"Korvane 临时窗口", 700, 500);
    const UiElement window = root.find_first(ControlType::Window, Conditions{"Korvane 临时窗口", {}, {}}, 1);
    ASSERT_TRUE(window.wait_exists(3, 0.2));
    DestroyWindow(temp);
    EXPECT_FALSE(window.wait_exists(0, 0));
    EXPECT_THROW(window.BoundingRectangle(), ElementUnavailable);
}

}  // namespace
}  // namespace korvane::wintest
