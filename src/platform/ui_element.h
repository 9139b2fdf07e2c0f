#pragma once
// The desktop port. Every element lookup, property read, click, wheel turn, key press,
// window move, clipboard write and process call of the program goes through the types
// declared here; adapters (memory/, windows/) implement ElementNode and Desktop.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvane::platform {

class Clock;

struct Rect {
    long left = 0;
    long top = 0;
    long right = 0;
    long bottom = 0;

    long width() const { return right - left; }
    long height() const { return bottom - top; }
    bool contains(long x, long y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const Rect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const Rect& o) const { return !(*this == o); }
};

// A rectangle that no click can hit: no area, or where Windows parks minimised windows.
bool unclickable(const Rect& r);

struct Point {
    long x = 0;
    long y = 0;
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Point& o) const { return !(*this == o); }
};

struct Size {
    long width = 0;
    long height = 0;
};

// The control types the program uses; Other stands for any type it does not name.
enum class ControlType {
    Other,
    Window,
    Button,
    Edit,
    List,
    ListItem,
    Group,
    CheckBox,
    RadioButton,
    Text,
    ToolBar,
    Pane,
    Image,
    Menu,
    MenuItem,
    Document,
    ComboBox,
    ScrollBar,
    Hyperlink,
    Tab,
    TabItem,
    Custom,
};

const char* control_type_name(ControlType type);
// The type a name of control_type_name stands for; nothing for a name it never gives.
std::optional<ControlType> control_type_from_name(const std::string& name);

using NativeHandle = std::uintptr_t;

// The dots per inch of a window drawn at 100 % screen scaling; 144 is 150 %.
inline constexpr unsigned kDefaultDpi = 96;

// Exact conditions of a lookup; a condition left empty is not tested.
//
// Which finder to use (each is one search by the desktop, never a walk of the flow's own):
// - UiElement::find_first: a pending handle searched on first use, waiting up to
//   kSearchTimeout; for controls that must be there (a missing one throws ElementNotFound,
//   which ends the flow in its catch-all).
// - UiElement::find_all: every match, searched at once.
// - automation::find_control / search_control: one search (3 s) that answers nothing instead
//   of throwing; for controls that may be absent, matched by class, name and automation ID.
// - automation::find_control_by_class: a class and a fragment of the name: one search by the
//   class, the cached names filtered here.
// - automation::find_control_by_class_stoppable: the monitoring worker's form of the previous,
//   whose search gives up at the stop flag and writes the stop line.
struct Conditions {
    std::optional<std::string> name;
    std::optional<std::string> class_name;
    std::optional<std::string> automation_id;

    static Conditions by_name(std::string name) { return Conditions{std::move(name), {}, {}}; }
    static Conditions by_class(std::string class_name) { return Conditions{{}, std::move(class_name), {}}; }
    static Conditions by_automation_id(std::string id) { return Conditions{{}, {}, std::move(id)}; }
    Conditions& and_name(std::string value) {
        name = std::move(value);
        return *this;
    }
    Conditions& and_class(std::string value) {
        class_name = std::move(value);
        return *this;
    }

    bool empty() const { return !name && !class_name && !automation_id; }
    std::string describe() const;
};

class ElementNode;

// What a lookup searches for: a control type, exact properties, and how deep below its start
// it looks. The depth rule, the same on every desktop: a depth of 1 is the children alone;
// none, or any depth above 1, is the whole subtree; 0 or less finds nothing. A provider-side
// search covers the children or every descendant and what it finds carries no depth, so a
// bound in between cannot be kept without reading the tree level by level.
struct ElementQuery {
    std::optional<ControlType> type;
    Conditions conditions;
    std::optional<int> max_depth;
    // Several lookups answered by one search: when given, an element must also match one of
    // these (their type, conditions and own alternatives; their depth is not used).
    std::vector<ElementQuery> any_of = {};

    bool matches(const ElementNode& node) const;
    bool children_only() const { return max_depth && *max_depth == 1; }
    bool finds_nothing() const { return max_depth && *max_depth <= 0; }
};

// When a search gives up: tested between the platform calls it makes, at its time (no clock:
// never) or once the stop flag is raised.
struct SearchDeadline {
    const Clock* clock = nullptr;
    double at = 0;  // steady seconds
    const std::atomic<bool>* stop = nullptr;

    bool passed() const;
    bool stopped() const { return stop && stop->load(); }
};

// A pending element that could not be found. The message says what was looked for.
class ElementNotFound : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reading or acting on an element failed (it has gone, the platform refused the call).
class ElementUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The element's process did not answer in time: it is busy or hung, and the element may well
// be there. Searches pass over a part of the tree that does not answer and look on; one that
// then finds nothing is busy rather than not found. Pending handles and wait_exists ask
// again until their time is up and then give up with ClientBusy "微信无响应（…）".
class ClientBusy : public ElementUnavailable {
public:
    using ElementUnavailable::ElementUnavailable;
};
// The line a lookup for `what` gives up with when the client kept not answering.
ClientBusy client_not_answering(const std::string& what, const ClientBusy& cause);

// Synthetic input that the system did not deliver: another thread blocks input, or the
// window that would receive it runs with higher rights than this program.
class InputNotDelivered : public ElementUnavailable {
public:
    using ElementUnavailable::ElementUnavailable;
};

// Keyboard input refused before it was sent: the element's window is not the foreground
// window and could not be brought forward (the operator works in another window).
class NotInForeground : public InputNotDelivered {
public:
    using InputNotDelivered::InputNotDelivered;
};

// A click refused before it was sent: the point lies on no monitor, the element is off the
// screen, or another window lies on top of it at the point.
class ClickRefused : public ElementUnavailable {
public:
    using ElementUnavailable::ElementUnavailable;
};

// A paste refused before Ctrl+V: the clipboard could not be written, or another program
// changed it after this program put the text there. Nothing was pasted.
class PasteRefused : public InputNotDelivered {
public:
    using InputNotDelivered::InputNotDelivered;
};

// The element has no Value pattern (a multi-line edit, for one); its text is set by other means.
class ValueNotSupported : public ElementUnavailable {
public:
    using ElementUnavailable::ElementUnavailable;
};

// One element of the desktop tree, as an adapter exposes it. Reads may throw
// ElementUnavailable.
//
// What a read gives: Name, ClassName, AutomationId, ControlType, the process and the native
// window are read with the element when it is found and stay as read, however often they are
// read again (one cross-process call fetches a whole level of the tree). The rectangle, the
// value, the children and whether it is alive are read afresh each time. A flow that waits for
// a name to change reads the element anew with refreshed() (UiElement::refresh). A node is used on the thread that made it; adapters whose platform
// binds elements to a thread refuse any other.
class ElementNode {
public:
    virtual ~ElementNode() = default;
    virtual std::string name() const = 0;
    virtual std::string class_name() const = 0;
    virtual std::string automation_id() const = 0;
    virtual ControlType control_type() const = 0;
    virtual Rect bounding_rectangle() const = 0;
    // The rectangle to click or turn the wheel in. Throws ElementUnavailable when the element
    // has no area on the screen (minimised, scrolled out of view, not laid out), where a
    // click at its centre would land somewhere else.
    virtual Rect on_screen_rectangle() const;
    virtual long process_id() const = 0;
    virtual NativeHandle native_window_handle() const = 0;
    // A native window that holds the element: its own, or its top-level window where the
    // adapter knows it; 0 when the adapter cannot tell (a windowless element).
    virtual NativeHandle host_window() const { return native_window_handle(); }
    virtual std::vector<std::shared_ptr<ElementNode>> children() const = 0;
    // Whether the element still exists on the desktop.
    virtual bool is_alive() const = 0;
    virtual void set_focus() = 0;
    // Replaces the element's content through the Value pattern; throws ValueNotSupported
    // when the element has none.
    virtual void set_value(const std::string& text) = 0;
    // The element's content through the Value pattern.
    virtual std::string value() const = 0;
    // The element read anew: a node with its current properties. Throws ElementUnavailable
    // once the element has gone.
    virtual std::shared_ptr<ElementNode> refreshed() const = 0;
    // Same element as another node (identity, not equal properties).
    virtual bool same_as(const ElementNode& other) const = 0;
    // The first element below this one (itself excluded), in tree pre-order, that the query
    // matches; null when there is none or the deadline passed. Subtrees that cannot be read
    // are skipped; when one did not answer (ClientBusy) and nothing was found, ClientBusy.
    // Adapters whose platform searches on its own side override the walk.
    virtual std::shared_ptr<ElementNode> find_first(const ElementQuery& query, const SearchDeadline& deadline) const;
    // Every element below this one (itself excluded) that the query matches, in tree
    // pre-order; what was found until then when the deadline passes. Unreadable and busy
    // subtrees as for find_first.
    virtual std::vector<std::shared_ptr<ElementNode>> find_all(const ElementQuery& query,
                                                               const SearchDeadline& deadline) const;
};

// The walk over children() behind ElementNode::find_first (find_all walks the same way): one
// children() call for each node it enters.
std::shared_ptr<ElementNode> search_by_walking(const ElementNode& start, const ElementQuery& query,
                                               const SearchDeadline& deadline);

using NodePtr = std::shared_ptr<ElementNode>;

enum class Key {
    Enter,
    Tab,
    Escape,
    Backspace,
    Delete,
    Space,
    PageUp,
    PageDown,
    Home,
    End,
    Left,
    Up,
    Right,
    Down,
    F5,
    // letters, for chords
    A,
    C,
    F,
    V,
    X,
};

enum KeyModifier : unsigned { NoModifier = 0, Ctrl = 1, Shift = 2, Alt = 4 };

const char* key_name(Key key);
// "ENTER", "PGDN", "TAB", ... as written inside braces in press_keys text; nullopt if unknown.
std::optional<Key> key_from_name(const std::string& name);

enum class MouseButton { Left, Right };

struct ProcessInfo {
    long pid = 0;
    std::string image_name;
    // The program file's full path; empty when the process does not let it be read.
    std::string path;
};

// How far the system trusts a process (its mandatory integrity level). Synthetic input from
// a process never reaches the windows of a process above it, and nothing says it was lost.
enum class Integrity { Unknown, Low, Medium, High, System };

// A top-level window as input sees it: the root owner of a window, and its process.
struct TopWindow {
    NativeHandle window = 0;
    long pid = 0;
};

// A thread's use of the platform (COM apartment on Windows); released when destroyed.
class ThreadScope {
public:
    virtual ~ThreadScope() = default;
};

// The desktop: element tree root, synthetic input, windows, clipboard, processes.
class Desktop {
public:
    virtual ~Desktop() = default;

    virtual NodePtr root() = 0;
    virtual Clock& clock() = 0;
    // Sets up this thread for the platform; keep the scope alive while the thread uses it.
    virtual std::unique_ptr<ThreadScope> enter_thread() = 0;

    // Synthetic input. Clicks and wheel turns act where the pointer is, on whatever window is
    // on top there; keys and typed text go to the foreground window's focused element. Flows
    // click and type through UiElement, which checks first where the input will land.
    // False when the pointer is not at p afterwards (p on no monitor: it stops elsewhere).
    virtual bool move_pointer(Point p) = 0;
    virtual Point pointer_position() = 0;
    virtual void click(MouseButton button) = 0;
    virtual void wheel(int delta) = 0;  // positive: away from the user
    virtual void press_key(Key key, unsigned modifiers = NoModifier) = 0;
    virtual void type_text(const std::string& utf8) = 0;
    virtual Size screen_size() = 0;
    // Whether a point lies on a monitor.
    virtual bool on_monitor(Point p) = 0;
    // The top-level window on top at a point; none ({0, 0}) off every window.
    virtual TopWindow window_at(Point p) = 0;
    // The top-level window that holds a window (itself for one); none for no window.
    virtual TopWindow top_window_of(NativeHandle window) = 0;
    // The process's front-most shown top-level window; 0 for none.
    virtual NativeHandle front_window_of(long pid) = 0;

    // Windows by native handle.
    virtual bool move_window(NativeHandle window, long x, long y, long width, long height) = 0;
    virtual bool set_topmost(NativeHandle window, bool topmost) = 0;
    virtual bool set_foreground(NativeHandle window) = 0;
    virtual NativeHandle foreground_window() = 0;
    virtual bool post_input_language_request(NativeHandle window, unsigned language_id) = 0;
    // The DPI the window is drawn at (kDefaultDpi at 100 % scaling); kDefaultDpi when the
    // platform cannot tell, or for no window.
    virtual unsigned window_dpi(NativeHandle window) = 0;

    // The clipboard, which every program shares. Each change of its content gives it a new
    // sequence number; its owner is the process whose window owns it, 0 when no window does
    // (as after this program's own writes). Text is UTF-8.
    // Writes text and answers the sequence number the clipboard has with it; nothing when it
    // could not be written. The Windows adapter keeps the text out of clipboard history and
    // the cloud clipboard.
    virtual std::optional<std::uint64_t> set_clipboard_text(const std::string& text) = 0;
    // Nothing when the clipboard holds no text or cannot be opened.
    virtual std::optional<std::string> clipboard_text() = 0;
    virtual std::uint64_t clipboard_sequence() = 0;
    virtual long clipboard_owner() = 0;

    // Processes. Image names compare without regard to case, as on Windows; an empty name
    // lists every process.
    virtual std::vector<ProcessInfo> list_processes(const std::string& image_name) = 0;
    virtual int kill_processes(const std::string& image_name) = 0;
    // The integrity level of a process, and of this program; Unknown where it cannot be read.
    virtual Integrity process_integrity(long pid) = 0;
    virtual Integrity own_integrity() = 0;
    // Ends one process; true once it has ended, false when it was not there or refused.
    virtual bool kill_process(long pid) = 0;
    virtual bool start_program(const std::string& path, const std::vector<std::string>& args = {}) = 0;
    virtual bool open_path(const std::string& path) = 0;

    // Whether the user's session is locked or disconnected: input reaches no window then and
    // the screen reads black.
    virtual bool session_locked() = 0;
    // Saves a picture of a screen rectangle as PNG; false, writing nothing, while the session
    // is locked (the picture would be black).
    virtual bool capture_screen(const Rect& area, const std::string& png_path) = 0;
};

// Why input to a process would be lost: it runs above this program's integrity level (the
// line to show, naming `what`); nothing when input can reach it or the levels cannot be read.
std::optional<std::string> input_refusal(Desktop& desktop, long pid, const std::string& what);

// A handle on one element, resolved (bound) or pending (a lookup searched on first use).
// Copies share the binding, so a pending handle resolved through one copy is resolved for all.
class UiElement {
public:
    // Global wait for resolving a pending handle, and wait_exists defaults.
    static constexpr double kSearchTimeout = 5.0;
    static constexpr double kSearchInterval = 0.2;
    static constexpr double kDefaultMaxWait = 5.0;
    static constexpr double kDefaultPollInterval = 0.5;
    // The least time one search may take, so that a check without waiting still searches.
    static constexpr double kShortestSearch = 1.0;

    UiElement() = default;  // an empty handle; using it throws ElementNotFound
    UiElement(Desktop& desktop, NodePtr node);

    static UiElement desktop_root(Desktop& desktop);

    bool is_empty() const { return !state_; }
    bool is_pending() const;
    Desktop* desktop() const;

    std::string Name() const;
    // The content an edit field holds (the Value pattern); throws when it has none.
    std::string Value() const;
    std::string ClassName() const;
    std::string AutomationId() const;
    ControlType GetControlType() const;
    Rect BoundingRectangle() const;
    long ProcessId() const;
    NativeHandle NativeWindowHandle() const;
    // The DPI the element is drawn at: that of its own native window, or for a windowless
    // element the window it shows in (its process's front window when neither can be told).
    unsigned Dpi() const;

    // Reads the element's properties anew; copies of the handle see the new reading. Throws
    // ElementUnavailable once the element has gone.
    void refresh() const;

    std::vector<UiElement> child_elements() const;
    UiElement find_first(std::optional<ControlType> type, Conditions conditions,
                         std::optional<int> max_depth = std::nullopt) const;
    // Every match below this element, searched now (one search; this element resolved first,
    // ElementNotFound when it cannot be); empty when there is none or `timeout` seconds
    // passed. ClientBusy when a part of the tree did not answer and nothing was found.
    std::vector<UiElement> find_all(std::optional<ControlType> type, Conditions conditions,
                                    std::optional<int> max_depth = std::nullopt,
                                    double timeout = kSearchTimeout) const;
    std::vector<UiElement> find_all(const ElementQuery& query, double timeout = kSearchTimeout) const;
    bool wait_exists(double max_wait = kDefaultMaxWait, double interval = kDefaultPollInterval) const;

    // Input (clicks, wheel turns, keys, paste) refuses (InputNotDelivered) an element of a
    // process that runs above this program's integrity level (an elevated client), before
    // anything is sent.
    // Clicks and wheel turns refuse (ElementUnavailable) an element that is not on the screen;
    // clicks refuse (ClickRefused) a point on no monitor and a point where another window
    // lies on top of the element's.
    void click_centre() const;
    // A click at a point that belongs to this element (a spot beside its text, an offset
    // from its corner), with the same checks as click_centre.
    void click_at(Point p, MouseButton button = MouseButton::Left) const;
    void focus() const;
    void make_topmost(bool topmost) const;
    void activate() const;
    // Keyboard input first makes sure the element's window is the foreground window (brought
    // forward when it is not; NotInForeground when that is refused), so that no key goes to
    // another program.
    void press_keys(const std::string& text) const;
    // One key or chord to the focused element of this element's window, focus unchanged.
    void send_key(Key key, unsigned modifiers = NoModifier) const;
    // Text typed into the focused element of this element's window, focus unchanged.
    void type_text(const std::string& text) const;
    // Through the Value pattern; where the element has none, by focus, select all and paste
    // (as paste_text). A read-only field fails.
    void set_text_value(const std::string& text) const;
    // Pastes text where the caret of this element stands (focused first) through the
    // clipboard. Right before Ctrl+V the clipboard must still hold the text: when the write
    // failed or another program changed it since, PasteRefused and nothing is pasted. The
    // clipboard's earlier text is put back afterwards unless another program changed it.
    void paste_text(const std::string& text) const;
    void wheel_up_once() const;

    // The bound node, resolving a pending handle first (throws ElementNotFound).
    NodePtr node() const;
    // What this handle stands for, for error texts.
    std::string describe() const;
    bool same_element(const UiElement& other) const;

private:
    struct State;
    struct Lookup {
        std::shared_ptr<State> parent;
        ElementQuery query;
    };
    struct State {
        Desktop* desktop = nullptr;
        NodePtr node;
        std::optional<Lookup> lookup;
    };
    explicit UiElement(std::shared_ptr<State> state) : state_(std::move(state)) {}
    NodePtr search_once(const SearchDeadline& deadline) const;
    NodePtr search_until(double seconds, double interval, double search_budget) const;
    void ensure_keyboard(const ElementNode& n) const;
    // The click at p once the element is known to be on the screen and to take input: the
    // monitor, the window on top, then the pointer.
    void click_on_screen(const ElementNode& n, Point p, MouseButton button) const;
    // The paste behind paste_text and set_text_value; with select_all the field's text is
    // selected first, so that the paste replaces it.
    void paste(const NodePtr& n, const std::string& text, bool select_all) const;

    std::shared_ptr<State> state_;
};

// Splits press_keys text into typed runs and braced key names ("{ENTER}"); an unknown
// name in braces is typed as it stands.
struct KeyStroke {
    std::optional<Key> key;
    std::string text;
};
std::vector<KeyStroke> parse_key_text(const std::string& text);

}  // namespace korvane::platform
