#include "platform/windows/uia_node.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "fake_uia_seam.h"
#include "platform/clock.h"

namespace korvane::platform::windows {
namespace {

using testing::FakeElement;
using testing::FakeUiaSeam;

// Only the element tree and the clock are used by these tests; input and windows are not.
class SeamDesktop final : public Desktop {
public:
    explicit SeamDesktop(std::shared_ptr<FakeUiaSeam> seam) : seam_(std::move(seam)) {}
    NodePtr root() override { return uia_root_node(seam_); }
    Clock& clock() override { return clock_; }
    std::unique_ptr<ThreadScope> enter_thread() override { return std::make_unique<ThreadScope>(); }
    void move_pointer(Point) override { unused(); }
    Point pointer_position() override { unused(); }
    void click(MouseButton) override { unused(); }
    void wheel(int) override { unused(); }
    void press_key(Key, unsigned) override { unused(); }
    void type_text(const std::string&) override { unused(); }
    Size screen_size() override { unused(); }
    bool move_window(NativeHandle, long, long, long, long) override { unused(); }
    bool set_topmost(NativeHandle, bool) override { unused(); }
    bool set_foreground(NativeHandle) override { unused(); }
    NativeHandle foreground_window() override { unused(); }
    bool post_input_language_request(NativeHandle, unsigned) override { unused(); }
    bool set_clipboard_text(const std::string&) override { unused(); }
    std::optional<std::string> clipboard_text() override { unused(); }
    std::vector<ProcessInfo> list_processes(const std::string&) override { unused(); }
    int kill_processes(const std::string&) override { unused(); }
    bool start_program(const std::string&, const std::vector<std::string>&) override { unused(); }
    bool open_path(const std::string&) override { unused(); }
    bool capture_screen(const Rect&, const std::string&) override { unused(); }

private:
    [[noreturn]] static void unused() { throw std::logic_error("not part of the element tree"); }
    std::shared_ptr<FakeUiaSeam> seam_;
    VirtualClock clock_;
};

FakeElement element(std::u16string name, int type = uia_type::kPane, std::u16string cls = u"") {
    FakeElement e;
    e.name = std::move(name);
    e.control_type_id = type;
    e.class_name = std::move(cls);
    return e;
}

class UiaNodeTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeUiaSeam> seam = std::make_shared<FakeUiaSeam>();
    SeamDesktop desktop{seam};
    UiElement root() { return UiElement::desktop_root(desktop); }
};

TEST_F(UiaNodeTest, PropertiesComeWithTheFetchAndAreConvertedToUtf8) {
    FakeElement w = element(u"微信 \U0001F600", uia_type::kWindow, u"mmui::MainWindow");
    w.automation_id = u"main";
    w.process_id = 4242;
    w.native_window = 0x10ABC;
    w.rect = {0, 0, 692, 758};
    seam->add(0, w);

    const auto kids = root().child_elements();
    ASSERT_EQ(kids.size(), 1u);
    const UiElement& win = kids[0];
    EXPECT_EQ(win.Name(), "微信 😀");
    EXPECT_EQ(win.ClassName(), "mmui::MainWindow");
    EXPECT_EQ(win.AutomationId(), "main");
    EXPECT_EQ(win.GetControlType(), ControlType::Window);
    EXPECT_EQ(win.ProcessId(), 4242);
    EXPECT_EQ(win.NativeWindowHandle(), 0x10ABCu);
    // One request for the level; the reads above cost no further call.
    EXPECT_EQ(seam->children_calls, 1);
    EXPECT_EQ(seam->refresh_calls, 0);
}

TEST_F(UiaNodeTest, RectangleIsReadAfreshBecauseWindowsMove) {
    FakeElement w = element(u"朋友圈", uia_type::kWindow);
    w.rect = {0, 0, 100, 100};
    const int id = seam->add(0, w);
    const UiElement win = root().child_elements().at(0);
    seam->element(id).rect = {721, 0, 1271, 750};
    EXPECT_EQ(win.BoundingRectangle(), (Rect{721, 0, 1271, 750}));
}

TEST(UiaControlTypes, MapsUiaIdsOntoThePortsTypes) {
    const std::pair<int, ControlType> cases[] = {
        {50032, ControlType::Window},   {50000, ControlType::Button},   {50004, ControlType::Edit},
        {50008, ControlType::List},     {50007, ControlType::ListItem}, {50026, ControlType::Group},
        {50002, ControlType::CheckBox}, {50013, ControlType::RadioButton}, {50020, ControlType::Text},
        {50021, ControlType::ToolBar},  {50033, ControlType::Pane},     {50006, ControlType::Image},
        {50009, ControlType::Menu},     {50011, ControlType::MenuItem}, {50030, ControlType::Document},
        {50003, ControlType::ComboBox}, {50014, ControlType::ScrollBar}, {50005, ControlType::Hyperlink},
        {50018, ControlType::Tab},      {50019, ControlType::TabItem},  {50025, ControlType::Custom},
        // not named by the port
        {50010, ControlType::Other},    {50029, ControlType::Other},    {0, ControlType::Other},
        {-1, ControlType::Other},
    };
    for (const auto& [id, type] : cases)
        EXPECT_EQ(control_type_from_uia(id), type) << id;
}

// Tree: root -> A -> A1 -> A11 "x";  root -> B -> B1 "x".
class UiaSearchTest : public UiaNodeTest {
protected:
    void SetUp() override {
        a = seam->add(0, element(u"A", uia_type::kWindow));
        a1 = seam->add(a, element(u"A1"));
        a11 = seam->add(a1, element(u"x", uia_type::kButton));
        b = seam->add(0, element(u"B", uia_type::kWindow));
        b1 = seam->add(b, element(u"x", uia_type::kEdit));
    }
    int a = 0, a1 = 0, a11 = 0, b = 0, b1 = 0;
};

TEST_F(UiaSearchTest, PreOrderWalkAsksEachExpandedLevelOnce) {
    const UiElement found = root().find_first(std::nullopt, Conditions{"x", {}, {}});
    EXPECT_EQ(found.GetControlType(), ControlType::Button);
    EXPECT_EQ(seam->expanded, (std::vector<int>{0, a, a1}));
}

TEST_F(UiaSearchTest, DepthLimitKeepsTheWalkOffDeeperLevels) {
    const UiElement found = root().find_first(std::nullopt, Conditions{"x", {}, {}}, 2);
    EXPECT_EQ(found.GetControlType(), ControlType::Edit);
    EXPECT_EQ(seam->expanded, (std::vector<int>{0, a, b}));
}

TEST_F(UiaSearchTest, SubtreeThatCannotBeReadIsSkipped) {
    seam->element(a).children_failure = hr::kTimeout;
    const UiElement found = root().find_first(ControlType::Edit, Conditions{"x", {}, {}});
    EXPECT_TRUE(found.wait_exists(0, 0));
    EXPECT_EQ(found.node()->control_type(), ControlType::Edit);
}

TEST_F(UiaSearchTest, SameElementFetchedTwiceIsTheSameElement) {
    const UiElement first = root().find_first(std::nullopt, Conditions{"B", {}, {}}, 1);
    const UiElement again = root().child_elements().at(1);
    const UiElement other = root().child_elements().at(0);
    EXPECT_TRUE(first.same_element(again));
    EXPECT_FALSE(first.same_element(other));
}

TEST_F(UiaNodeTest, ElementThatLeftTheDesktopIsUnavailable) {
    const int id = seam->add(0, element(u"对话框", uia_type::kWindow));
    const UiElement dialog = root().child_elements().at(0);
    EXPECT_TRUE(dialog.wait_exists(0, 0));
    seam->element(id).alive = false;

    EXPECT_FALSE(dialog.node()->is_alive());
    EXPECT_FALSE(dialog.wait_exists(0, 0));
    try {
        dialog.BoundingRectangle();
        FAIL() << "a rectangle of a closed window";
    } catch (const ElementUnavailable& e) {
        EXPECT_NE(std::string(e.what()).find("no longer available (0x80040201)"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("对话框"), std::string::npos) << e.what();
    }
    EXPECT_THROW(dialog.focus(), ElementUnavailable);
    EXPECT_THROW(dialog.child_elements(), ElementUnavailable);
}

TEST_F(UiaNodeTest, ValueGoesThroughTheValuePatternInUtf16) {
    FakeElement edit = element(u"输入", uia_type::kEdit);
    edit.has_value_pattern = true;
    const int edit_id = seam->add(0, edit);
    seam->add(0, element(u"发送(S)", uia_type::kButton));
    const auto kids = root().child_elements();

    kids.at(0).set_text_value("您好 \U0001F44B");
    EXPECT_EQ(seam->element(edit_id).value, u"您好 \U0001F44B");
    seam->element(edit_id).value = u"微信图片_\U0001F44B.jpg";
    EXPECT_EQ(kids.at(0).Value(), "微信图片_\U0001F44B.jpg");
    for (const bool reading : {false, true}) {
        try {
            if (reading)
                kids.at(1).Value();
            else
                kids.at(1).set_text_value("x");
            FAIL() << "a button has a value";
        } catch (const ElementUnavailable& e) {
            EXPECT_NE(std::string(e.what()).find("does not support"), std::string::npos) << e.what();
        }
    }
}

TEST_F(UiaNodeTest, FocusReachesTheElement) {
    const int id = seam->add(0, element(u"搜索", uia_type::kEdit));
    root().child_elements().at(0).focus();
    EXPECT_EQ(seam->focused, id);
}

TEST_F(UiaNodeTest, ClientThatRefusesTheRootIsReported) {
    seam->root_failure = hr::kClassNotRegistered;
    try {
        root();
        FAIL() << "a root without a client";
    } catch (const ElementUnavailable& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("no UI Automation client"), std::string::npos) << what;
        EXPECT_NE(what.find("0x80040154"), std::string::npos) << what;
    }
}

TEST(UiaErrors, HresultsAreDescribedAndGoneElementsRecognised) {
    struct Case {
        HResult code;
        const char* text;
        bool gone;
    };
    const Case cases[] = {
        {hr::kElementNotAvailable, "no longer available (0x80040201)", true},
        {hr::kDisconnected, "no longer available (0x80010108)", true},
        {hr::kServerUnavailable, "no longer available (0x800706BA)", true},
        {hr::kObjectNotConnected, "no longer available", true},
        {hr::kElementNotEnabled, "not enabled", false},
        {hr::kNotSupported, "does not support", false},
        {hr::kNoInterface, "does not support", false},
        {hr::kTimeout, "did not answer in time", false},
        {hr::kComNotInitialized, "COM is not initialised", false},
        {hr::kFail, "call failed (0x80004005)", false},
    };
    for (const Case& c : cases) {
        EXPECT_NE(describe_hresult(c.code).find(c.text), std::string::npos) << describe_hresult(c.code);
        EXPECT_EQ(element_gone(c.code), c.gone) << c.text;
    }
    EXPECT_NO_THROW(check_uia(hr::kOk, "x"));
    EXPECT_NO_THROW(check_uia(1, "S_FALSE is no failure"));
    EXPECT_THROW(check_uia(hr::kFail, "x"), ElementUnavailable);
}

}  // namespace
}  // namespace korvane::platform::windows
