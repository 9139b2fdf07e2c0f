#pragma once
// The in-memory desktop: an element tree built in code plus a synthetic-input facility that
// hit-tests clicks and wheel turns against element rectangles, routes keys to the focused
// element, and records every input. Models of other programs (the simulated client) react
// through the hooks of MemoryNode and MemoryDesktop.

#include <functional>
#include <limits>
#include <map>
#include <set>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/memory/edit_text.h"
#include "platform/ui_element.h"

namespace korvane::platform::memory {

class MemoryDesktop;
class MemoryElement;
class MemoryNode;
using MemoryNodePtr = std::shared_ptr<MemoryNode>;

struct NodeProps {
    std::string name;
    std::string class_name;
    std::string automation_id;
    ControlType type = ControlType::Other;
    Rect rect;
};

// One element. Rectangles are absolute screen coordinates; moving a window moves its subtree.
// The node is the model's and reads live; what the desktop hands out (root(), children(),
// lookups) are elements that keep the properties read when they were found, as the Windows
// adapter's do, until refreshed().
class MemoryNode final : public ElementNode, public std::enable_shared_from_this<MemoryNode> {
public:
    using ClickHook = std::function<void(MemoryNode& target, MouseButton button)>;
    using ValueHook = std::function<void(MemoryNode& target, const std::string& value)>;
    using KeyHook = std::function<void(MemoryNode& target, Key key, unsigned modifiers)>;
    using TextHook = std::function<void(MemoryNode& target, const std::string& text)>;
    using WheelHook = std::function<void(MemoryNode& target, int delta)>;
    using FocusHook = std::function<void(MemoryNode& target)>;
    using MovedHook = std::function<void(MemoryNode& window)>;

    // ElementNode
    std::string name() const override;
    std::string class_name() const override;
    std::string automation_id() const override;
    ControlType control_type() const override;
    Rect bounding_rectangle() const override;
    long process_id() const override;
    NativeHandle native_window_handle() const override;
    NativeHandle host_window() const override;
    // Off the screen as Windows has it: hidden, in a minimised window, outside the area its
    // parents show (scrolled out of its list) or on no monitor.
    Rect on_screen_rectangle() const override;
    std::vector<NodePtr> children() const override;
    bool is_alive() const override;
    void set_focus() override;
    void set_value(const std::string& text) override;
    bool same_as(const ElementNode& other) const override;
    NodePtr refreshed() const override;

    // Building and changing the tree (the model's side). All are thread-safe.
    MemoryNodePtr add_child(const NodeProps& props);
    MemoryNodePtr insert_child(std::size_t index, const NodeProps& props);
    void remove_child(const MemoryNodePtr& child);
    void remove_all_children();
    // Detaches this node (and its subtree) from the tree; it is no longer alive.
    void remove();
    std::vector<MemoryNodePtr> memory_children() const;
    MemoryNodePtr parent() const;
    // The top-level window this node belongs to (itself for a window).
    MemoryNodePtr top_window() const;

    void set_name(const std::string& name);
    void set_class_name(const std::string& class_name);
    void set_automation_id(const std::string& id);
    void set_rect(const Rect& rect);
    // Moves this node and every descendant by (dx, dy).
    void offset(long dx, long dy);
    void set_process_id(long pid);
    // The text held through the Value pattern or typed into the element. Only fields (edits,
    // combo boxes, documents) have the Value pattern; set_value on others throws
    // ValueNotSupported.
    std::string value() const override;
    std::optional<double> vertical_scroll_percent() const override;
    // The model scrolls the element to `percent` (nothing: it does not scroll), shown once
    // `after` seconds of the desktop's clock have passed, as a list shows its new position when
    // it draws the page; until then it reads as before.
    void set_vertical_scroll(std::optional<double> percent, double after = 0);
    // A field without the Value pattern (a rich edit) takes its text only by keys and paste.
    void set_value_pattern(bool has);
    // Sets the value without calling the value hook (the model's own change).
    void assign_value(const std::string& text);
    // Reads of a node marked unreadable throw ElementUnavailable, as a dying element does.
    void set_unreadable(bool unreadable);
    // A hidden node takes no input, is skipped by hit-testing and is left out of children()
    // (so no lookup finds it), but stays in the model's tree (memory_children).
    void set_hidden(bool hidden);
    bool hidden() const;
    // The node shows only once the desktop's clock has moved on by `seconds`, as a list a real
    // program fills or a window it opens takes its time; until then lookups and clicks pass it by.
    void appear_after(double seconds);
    // And the node is gone from the desktop once `seconds` have passed, as a panel the program
    // closes when its work is done; until then it shows as before.
    void disappear_after(double seconds);

    void on_click(ClickHook hook);
    void on_value(ValueHook hook);
    void on_key(KeyHook hook);
    void on_text(TextHook hook);
    void on_wheel(WheelHook hook);
    void on_focus(FocusHook hook);
    // Called after this window was moved or resized through the desktop.
    void on_moved(MovedHook hook);

    MemoryDesktop& desktop() const { return *desktop_; }

private:
    friend class MemoryDesktop;
    friend class MemoryElement;
    MemoryNode(MemoryDesktop& desktop, NodeProps props, std::weak_ptr<MemoryNode> parent);
    void check_readable() const;
    [[noreturn]] void throw_busy() const;
    // Runs a property read under the tree's lock, after the liveness and readability checks.
    template <typename F>
    auto read(F f) const {
        std::lock_guard<std::recursive_mutex> lock(tree_mutex());
        check_readable();
        return f();
    }
    template <typename Hook>
    void set_hook(Hook& slot, Hook hook) {
        std::lock_guard<std::recursive_mutex> lock(tree_mutex());
        slot = std::move(hook);
    }
    std::recursive_mutex& tree_mutex() const;
    void mark_dead();
    MemoryNodePtr make_child(const NodeProps& props);
    // This node as the program holds it once found.
    NodePtr found() const;

    MemoryDesktop* desktop_;
    NodeProps props_;
    std::weak_ptr<MemoryNode> parent_;
    std::vector<MemoryNodePtr> children_;
    long pid_ = 0;
    NativeHandle handle_ = 0;
    EditText edit_;  // the value, with an edit's caret and selection
    bool alive_ = true;
    bool unreadable_ = false;
    bool hidden_ = false;
    bool topmost_ = false;
    bool value_pattern_ = true;
    std::optional<double> scroll_;         // shown from scroll_at_
    std::optional<double> scroll_before_;  // shown until then
    double scroll_at_ = 0.0;
    // A window's own: the element that has the focus within it, and where it stood before it
    // was minimised.
    std::weak_ptr<MemoryNode> focus_within_;
    std::optional<Rect> restored_rect_;
    double appears_at_ = 0.0;  // steady seconds of the desktop's clock
    double disappears_at_ = std::numeric_limits<double>::infinity();
    // Shown at that time: not hidden, appeared and not yet gone.
    bool shown_at(double now) const { return !hidden_ && appears_at_ <= now && now < disappears_at_; }

    ClickHook click_hook_;
    ValueHook value_hook_;
    KeyHook key_hook_;
    TextHook text_hook_;
    WheelHook wheel_hook_;
    FocusHook focus_hook_;
    MovedHook moved_hook_;
};

// One synthetic input as recorded by the desktop.
struct InputEvent {
    enum class Kind { Move, Click, Wheel, Key, Text };
    Kind kind = Kind::Move;
    Point point;                      // pointer position at the time
    MouseButton button = MouseButton::Left;
    int delta = 0;
    Key key = Key::Enter;
    unsigned modifiers = NoModifier;
    std::string text;
    // The top-level window the input reached (the one on top at the point, or the foreground
    // window for keys); 0 for none.
    NativeHandle window = 0;
};

// One monitor of the desktop: its area in desktop coordinates and its screen scaling.
struct Monitor {
    Rect area;
    unsigned dpi = kDefaultDpi;
};

class MemoryDesktop final : public Desktop {
public:
    explicit MemoryDesktop(Clock& clock, Size screen = {1920, 1080});
    ~MemoryDesktop() override;

    // Desktop
    NodePtr root() override;
    Clock& clock() override { return clock_; }
    std::unique_ptr<ThreadScope> enter_thread() override;
    bool move_pointer(Point p) override;
    Point pointer_position() override;
    void click(MouseButton button) override;
    void wheel(int delta) override;
    void press_key(Key key, unsigned modifiers = NoModifier) override;
    void type_text(const std::string& utf8) override;
    Size screen_size() override;
    bool on_monitor(Point p) override;
    TopWindow window_at(Point p) override;
    TopWindow top_window_of(NativeHandle window) override;
    NativeHandle front_window_of(long pid) override;
    bool move_window(NativeHandle window, long x, long y, long width, long height) override;
    bool set_topmost(NativeHandle window, bool topmost) override;
    bool set_foreground(NativeHandle window) override;
    NativeHandle foreground_window() override;
    bool post_input_language_request(NativeHandle window, unsigned language_id) override;
    unsigned window_dpi(NativeHandle window) override;
    std::optional<std::uint64_t> set_clipboard_text(const std::string& text) override;
    std::optional<std::string> clipboard_text() override;
    std::uint64_t clipboard_sequence() override;
    long clipboard_owner() override;
    std::vector<ProcessInfo> list_processes(const std::string& image_name) override;
    int kill_processes(const std::string& image_name) override;
    bool kill_process(long pid) override;
    Integrity process_integrity(long pid) override;
    Integrity own_integrity() override;
    bool start_program(const std::string& path, const std::vector<std::string>& args = {}) override;
    bool open_path(const std::string& path) override;
    bool session_locked() override;
    bool capture_screen(const Rect& area, const std::string& png_path) override;

    // Model side.
    MemoryNodePtr memory_root() const { return root_; }
    // Opens a top-level window in front of the others (behind always-on-top ones) and makes it
    // the foreground window, as the foreground rule allows: while the operator holds the
    // foreground in another program's window it opens behind that window instead.
    MemoryNodePtr open_window(const NodeProps& props, long pid);
    // The operator works in a window: it comes to the front and holds the foreground, so that
    // no other process can take it (set_foreground is refused) until a click lands in another
    // window or the operator lets go.
    void operator_works_in(NativeHandle window);
    void operator_lets_go();
    // Minimising moves the window where Windows parks it (its elements go off the screen);
    // restoring, or bringing it to the foreground, puts it back.
    bool minimise(NativeHandle window);
    bool restore(NativeHandle window);
    bool minimised(NativeHandle window) const;
    // The monitors, primary first; one monitor of the screen size until set. Window DPIs not
    // set one by one follow the monitor that holds the window's centre.
    void set_monitors(std::vector<Monitor> monitors);
    std::vector<Monitor> monitors() const;
    MemoryNodePtr window_by_handle(NativeHandle handle) const;
    // Top-level windows, front first.
    std::vector<MemoryNodePtr> windows() const;
    bool is_topmost(NativeHandle window) const;
    // The element with the keyboard focus: the foreground window's focused element.
    MemoryNodePtr focused() const;

    long add_process(const std::string& image_name);
    // A process with a given id, as a reproduced desktop needs; later ids stay clear of it.
    void add_process(long pid, const std::string& image_name);
    // Ends a process and closes its windows.
    void end_process(long pid);
    // The program file a process was started from, as list_processes reports it.
    void set_process_path(long pid, const std::string& path);
    // A process that does not answer (busy or hung): reads inside its windows throw ClientBusy,
    // as UI Automation's time-out does, while the windows' own properties still read.
    void set_process_busy(long pid, bool busy);
    // The operator locks the session (Win+L) or unlocks it. While it is locked synthetic
    // input is refused (InputNotDelivered) and captures fail, as on Windows.
    void lock_session(bool locked);
    // Locked now and unlocked once the desktop's clock has moved on by `seconds`.
    void lock_session_for(double seconds);
    // A process's integrity level (Medium until set), and this program's: a client started
    // "as administrator" runs High.
    void set_process_integrity(long pid, Integrity level);
    void set_own_integrity(Integrity level);
    // A process this user may not end (another user's, or one running elevated).
    void protect_process(long pid);

    using StartHook = std::function<bool(const std::string& path, const std::vector<std::string>& args)>;
    using MoveHook = std::function<void(MemoryNode& window)>;
    void on_start_program(StartHook hook);
    // Opening a path through the shell; the hook gives true when it started something (a
    // model of a program whose file was opened). Every path is recorded either way.
    using OpenPathHook = std::function<bool(const std::string& path)>;
    void on_open_path(OpenPathHook hook);
    // Called after a window was moved or resized, so a model can lay it out again.
    void on_window_moved(MoveHook hook);
    // Called after each synthetic input has acted; a scenario uses it to have the operator
    // step in at a given moment (click into another window between two of the program's inputs).
    void on_input(std::function<void(const InputEvent&)> hook);
    // Another program copies text: it owns the clipboard then, with a new sequence number.
    void program_copies(long pid, const std::string& text);
    // Another program keeps the clipboard open: until it lets go, writes fail and reads find
    // nothing, as OpenClipboard fails.
    void program_holds_clipboard(bool holds);
    // Called after each change of the clipboard (this program's writes included), with its
    // new sequence number; a scenario's operator copies something at a chosen moment.
    void on_clipboard(std::function<void(std::uint64_t sequence)> hook);
    // Called on every property or children read of any node; tests use it to make reads slow.
    void on_read(std::function<void(const MemoryNode&)> hook);

    std::vector<InputEvent> inputs() const;
    // The inputs recorded from position `first` on, and how many there are in all; a watcher
    // reads only what is new.
    std::vector<InputEvent> inputs_since(std::size_t first) const;
    std::size_t input_count() const;
    void clear_inputs();
    std::vector<std::string> opened_paths() const;
    std::vector<std::pair<NativeHandle, unsigned>> language_requests() const;
    // The DPI a window reports, as the screen scaling of its monitor sets it; kDefaultDpi
    // until set.
    void set_window_dpi(NativeHandle window, unsigned dpi);
    std::vector<std::string> started_programs() const;

    // The tree's lock: every node operation takes it; hooks run under it, so a model may
    // change the tree from a hook. Recursive for that reason.
    std::recursive_mutex& mutex() const { return mutex_; }

private:
    friend class MemoryNode;
    MemoryNodePtr hit_test(Point p) const;
    void record(InputEvent e);
    void bring_to_front(const MemoryNodePtr& window);
    // Makes a window the foreground window (and front-most) regardless of the rule.
    void activate(const MemoryNodePtr& window);
    // Whether a window of this process may take the foreground now.
    bool may_take_foreground(long pid) const;
    MemoryNodePtr foreground() const;
    bool on_monitor_locked(Point p) const;
    void notify_read(const MemoryNode& node) const;

    Clock& clock_;
    Size screen_;
    mutable std::recursive_mutex mutex_;
    MemoryNodePtr root_;
    std::weak_ptr<MemoryNode> foreground_;
    bool operator_holds_foreground_ = false;
    std::vector<Monitor> monitors_;
    Point pointer_;
    std::optional<std::string> clipboard_;
    std::uint64_t clipboard_sequence_ = 0;
    long clipboard_owner_ = 0;
    bool clipboard_held_ = false;
    bool in_clipboard_hook_ = false;
    std::function<void(std::uint64_t)> clipboard_hook_;
    void clipboard_changed(long owner);
    std::vector<InputEvent> inputs_;
    std::vector<std::string> opened_paths_;
    std::vector<std::string> started_programs_;
    std::vector<std::pair<NativeHandle, unsigned>> language_requests_;
    std::map<long, std::string> processes_;
    std::map<long, std::string> process_paths_;
    std::set<long> protected_processes_;
    std::set<long> busy_processes_;
    std::map<long, Integrity> integrity_;
    Integrity own_integrity_ = Integrity::Medium;
    bool session_locked_ = false;
    std::optional<double> unlocks_at_;  // steady seconds
    // Refuses synthetic input while the session is locked.
    void check_unlocked();
    bool locked_now();
    std::map<NativeHandle, unsigned> window_dpi_;
    long next_pid_ = 1000;
    NativeHandle next_handle_ = 0x10010;
    StartHook start_hook_;
    OpenPathHook open_hook_;
    MoveHook move_hook_;
    std::function<void(const MemoryNode&)> read_hook_;
    std::function<void(const InputEvent&)> input_hook_;
    // Tells the input hook about the last input once it has acted.
    void input_done();
    struct AfterInput;
};

}  // namespace korvane::platform::memory
