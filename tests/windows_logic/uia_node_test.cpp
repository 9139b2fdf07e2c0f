#include "platform/windows/uia_node.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "fake_uia_seam.h"
#include "platform/clock.h"

namespace korvane::platform::windows {
namespace {

using testing::FakeElement;
using testing::FakeUiaSeam;

// The element tree on the fake seam; pointer, keys and clipboard are recorded as a line each.
class SeamDesktop final : public Desktop {
public:
    explicit SeamDesktop(std::shared_ptr<FakeUiaSeam> seam) : seam_(std::move(seam)) {}
    NodePtr root() override { return uia_root_node(seam_); }
    VirtualClock& clock() override { return clock_; }
    std::unique_ptr<ThreadScope> enter_thread() override { return std::make_unique<ThreadScope>(); }
    bool move_pointer(Point p) override {
        input.push_back("move " + std::to_string(p.x) + "," + std::to_string(p.y));
        return true;
    }
    Point pointer_position() override { unused(); }
    void click(MouseButton) override { input.push_back("click"); }
    void wheel(int delta) override { input.push_back("wheel " + std::to_string(delta)); }
    void press_key(Key key, unsigned modifiers) override {
        input.push_back(std::string(modifiers & Ctrl ? "Ctrl+" : "") + (modifiers & Shift ? "Shift+" : "") +
                        key_name(key));
    }
    void type_text(const std::string&) override { unused(); }
    Size screen_size() override { unused(); }
    // One window of the fake elements' process, in front and under every point.
    bool on_monitor(Point) override { return true; }
    TopWindow window_at(Point) override { return {kWindow, kProcess}; }
    TopWindow top_window_of(NativeHandle w) override { return w ? TopWindow{w, kProcess} : TopWindow{}; }
    NativeHandle front_window_of(long pid) override { return pid == kProcess ? kWindow : 0; }
    bool move_window(NativeHandle, long, long, long, long) override { unused(); }
    bool set_topmost(NativeHandle, bool) override { unused(); }
    bool set_foreground(NativeHandle) override { unused(); }
    NativeHandle foreground_window() override { return kWindow; }
    bool post_input_language_request(NativeHandle, unsigned) override { unused(); }
    unsigned window_dpi(NativeHandle) override { unused(); }
    std::optional<std::uint64_t> set_clipboard_text(const std::string& text) override {
        input.push_back("clipboard " + text);
        clipboard = text;
        return ++sequence;
    }
    std::optional<std::string> clipboard_text() override { return clipboard; }
    std::uint64_t clipboard_sequence() override { return sequence; }
    long clipboard_owner() override { return 0; }
    std::vector<ProcessInfo> list_processes(const std::string&) override { unused(); }
    int kill_processes(const std::string&) override { unused(); }
    bool kill_process(long) override { unused(); }
    Integrity process_integrity(long) override { return Integrity::Medium; }
    Integrity own_integrity() override { return Integrity::Medium; }
    bool start_program(const std::string&, const std::vector<std::string>&) override { unused(); }
    bool open_path(const std::string&) override { unused(); }
    bool session_locked() override { return false; }
    bool capture_screen(const Rect&, const std::string&) override { unused(); }

    std::vector<std::string> input;
    std::optional<std::string> clipboard = std::string("操作员的文字");
    std::uint64_t sequence = 7;

private:
    [[noreturn]] static void unused() { throw std::logic_error("not part of the element tree"); }
    static constexpr NativeHandle kWindow = 0x1;
    static constexpr long kProcess = 4100;  // the fake elements' own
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

// A name that changes (a file message's "接收中" going) reads as found until the element is
// read anew; an element that has gone refuses that.
TEST_F(UiaNodeTest, PropertiesStayAsFoundUntilRefreshed) {
    FakeElement m = element(u"文件 接收中", uia_type::kListItem, u"mmui::ChatFileItemView");
    const int id = seam->add(0, m);
    const UiElement item = root().child_elements().at(0);
    seam->element(id).name = u"文件";
    seam->element(id).class_name = u"mmui::ChatBubbleItemView";
    EXPECT_EQ(item.Name(), "文件 接收中");
    const UiElement copy = item;
    item.refresh();
    EXPECT_EQ(copy.Name(), "文件") << "copies share the new reading";
    EXPECT_EQ(copy.ClassName(), "mmui::ChatBubbleItemView");
    seam->element(id).alive = false;
    EXPECT_THROW(item.refresh(), ElementUnavailable);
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

// Tree: root -> A -> A1 (class "cls", id "7") -> A11 "x";  root -> B -> B1 "x".
class UiaSearchTest : public UiaNodeTest {
protected:
    void SetUp() override {
        a = seam->add(0, element(u"A", uia_type::kWindow));
        FakeElement pane = element(u"A1", uia_type::kPane, u"cls");
        pane.automation_id = u"7";
        a1 = seam->add(a, pane);
        a11 = seam->add(a1, element(u"x", uia_type::kButton));
        b = seam->add(0, element(u"B", uia_type::kWindow));
        b1 = seam->add(b, element(u"x", uia_type::kEdit));
    }
    int a = 0, a1 = 0, a11 = 0, b = 0, b1 = 0;
};

// The provider's search must find what the level-by-level walk finds, for every shape of query.
TEST_F(UiaSearchTest, ProviderSearchFindsWhatTheWalkFinds) {
    struct Case {
        const char* what;
        std::optional<ControlType> type;
        const char* name;  // null: not tested, as the class and the id
        const char* class_name;
        const char* automation_id;
        int max_depth;  // 0: unbounded
        std::optional<ControlType> found;  // type of the element found; nothing: none
        const char* found_name;
    };
    const Case cases[] = {
        {"first in pre-order", std::nullopt, "x", nullptr, nullptr, 0, ControlType::Button, "x"},
        {"type narrows", ControlType::Edit, "x", nullptr, nullptr, 0, ControlType::Edit, "x"},
        {"children only", std::nullopt, "B", nullptr, nullptr, 1, ControlType::Window, "B"},
        {"depth 2 is the whole subtree", std::nullopt, "x", nullptr, nullptr, 2, ControlType::Button, "x"},
        {"depth 1 finds no grandchild", std::nullopt, "x", nullptr, nullptr, 1, std::nullopt, ""},
        {"a window matches itself", ControlType::Window, nullptr, nullptr, nullptr, 0, ControlType::Window, "A"},
        {"class and id together", std::nullopt, nullptr, "cls", "7", 0, ControlType::Pane, "A1"},
        {"class alone is not enough", std::nullopt, nullptr, "cls", "8", 0, std::nullopt, ""},
        {"a type without a client id", ControlType::Other, nullptr, nullptr, nullptr, 0, std::nullopt, ""},
        {"nothing of the name", std::nullopt, "y", nullptr, nullptr, 0, std::nullopt, ""},
    };
    auto text = [](const char* s) { return s ? std::optional<std::string>(s) : std::nullopt; };
    const NodePtr start = desktop.root();
    for (const Case& c : cases) {
        ElementQuery query;
        query.type = c.type;
        query.conditions = Conditions{text(c.name), text(c.class_name), text(c.automation_id)};
        if (c.max_depth) query.max_depth = c.max_depth;
        const NodePtr walked = search_by_walking(*start, query, {});
        const NodePtr searched = start->find_first(query, {});
        ASSERT_EQ(walked != nullptr, c.found.has_value()) << c.what;
        ASSERT_EQ(searched != nullptr, c.found.has_value()) << c.what;
        if (!c.found) continue;
        EXPECT_TRUE(walked->same_as(*searched)) << c.what;
        EXPECT_EQ(searched->control_type(), *c.found) << c.what;
        EXPECT_EQ(searched->name(), c.found_name) << c.what;
    }
    // Within one window the search is one request.
    const UiElement window = root().find_first(ControlType::Window, Conditions{"B", {}, {}}, 1);
    ASSERT_TRUE(window.wait_exists(0, 0));
    const int before = seam->requests();
    EXPECT_EQ(window.find_first(ControlType::Edit, Conditions{"x", {}, {}}).GetControlType(), ControlType::Edit);
    EXPECT_EQ(seam->requests() - before, 1);
}

// find_all is one provider search within a window, one per top-level window from the desktop
// root (each window's own subtree, the window included), giving every match in tree order;
// a type without a client id is searched without the type and told apart from the cached one.
TEST_F(UiaSearchTest, FindAllIsOneRequestWithinAWindowAndOnePerWindowFromTheRoot) {
    seam->add(b, element(u"y", 50010));
    using Found = std::vector<std::string>;  // name and type of each element found
    struct Case {
        const char* what;
        bool from_root;  // else below window A
        std::optional<ControlType> type;
        std::optional<std::string> name;
        std::optional<int> depth;
        Found want;
        int requests;
    };
    const Case cases[] = {
        {"a name, from the root", true, std::nullopt, "x", std::nullopt, {"x Button", "x Edit"}, 3},
        {"windows from the root, the children", true, ControlType::Window, std::nullopt, 1, {"A Window", "B Window"}, 1},
        {"windows from the root, every depth", true, ControlType::Window, std::nullopt, std::nullopt,
         {"A Window", "B Window"}, 3},
        {"below a window, the children", false, std::nullopt, std::nullopt, 1, {"A1 Pane"}, 1},
        {"below a window, depth 2 is the subtree", false, std::nullopt, std::nullopt, 2, {"A1 Pane", "x Button"}, 1},
        {"depth 0", false, std::nullopt, std::nullopt, 0, {}, 0},
        {"a type without a client id", true, ControlType::Other, std::nullopt, std::nullopt, {"y Other"}, 3},
    };
    const UiElement window_a = root().find_first(ControlType::Window, Conditions{"A", {}, {}}, 1);
    ASSERT_TRUE(window_a.wait_exists(0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const NodePtr start = c.from_root ? desktop.root() : window_a.node();
        const int before = seam->requests();
        Found got;
        for (const NodePtr& n : start->find_all(ElementQuery{c.type, Conditions{c.name, {}, {}}, c.depth}, {}))
            got.push_back(n->name() + " " + control_type_name(n->control_type()));
        EXPECT_EQ(seam->requests() - before, c.requests) << "from the root: its children, then one per window";
        EXPECT_EQ(got, c.want);
    }
}

// Several lookups are one request (an Or condition), from the root one per window; a type
// without a client id among them is told apart from the cached type.
TEST_F(UiaSearchTest, SeveralLookupsAreOneSearch) {
    seam->add(b, element(u"y", 50010));
    ElementQuery lookups;
    lookups.any_of = {ElementQuery{ControlType::Edit, Conditions{"x", {}, {}}, std::nullopt},
                      ElementQuery{std::nullopt, Conditions{{}, "cls", "7"}, std::nullopt}};
    const UiElement window_b = root().find_first(ControlType::Window, Conditions{"B", {}, {}}, 1);
    ASSERT_TRUE(window_b.wait_exists(0, 0));
    int before = seam->requests();
    auto names = [](const std::vector<UiElement>& found) {
        std::vector<std::string> out;
        for (const UiElement& e : found) out.push_back(e.Name());
        return out;
    };
    EXPECT_EQ(names(root().find_all(lookups)), (std::vector<std::string>{"A1", "x"}));
    EXPECT_EQ(seam->requests() - before, 4) << "the root, its children, one search per window";
    before = seam->requests();
    EXPECT_EQ(names(window_b.find_all(lookups)), std::vector<std::string>{"x"});
    EXPECT_EQ(seam->requests() - before, 1);
    lookups.any_of.push_back(ElementQuery{ControlType::Other, {}, std::nullopt});
    EXPECT_EQ(names(window_b.find_all(lookups)), (std::vector<std::string>{"x", "y"}));
}

// A window that does not answer is passed over from the root: what the others hold is found,
// and only when none holds anything is the search busy; below the window itself it is busy.
TEST_F(UiaSearchTest, FindAllPassesOverAWindowThatDoesNotAnswer) {
    const UiElement window_a = root().find_first(ControlType::Window, Conditions{"A", {}, {}}, 1);
    ASSERT_TRUE(window_a.wait_exists(0, 0));
    seam->element(a).failure = hr::kTimeout;
    EXPECT_EQ(root().find_all(std::nullopt, Conditions{"x", {}, {}}).size(), 1u);
    EXPECT_THROW(root().find_all(std::nullopt, Conditions{"absent", {}, {}}), ClientBusy);
    EXPECT_THROW(window_a.find_all(std::nullopt, Conditions{"x", {}, {}}), ClientBusy);
    seam->element(a).failure = hr::kElementNotAvailable;
    EXPECT_TRUE(window_a.find_all(std::nullopt, Conditions{"x", {}, {}}).empty()) << "a window gone holds nothing";
}

TEST_F(UiaSearchTest, FromTheRootEachTopLevelWindowIsOneRequest) {
    // The target lies in the second window: the root's children, then A, then B.
    const UiElement found = root().find_first(ControlType::Edit, Conditions{"x", {}, {}});
    EXPECT_EQ(found.GetControlType(), ControlType::Edit);
    EXPECT_EQ(seam->expanded, (std::vector<int>{0}));
    EXPECT_EQ(seam->find_calls, 2);
    EXPECT_EQ(seam->requests(), 4);  // root, its children, two searches
}

TEST_F(UiaSearchTest, DeadlineIsTestedBetweenWindows) {
    seam->on_request = [this] { desktop.clock().advance(1.0); };
    for (int i = 0; i < 10; ++i) seam->add(0, element(u"filler", uia_type::kWindow));
    const NodePtr start = desktop.root();
    const double now = desktop.clock().steady_seconds();
    const SearchDeadline deadline{&desktop.clock(), now + 2.5};
    EXPECT_EQ(start->find_first(ElementQuery{ControlType::Edit, {"absent", {}, {}}, std::nullopt}, deadline), nullptr);
    // The root's children and two windows fit the budget; the third window is not asked.
    EXPECT_EQ(seam->find_calls, 2);
}

TEST_F(UiaSearchTest, WindowThatDoesNotAnswerIsPassedOver) {
    seam->element(a).failure = hr::kTimeout;
    const UiElement found = root().find_first(std::nullopt, Conditions{"x", {}, {}});
    EXPECT_EQ(found.GetControlType(), ControlType::Edit);
}

TEST_F(UiaSearchTest, SubtreeThatCannotBeReadIsSkipped) {
    seam->element(a).children_failure = hr::kTimeout;
    const UiElement found = root().find_first(ControlType::Edit, Conditions{"x", {}, {}});
    EXPECT_TRUE(found.wait_exists(0, 0));
    EXPECT_EQ(found.node()->control_type(), ControlType::Edit);
}

// A client that does not answer is not a missing element: a lookup that met a window not
// answering and found nothing elsewhere asks again, then gives up with 微信无响应, never with
// "element not found"; an element found in another window is found all the same.
TEST_F(UiaSearchTest, AWindowThatDoesNotAnswerMakesALookupBusyNotMissing) {
    enum class Outcome { Found, Busy, Missing };
    struct Case {
        const char* what;
        HResult failure;  // of window A
        bool within_a;    // searched below A, or from the desktop root
        const char* name;
        Outcome outcome;
    };
    const Case cases[] = {
        {"from the root, found in another window", hr::kTimeout, false, "x", Outcome::Found},
        {"from the root, in no other window", hr::kTimeout, false, "absent", Outcome::Busy},
        {"from the root, retry later", hr::kRetryLater, false, "absent", Outcome::Busy},
        {"below the window", hr::kTimeout, true, "x", Outcome::Busy},
        {"below a window that has gone", hr::kElementNotAvailable, true, "x", Outcome::Missing},
        {"from the root, nothing busy", hr::kOk, false, "absent", Outcome::Missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seam->element(a).failure = hr::kOk;
        const UiElement window_a = root().find_first(ControlType::Window, Conditions{"A", {}, {}}, 1);
        ASSERT_TRUE(window_a.wait_exists(0, 0));
        seam->element(a).failure = c.failure;
        const UiElement from = c.within_a ? window_a : root();
        const UiElement target = from.find_first(std::nullopt, Conditions{c.name, {}, {}});
        const int before = seam->find_calls;
        Outcome got = Outcome::Found;
        try {
            target.node();
        } catch (const ClientBusy& e) {
            got = Outcome::Busy;
            EXPECT_EQ(std::string(e.what()).rfind("微信无响应（", 0), 0u) << e.what();
            EXPECT_GT(seam->find_calls - before, 1) << "asked again before giving up";
        } catch (const ElementNotFound&) {
            got = Outcome::Missing;
        }
        EXPECT_EQ(got, c.outcome);
        // A check for the element tells busy from absent the same way.
        const UiElement check = from.find_first(std::nullopt, Conditions{c.name, {}, {}});
        if (c.outcome == Outcome::Busy) {
            EXPECT_THROW(check.wait_exists(1.0, 0.5), ClientBusy);
        } else {
            EXPECT_EQ(check.wait_exists(1.0, 0.5), c.outcome == Outcome::Found);
        }
    }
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

TEST_F(UiaNodeTest, ValueIsReadThroughTheValuePatternInUtf16) {
    FakeElement edit = element(u"文件名:", uia_type::kEdit);
    edit.has_value_pattern = true;
    edit.value = u"微信图片_\U0001F44B.jpg";
    seam->add(0, edit);
    seam->add(0, element(u"保存(S)", uia_type::kButton));
    const auto kids = root().child_elements();
    EXPECT_EQ(kids.at(0).Value(), "微信图片_\U0001F44B.jpg");
    try {
        kids.at(1).Value();
        FAIL() << "a button has a value";
    } catch (const ElementUnavailable& e) {
        EXPECT_NE(std::string(e.what()).find("does not support"), std::string::npos) << e.what();
    }
}

TEST_F(UiaNodeTest, TextGoesThroughTheValuePatternOrIsPasted) {
    struct Case {
        const char* what;
        int type;
        bool value_pattern;
        bool read_only;
        std::u16string value;             // the pattern's value afterwards
        std::vector<std::string> input;   // what reached the desktop
        const char* error;                // part of the failure, or null
    };
    const Case cases[] = {
        {"value pattern", uia_type::kEdit, true, false, u"您好 \U0001F44B", {}, nullptr},
        // A multi-line edit has no Value pattern: focus, select all, paste, and the operator's
        // text back on the clipboard.
        {"no value pattern", uia_type::kEdit, false, false, u"",
         {"clipboard 您好 \U0001F44B", "Ctrl+HOME", "Ctrl+Shift+END", "Ctrl+V", "clipboard 操作员的文字"}, nullptr},
        {"read-only", uia_type::kEdit, true, true, u"", {}, "read-only"},
        {"a button takes no text", uia_type::kButton, false, false, u"", {}, "does not support"},
    };
    for (const Case& c : cases) {
        FakeElement edit = element(u"输入", c.type);
        edit.has_value_pattern = c.value_pattern;
        edit.value_read_only = c.read_only;
        const int id = seam->add(0, edit);
        desktop.input.clear();
        seam->focused = -1;
        const UiElement field = root().find_first(std::nullopt, Conditions{"输入", {}, {}}, 1);
        try {
            field.set_text_value("您好 \U0001F44B");
            EXPECT_EQ(c.error, nullptr) << c.what;
        } catch (const ElementUnavailable& e) {
            ASSERT_NE(c.error, nullptr) << c.what << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
        EXPECT_EQ(seam->element(id).value, c.value) << c.what;
        EXPECT_EQ(desktop.input, c.input) << c.what;
        if (!c.input.empty()) {
            EXPECT_EQ(seam->focused, id) << c.what;
        }
        seam->element(id).alive = false;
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

TEST_F(UiaNodeTest, ClosedBusyAndRefusingElementsAreToldApart) {
    struct Case {
        const char* what;
        void (*change)(FakeElement&);
        bool alive;
        bool rectangle;  // readable
        bool handle;     // still names a window
    };
    const Case cases[] = {
        {"left the desktop", [](FakeElement& e) { e.alive = false; }, false, false, false},
        {"closed window answering with defaults", [](FakeElement& e) { e.window_closed = true; }, false, false, false},
        {"busy process", [](FakeElement& e) { e.failure = hr::kTimeout; }, true, false, true},
        {"retry later", [](FakeElement& e) { e.failure = hr::kRetryLater; }, true, false, true},
        {"refusing process", [](FakeElement& e) { e.failure = hr::kAccessDenied; }, true, false, true},
        {"unchanged", [](FakeElement&) {}, true, true, true},
    };
    std::uintptr_t next_window = 0x5000;
    for (const Case& c : cases) {
        FakeElement w = element(u"窗口", uia_type::kWindow);
        w.native_window = ++next_window;
        const int id = seam->add(0, w);
        const UiElement window = root().child_elements().back();
        c.change(seam->element(id));
        EXPECT_EQ(window.wait_exists(0, 0), c.alive) << c.what;
        if (c.rectangle) {
            EXPECT_NO_THROW(window.BoundingRectangle()) << c.what;
        } else {
            EXPECT_THROW(window.BoundingRectangle(), ElementUnavailable) << c.what;
        }
        if (c.handle) {
            EXPECT_EQ(window.NativeWindowHandle(), next_window) << c.what;
        } else {
            EXPECT_THROW(window.NativeWindowHandle(), ElementUnavailable) << c.what;
        }
        EXPECT_EQ(window.ProcessId(), 4100) << c.what << ": the process comes from the fetch";
        seam->element(id).alive = false;
    }
    // Fetched from a closed window: it answers with defaults.
    FakeElement defaults = element(u"", uia_type::kWindow);
    defaults.process_id = 0;
    seam->add(0, defaults);
    const UiElement closed = root().child_elements().back();
    EXPECT_FALSE(closed.wait_exists(0, 0));
    EXPECT_THROW(closed.ProcessId(), ElementUnavailable);
}

TEST_F(UiaNodeTest, ClicksRefuseElementsThatAreNotOnTheScreen) {
    struct Case {
        const char* what;
        UiaRect rect;
        bool offscreen;
        std::vector<std::string> input;  // empty: refused
    };
    const Case cases[] = {
        {"shown", {100, 200, 300, 240}, false, {"move 200,220", "click"}},
        {"offscreen (scrolled out, virtualised)", {100, 200, 300, 240}, true, {}},
        {"empty rectangle", {0, 0, 0, 0}, false, {}},
        {"minimised window", {-32000, -32000, -31840, -31972}, false, {}},
    };
    for (const Case& c : cases) {
        FakeElement item = element(u"项", uia_type::kListItem);
        item.rect = c.rect;
        item.offscreen = c.offscreen;
        const int id = seam->add(0, item);
        const UiElement e = root().find_first(ControlType::ListItem, Conditions{"项", {}, {}}, 1);
        desktop.input.clear();
        if (c.input.empty()) {
            EXPECT_THROW(e.click_centre(), ElementUnavailable) << c.what;
            EXPECT_THROW(e.wheel_up_once(), ElementUnavailable) << c.what;
        } else {
            e.click_centre();
        }
        EXPECT_EQ(desktop.input, c.input) << c.what;
        seam->element(id).alive = false;
    }
}

TEST_F(UiaNodeTest, NodeRefusesEveryThreadButItsOwn) {
    seam->add(0, element(u"A", uia_type::kWindow));
    const NodePtr window = desktop.root()->children().at(0);
    const int before = seam->requests();
    std::string error;
    std::thread other([&] {
        try {
            window->bounding_rectangle();
        } catch (const ElementUnavailable& e) {
            error = e.what();
        }
    });
    other.join();
    EXPECT_NE(error.find("belongs to another thread"), std::string::npos) << error;
    EXPECT_EQ(seam->requests(), before);  // nothing was asked of the client
    EXPECT_NO_THROW(window->bounding_rectangle());
}

TEST(UiaGather, ElementThatFailsToLoadLeavesItsSiblings) {
    struct Case {
        const char* what;
        std::vector<HResult> loads;
        HResult answer;
        std::size_t kept;
    };
    const Case cases[] = {
        {"all load", {hr::kOk, hr::kOk, hr::kOk}, hr::kOk, 3},
        {"the middle one closed", {hr::kOk, hr::kElementNotAvailable, hr::kOk}, hr::kOk, 2},
        {"the first one closed", {hr::kElementNotAvailable, hr::kOk}, hr::kOk, 1},
        {"none loads", {hr::kTimeout, hr::kElementNotAvailable}, hr::kTimeout, 0},
        {"empty", {}, hr::kOk, 0},
    };
    for (const Case& c : cases) {
        std::vector<UiaSnapshot> out{UiaSnapshot{}};  // stale content is dropped
        const HResult answer = gather_elements(static_cast<int>(c.loads.size()),
                                               [&](int i, UiaSnapshot& s) {
                                                   s.process_id = i + 1;
                                                   return c.loads[static_cast<std::size_t>(i)];
                                               },
                                               out);
        EXPECT_EQ(answer, c.answer) << c.what;
        EXPECT_EQ(out.size(), c.kept) << c.what;
    }
}

}  // namespace
}  // namespace korvane::platform::windows
