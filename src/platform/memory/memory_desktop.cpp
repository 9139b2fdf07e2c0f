#include "platform/memory/memory_desktop.h"

#include "platform/clock.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/png_writer.h"

namespace korvane::platform::memory {

namespace {
using Lock = std::lock_guard<std::recursive_mutex>;

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

class NoScope final : public ThreadScope {};

InputEvent event_of(InputEvent::Kind kind) {
    InputEvent e;
    e.kind = kind;
    return e;
}
}  // namespace

// ---------------------------------------------------------------- MemoryElement

// A found element: the node, with the properties read when it was found. Name, class,
// automation ID, type, process and window stay as read; everything else reads the node.
class MemoryElement final : public ElementNode {
public:
    MemoryElement(MemoryNodePtr node, NodeProps props, long pid, NativeHandle handle)
        : node_(std::move(node)), props_(std::move(props)), pid_(pid), handle_(handle) {}

    std::string name() const override { return as_read(props_.name); }
    std::string class_name() const override { return as_read(props_.class_name); }
    std::string automation_id() const override { return as_read(props_.automation_id); }
    ControlType control_type() const override { return as_read(props_.type); }
    long process_id() const override { return as_read(pid_); }
    NativeHandle native_window_handle() const override { return as_read(handle_); }
    Rect bounding_rectangle() const override { return node_->bounding_rectangle(); }
    Rect on_screen_rectangle() const override { return node_->on_screen_rectangle(); }
    NativeHandle host_window() const override { return node_->host_window(); }
    std::vector<NodePtr> children() const override { return node_->children(); }
    bool is_alive() const override { return node_->is_alive(); }
    void set_focus() override { node_->set_focus(); }
    void set_value(const std::string& text) override { node_->set_value(text); }
    std::string value() const override { return node_->value(); }
    std::optional<double> vertical_scroll_percent() const override { return node_->vertical_scroll_percent(); }
    bool same_as(const ElementNode& other) const override { return node_->same_as(other); }
    NodePtr refreshed() const override { return node_->refreshed(); }

    const MemoryNodePtr& node() const { return node_; }

private:
    // A gone or unreadable element still refuses the read, as the model's node does.
    template <typename T>
    T as_read(const T& value) const {
        return node_->read([&] { return value; });
    }

    MemoryNodePtr node_;
    NodeProps props_;
    long pid_;
    NativeHandle handle_;
};

// ---------------------------------------------------------------- MemoryNode

MemoryNode::MemoryNode(MemoryDesktop& desktop, NodeProps props, std::weak_ptr<MemoryNode> parent)
    : desktop_(&desktop), props_(std::move(props)), parent_(std::move(parent)) {}

std::recursive_mutex& MemoryNode::tree_mutex() const { return desktop_->mutex_; }

void MemoryNode::check_readable() const {
    desktop_->notify_read(*this);
    if (!is_alive()) throw ElementUnavailable("element \"" + props_.name + "\" is no longer available");
    if (unreadable_) throw ElementUnavailable("element \"" + props_.name + "\" cannot be read");
    // A top-level window's own properties come from the system; what lies inside it asks
    // its process, which does not answer while busy.
    if (pid_ && desktop_->busy_processes_.count(pid_) && parent_.lock() != desktop_->root_) throw_busy();
}

void MemoryNode::throw_busy() const {
    throw ClientBusy("element \"" + props_.name + "\": its process did not answer in time");
}

std::string MemoryNode::name() const { return read([&] { return props_.name; }); }

std::string MemoryNode::class_name() const { return read([&] { return props_.class_name; }); }

std::string MemoryNode::automation_id() const { return read([&] { return props_.automation_id; }); }

ControlType MemoryNode::control_type() const { return read([&] { return props_.type; }); }

Rect MemoryNode::bounding_rectangle() const { return read([&] { return props_.rect; }); }

long MemoryNode::process_id() const { return read([&] { return pid_; }); }

NativeHandle MemoryNode::native_window_handle() const { return read([&] { return handle_; }); }

NativeHandle MemoryNode::host_window() const {
    return read([&] {
        const MemoryNodePtr top = top_window();
        return top ? top->handle_ : NativeHandle{0};
    });
}

namespace {
Rect intersection(const Rect& a, const Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}
bool empty(const Rect& r) { return r.width() <= 0 || r.height() <= 0; }
}  // namespace

Rect MemoryNode::on_screen_rectangle() const {
    return read([&] {
        const Rect r = props_.rect;
        auto refuse = [&](const std::string& why) -> Rect {
            throw ElementUnavailable(std::string(control_type_name(props_.type)) + " \"" + props_.name +
                                     "\" is not on the screen (" + why + ")");
        };
        if (unclickable(r)) return refuse("minimised, scrolled out of view or not laid out");
        Rect shown = r;
        for (const MemoryNode* n = this; n && n != desktop_->root_.get(); n = n->parent_.lock().get()) {
            if (n->hidden_) return refuse("hidden");
            if (n->restored_rect_) return refuse("its window is minimised");
            // Parents with an area clip what they hold, as a list clips the rows scrolled out of it.
            if (n != this && !empty(n->props_.rect)) shown = intersection(shown, n->props_.rect);
        }
        if (empty(shown)) return refuse("scrolled out of view");
        for (const Monitor& m : desktop_->monitors_)
            if (!empty(intersection(shown, m.area))) return r;
        return refuse("on no monitor");
    });
}

std::vector<NodePtr> MemoryNode::children() const {
    // A hidden element, or one that has not appeared yet, is not in the tree, as a hidden
    // window is not in the platform's.
    const double now = desktop_->clock().steady_seconds();
    return read([&] {
        if (pid_ && desktop_->busy_processes_.count(pid_)) throw_busy();
        std::vector<NodePtr> shown;
        shown.reserve(children_.size());
        for (const MemoryNodePtr& c : children_)
            if (c->shown_at(now)) shown.push_back(c->found());
        return shown;
    });
}

bool MemoryNode::is_alive() const {
    Lock lock(desktop_->mutex_);
    if (!alive_) return false;
    // Gone with a node that has disappeared, as a closed panel takes its controls with it.
    const double now = desktop_->clock().steady_seconds();
    for (const MemoryNode* n = this; n; n = n->parent_.lock().get())
        if (now >= n->disappears_at_) return false;
    return true;
}

void MemoryNode::set_focus() {
    Lock lock(desktop_->mutex_);
    check_readable();
    if (const MemoryNodePtr top = top_window()) {
        top->focus_within_ = weak_from_this();
        // Focusing through UI Automation brings the window forward where the foreground rule lets it.
        if (desktop_->foreground() != top && desktop_->may_take_foreground(top->pid_)) desktop_->activate(top);
    }
    if (focus_hook_) focus_hook_(*this);
}

void MemoryNode::set_value(const std::string& text) {
    Lock lock(desktop_->mutex_);
    check_readable();
    if (!value_pattern_ || (props_.type != ControlType::Edit && props_.type != ControlType::ComboBox &&
                            props_.type != ControlType::Document))
        throw ValueNotSupported(std::string(control_type_name(props_.type)) + " \"" + props_.name +
                                "\" has no value to set");
    edit_.assign(text);
    if (value_hook_) value_hook_(*this, text);
}

void MemoryNode::set_value_pattern(bool has) {
    Lock lock(desktop_->mutex_);
    value_pattern_ = has;
}

bool MemoryNode::same_as(const ElementNode& other) const {
    if (const auto* e = dynamic_cast<const MemoryElement*>(&other)) return e->node().get() == this;
    return this == &other;
}

NodePtr MemoryNode::found() const {
    return std::make_shared<MemoryElement>(std::const_pointer_cast<MemoryNode>(shared_from_this()), props_, pid_,
                                           handle_);
}

NodePtr MemoryNode::refreshed() const {
    return read([&] { return found(); });
}

MemoryNodePtr MemoryNode::make_child(const NodeProps& props) {
    auto child = MemoryNodePtr(new MemoryNode(*desktop_, props, weak_from_this()));
    child->pid_ = pid_;
    return child;
}

MemoryNodePtr MemoryNode::add_child(const NodeProps& props) {
    Lock lock(desktop_->mutex_);
    auto child = make_child(props);
    children_.push_back(child);
    return child;
}

MemoryNodePtr MemoryNode::insert_child(std::size_t index, const NodeProps& props) {
    Lock lock(desktop_->mutex_);
    auto child = make_child(props);
    children_.insert(children_.begin() + static_cast<long>(std::min(index, children_.size())), child);
    return child;
}

void MemoryNode::mark_dead() {
    alive_ = false;
    for (auto& c : children_) c->mark_dead();
}

void MemoryNode::remove_child(const MemoryNodePtr& child) {
    Lock lock(desktop_->mutex_);
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    (*it)->mark_dead();
    children_.erase(it);
}

void MemoryNode::remove_all_children() {
    Lock lock(desktop_->mutex_);
    for (auto& c : children_) c->mark_dead();
    children_.clear();
}

void MemoryNode::remove() {
    Lock lock(desktop_->mutex_);
    if (auto p = parent_.lock()) p->remove_child(shared_from_this());
}

std::vector<MemoryNodePtr> MemoryNode::memory_children() const {
    Lock lock(desktop_->mutex_);
    return children_;
}

MemoryNodePtr MemoryNode::parent() const {
    Lock lock(desktop_->mutex_);
    return parent_.lock();
}

MemoryNodePtr MemoryNode::top_window() const {
    Lock lock(desktop_->mutex_);
    MemoryNodePtr node = std::const_pointer_cast<MemoryNode>(shared_from_this());
    for (;;) {
        MemoryNodePtr up = node->parent_.lock();
        if (!up || up == desktop_->root_) return up ? node : nullptr;
        node = up;
    }
}

void MemoryNode::set_name(const std::string& name) {
    Lock lock(desktop_->mutex_);
    props_.name = name;
}

void MemoryNode::set_class_name(const std::string& class_name) {
    Lock lock(desktop_->mutex_);
    props_.class_name = class_name;
}

void MemoryNode::set_automation_id(const std::string& id) {
    Lock lock(desktop_->mutex_);
    props_.automation_id = id;
}

void MemoryNode::set_rect(const Rect& rect) {
    Lock lock(desktop_->mutex_);
    props_.rect = rect;
}

void MemoryNode::offset(long dx, long dy) {
    Lock lock(desktop_->mutex_);
    props_.rect.left += dx;
    props_.rect.right += dx;
    props_.rect.top += dy;
    props_.rect.bottom += dy;
    for (auto& c : children_) c->offset(dx, dy);
}

void MemoryNode::set_process_id(long pid) {
    Lock lock(desktop_->mutex_);
    pid_ = pid;
}

std::string MemoryNode::value() const {
    Lock lock(desktop_->mutex_);
    return edit_.text;
}

std::optional<double> MemoryNode::vertical_scroll_percent() const {
    return read([&] { return desktop_->clock().steady_seconds() < scroll_at_ ? scroll_before_ : scroll_; });
}

void MemoryNode::set_vertical_scroll(std::optional<double> percent, double after) {
    Lock lock(desktop_->mutex_);
    const double now = desktop_->clock().steady_seconds();
    // A position not yet shown is dropped for the newer one.
    if (now >= scroll_at_) scroll_before_ = scroll_;
    scroll_ = percent;
    scroll_at_ = now + after;
}

void MemoryNode::assign_value(const std::string& text) {
    Lock lock(desktop_->mutex_);
    edit_.assign(text);
}

void MemoryNode::set_unreadable(bool unreadable) {
    Lock lock(desktop_->mutex_);
    unreadable_ = unreadable;
}

void MemoryNode::set_hidden(bool hidden) {
    Lock lock(desktop_->mutex_);
    hidden_ = hidden;
}

void MemoryNode::appear_after(double seconds) {
    const double at = desktop_->clock().steady_seconds() + seconds;
    std::lock_guard<std::recursive_mutex> lock(tree_mutex());
    appears_at_ = at;
}

void MemoryNode::disappear_after(double seconds) {
    const double at = desktop_->clock().steady_seconds() + seconds;
    std::lock_guard<std::recursive_mutex> lock(tree_mutex());
    disappears_at_ = at;
}

bool MemoryNode::hidden() const {
    Lock lock(desktop_->mutex_);
    return hidden_;
}

void MemoryNode::on_click(ClickHook hook) { set_hook(click_hook_, std::move(hook)); }
void MemoryNode::on_value(ValueHook hook) { set_hook(value_hook_, std::move(hook)); }
void MemoryNode::on_key(KeyHook hook) { set_hook(key_hook_, std::move(hook)); }
void MemoryNode::on_text(TextHook hook) { set_hook(text_hook_, std::move(hook)); }
void MemoryNode::on_wheel(WheelHook hook) { set_hook(wheel_hook_, std::move(hook)); }
void MemoryNode::on_focus(FocusHook hook) { set_hook(focus_hook_, std::move(hook)); }
void MemoryNode::on_moved(MovedHook hook) { set_hook(moved_hook_, std::move(hook)); }

// ---------------------------------------------------------------- MemoryDesktop

// Runs the input hook once an input has acted, whichever way the input's code returns.
struct MemoryDesktop::AfterInput {
    MemoryDesktop& desktop;
    ~AfterInput() { desktop.input_done(); }
};

MemoryDesktop::MemoryDesktop(Clock& clock, Size screen)
    : clock_(clock), screen_(screen), monitors_{Monitor{Rect{0, 0, screen.width, screen.height}, kDefaultDpi}} {
    root_ = MemoryNodePtr(new MemoryNode(*this, NodeProps{"桌面 1", "#32769", "", ControlType::Pane,
                                                          Rect{0, 0, screen.width, screen.height}},
                                         {}));
}

MemoryDesktop::~MemoryDesktop() {
    // Hooks may hold handles on nodes; drop them so the tree is freed.
    std::vector<MemoryNodePtr> stack{root_};
    while (!stack.empty()) {
        auto n = stack.back();
        stack.pop_back();
        n->click_hook_ = nullptr;
        n->value_hook_ = nullptr;
        n->key_hook_ = nullptr;
        n->text_hook_ = nullptr;
        n->wheel_hook_ = nullptr;
        n->focus_hook_ = nullptr;
        n->moved_hook_ = nullptr;
        for (auto& c : n->children_) stack.push_back(c);
    }
}

NodePtr MemoryDesktop::root() { return root_->refreshed(); }

std::unique_ptr<ThreadScope> MemoryDesktop::enter_thread() { return std::make_unique<NoScope>(); }

void MemoryDesktop::notify_read(const MemoryNode& node) const {
    if (read_hook_) read_hook_(node);
}

void MemoryDesktop::on_input(std::function<void(const InputEvent&)> hook) {
    Lock lock(mutex_);
    input_hook_ = std::move(hook);
}

void MemoryDesktop::input_done() {
    if (!input_hook_ || inputs_.empty()) return;
    const auto hook = input_hook_;
    hook(inputs_.back());
}

void MemoryDesktop::on_read(std::function<void(const MemoryNode&)> hook) {
    Lock lock(mutex_);
    read_hook_ = std::move(hook);
}

void MemoryDesktop::record(InputEvent e) {
    e.point = pointer_;
    if (e.kind == InputEvent::Kind::Key || e.kind == InputEvent::Kind::Text) {
        if (const MemoryNodePtr fg = foreground()) e.window = fg->handle_;
    } else if (e.kind != InputEvent::Kind::Move) {
        if (const MemoryNodePtr hit = hit_test(pointer_))
            if (const MemoryNodePtr top = hit->top_window()) e.window = top->handle_;
    }
    inputs_.push_back(std::move(e));
}

MemoryNodePtr MemoryDesktop::hit_test(Point p) const {
    const double now = clock_.steady_seconds();
    for (const auto& window : root_->children_) {
        if (!window->shown_at(now) || !window->props_.rect.contains(p.x, p.y)) continue;
        // Descend into the last child containing the point: later siblings lie on top.
        MemoryNodePtr node = window;
        for (;;) {
            MemoryNodePtr next;
            for (auto it = node->children_.rbegin(); it != node->children_.rend(); ++it)
                if ((*it)->shown_at(now) && (*it)->props_.rect.contains(p.x, p.y)) {
                    next = *it;
                    break;
                }
            if (!next) return node;
            node = next;
        }
    }
    return nullptr;
}

void MemoryDesktop::bring_to_front(const MemoryNodePtr& window) {
    auto& wins = root_->children_;
    auto it = std::find(wins.begin(), wins.end(), window);
    if (it == wins.end()) return;
    wins.erase(it);
    // Always-on-top windows stay in front of the others.
    auto pos = wins.begin();
    if (!window->topmost_)
        while (pos != wins.end() && (*pos)->topmost_) ++pos;
    wins.insert(pos, window);
}

bool MemoryDesktop::on_monitor_locked(Point p) const {
    for (const Monitor& m : monitors_)
        if (m.area.contains(p.x, p.y)) return true;
    return false;
}

bool MemoryDesktop::move_pointer(Point p) {
    Lock lock(mutex_);
    if (locked_now()) return false;  // the locked screen keeps the pointer
    const bool reached = on_monitor_locked(p);
    if (reached) {
        pointer_ = p;
    } else {
        // The pointer cannot leave the monitors: it stops at the nearest point of one.
        long best = -1;
        for (const Monitor& m : monitors_) {
            const Point q{std::max(m.area.left, std::min(p.x, m.area.right - 1)),
                          std::max(m.area.top, std::min(p.y, m.area.bottom - 1))};
            const long d = std::abs(q.x - p.x) + std::abs(q.y - p.y);
            if (best < 0 || d < best) {
                best = d;
                pointer_ = q;
            }
        }
    }
    record(event_of(InputEvent::Kind::Move));
    return reached;
}

bool MemoryDesktop::on_monitor(Point p) {
    Lock lock(mutex_);
    return on_monitor_locked(p);
}

TopWindow MemoryDesktop::window_at(Point p) {
    Lock lock(mutex_);
    if (!on_monitor_locked(p)) return {};
    const MemoryNodePtr hit = hit_test(p);
    const MemoryNodePtr top = hit ? hit->top_window() : nullptr;
    return top ? TopWindow{top->handle_, top->pid_} : TopWindow{};
}

TopWindow MemoryDesktop::top_window_of(NativeHandle window) {
    Lock lock(mutex_);
    const MemoryNodePtr w = window_by_handle(window);
    return w ? TopWindow{w->handle_, w->pid_} : TopWindow{};
}

NativeHandle MemoryDesktop::front_window_of(long pid) {
    Lock lock(mutex_);
    const double now = clock_.steady_seconds();
    for (const auto& w : root_->children_)
        if (w->pid_ == pid && w->shown_at(now)) return w->handle_;
    return 0;
}

MemoryNodePtr MemoryDesktop::foreground() const {
    MemoryNodePtr fg = foreground_.lock();
    if (fg && fg->alive_ && !fg->hidden_ && !fg->restored_rect_) return fg;
    // The foreground window closed, hid or was minimised: the next window in front has it.
    const double now = clock_.steady_seconds();
    for (const auto& w : root_->children_)
        if (w->shown_at(now) && !w->restored_rect_) return w;
    return nullptr;
}

bool MemoryDesktop::may_take_foreground(long pid) const {
    if (!operator_holds_foreground_) return true;
    const MemoryNodePtr fg = foreground();
    return !fg || fg->pid_ == pid;
}

void MemoryDesktop::activate(const MemoryNodePtr& window) {
    if (window->restored_rect_) restore(window->handle_);
    bring_to_front(window);
    foreground_ = window;
}

void MemoryDesktop::operator_works_in(NativeHandle window) {
    Lock lock(mutex_);
    if (auto w = window_by_handle(window)) {
        activate(w);
        operator_holds_foreground_ = true;
    }
}

void MemoryDesktop::operator_lets_go() {
    Lock lock(mutex_);
    operator_holds_foreground_ = false;
}

bool MemoryDesktop::minimise(NativeHandle window) {
    Lock lock(mutex_);
    const MemoryNodePtr w = window_by_handle(window);
    if (!w) return false;
    if (w->restored_rect_) return true;
    constexpr long kParked = -32000;
    const Rect r = w->props_.rect;
    w->offset(kParked - r.left, kParked - r.top);
    w->props_.rect.right = kParked + 160;
    w->props_.rect.bottom = kParked + 28;
    w->restored_rect_ = r;
    return true;
}

bool MemoryDesktop::restore(NativeHandle window) {
    Lock lock(mutex_);
    const MemoryNodePtr w = window_by_handle(window);
    if (!w) return false;
    if (!w->restored_rect_) return true;
    const Rect r = *w->restored_rect_;
    w->restored_rect_.reset();
    w->offset(r.left - w->props_.rect.left, r.top - w->props_.rect.top);
    w->props_.rect = r;
    return true;
}

bool MemoryDesktop::minimised(NativeHandle window) const {
    Lock lock(mutex_);
    const MemoryNodePtr w = window_by_handle(window);
    return w && w->restored_rect_;
}

void MemoryDesktop::set_monitors(std::vector<Monitor> monitors) {
    Lock lock(mutex_);
    if (!monitors.empty()) monitors_ = std::move(monitors);
}

std::vector<Monitor> MemoryDesktop::monitors() const {
    Lock lock(mutex_);
    return monitors_;
}

Point MemoryDesktop::pointer_position() {
    Lock lock(mutex_);
    return pointer_;
}

void MemoryDesktop::click(MouseButton button) {
    Lock lock(mutex_);
    check_unlocked();
    const AfterInput after{*this};
    InputEvent e = event_of(InputEvent::Kind::Click);
    e.button = button;
    record(e);
    MemoryNodePtr target = hit_test(pointer_);
    if (!target) return;
    // A click activates the window it lands in, whatever the foreground rule says.
    if (auto window = target->top_window()) {
        activate(window);
        window->focus_within_ = target;
        operator_holds_foreground_ = false;
    }
    target->edit_.caret_to_end();  // a click past the text, as the elements have no glyphs
    // The click goes to the nearest element that handles clicks, as a real control's
    // parent handles clicks on its decoration.
    for (MemoryNodePtr n = target; n; n = n->parent_.lock())
        if (n->click_hook_) {
            auto hook = n->click_hook_;
            hook(*target, button);
            return;
        }
}

void MemoryDesktop::wheel(int delta) {
    Lock lock(mutex_);
    check_unlocked();
    InputEvent e = event_of(InputEvent::Kind::Wheel);
    e.delta = delta;
    record(e);
    MemoryNodePtr target = hit_test(pointer_);
    for (MemoryNodePtr n = target; n; n = n->parent_.lock())
        if (n->wheel_hook_) {
            auto hook = n->wheel_hook_;
            hook(*target, delta);
            return;
        }
}

void MemoryDesktop::press_key(Key key, unsigned modifiers) {
    Lock lock(mutex_);
    check_unlocked();
    const AfterInput after{*this};
    InputEvent e = event_of(InputEvent::Kind::Key);
    e.key = key;
    e.modifiers = modifiers;
    record(e);
    MemoryNodePtr target = focused();
    if (!target) return;
    for (MemoryNodePtr n = target; n; n = n->parent_.lock())
        if (n->key_hook_) {
            auto hook = n->key_hook_;
            hook(*target, key, modifiers);
            return;
        }
    // With nobody handling it, an edit edits by itself; its copy takes the clipboard for its
    // process.
    if (target->props_.type == ControlType::Edit) {
        const std::optional<std::string> before = clipboard_;
        std::optional<std::string> clipboard = clipboard_held_ ? std::nullopt : clipboard_;
        target->edit_.key(key, modifiers, clipboard);
        if (!clipboard_held_ && clipboard != before) {
            clipboard_ = clipboard;
            clipboard_changed(target->pid_);
        }
    }
}

void MemoryDesktop::type_text(const std::string& utf8) {
    Lock lock(mutex_);
    check_unlocked();
    const AfterInput after{*this};
    InputEvent e = event_of(InputEvent::Kind::Text);
    e.text = utf8;
    record(e);
    MemoryNodePtr target = focused();
    if (!target) return;
    for (MemoryNodePtr n = target; n; n = n->parent_.lock())
        if (n->text_hook_) {
            auto hook = n->text_hook_;
            hook(*target, utf8);
            return;
        }
    if (target->props_.type == ControlType::Edit) target->edit_.insert(utf8);
}

Size MemoryDesktop::screen_size() {
    Lock lock(mutex_);
    const Rect& primary = monitors_.front().area;
    return {primary.width(), primary.height()};
}

bool MemoryDesktop::move_window(NativeHandle window, long x, long y, long width, long height) {
    Lock lock(mutex_);
    auto w = window_by_handle(window);
    if (!w) return false;
    w->offset(x - w->props_.rect.left, y - w->props_.rect.top);
    w->props_.rect.right = x + width;
    w->props_.rect.bottom = y + height;
    if (w->moved_hook_) {
        auto hook = w->moved_hook_;
        hook(*w);
    }
    if (move_hook_) move_hook_(*w);
    return true;
}

bool MemoryDesktop::set_topmost(NativeHandle window, bool topmost) {
    Lock lock(mutex_);
    auto w = window_by_handle(window);
    if (!w) return false;
    w->topmost_ = topmost;
    bring_to_front(w);
    return true;
}

bool MemoryDesktop::set_foreground(NativeHandle window) {
    Lock lock(mutex_);
    auto w = window_by_handle(window);
    if (!w || w->hidden_) return false;
    // Windows lets no background process take the foreground while the operator works elsewhere.
    if (foreground() != w && !may_take_foreground(w->pid_)) return false;
    activate(w);
    return true;
}

NativeHandle MemoryDesktop::foreground_window() {
    Lock lock(mutex_);
    const MemoryNodePtr fg = foreground();
    return fg ? fg->handle_ : 0;
}

unsigned MemoryDesktop::window_dpi(NativeHandle window) {
    Lock lock(mutex_);
    const auto it = window_dpi_.find(window);
    if (it != window_dpi_.end()) return it->second;
    const MemoryNodePtr w = window_by_handle(window);
    if (!w) return kDefaultDpi;
    const Rect r = w->restored_rect_ ? *w->restored_rect_ : w->props_.rect;
    for (const Monitor& m : monitors_)
        if (m.area.contains((r.left + r.right) / 2, (r.top + r.bottom) / 2)) return m.dpi;
    return monitors_.front().dpi;
}

void MemoryDesktop::set_window_dpi(NativeHandle window, unsigned dpi) {
    Lock lock(mutex_);
    window_dpi_[window] = dpi;
}

bool MemoryDesktop::post_input_language_request(NativeHandle window, unsigned language_id) {
    Lock lock(mutex_);
    if (!window_by_handle(window)) return false;
    language_requests_.emplace_back(window, language_id);
    return true;
}

std::optional<std::uint64_t> MemoryDesktop::set_clipboard_text(const std::string& text) {
    Lock lock(mutex_);
    if (clipboard_held_) return std::nullopt;
    clipboard_ = text;
    // This program's writes leave no owner, as the Windows adapter's window closes after each.
    const std::uint64_t ours = clipboard_sequence_ + 1;
    clipboard_changed(0);
    return ours;
}

std::optional<std::string> MemoryDesktop::clipboard_text() {
    Lock lock(mutex_);
    if (clipboard_held_) return std::nullopt;
    return clipboard_;
}

std::uint64_t MemoryDesktop::clipboard_sequence() {
    Lock lock(mutex_);
    return clipboard_sequence_;
}

long MemoryDesktop::clipboard_owner() {
    Lock lock(mutex_);
    return clipboard_owner_;
}

void MemoryDesktop::program_copies(long pid, const std::string& text) {
    Lock lock(mutex_);
    clipboard_ = text;
    clipboard_changed(pid);
}

void MemoryDesktop::lock_session(bool locked) {
    Lock lock(mutex_);
    session_locked_ = locked;
    unlocks_at_.reset();
}

void MemoryDesktop::lock_session_for(double seconds) {
    Lock lock(mutex_);
    session_locked_ = true;
    unlocks_at_ = clock_.steady_seconds() + seconds;
}

bool MemoryDesktop::locked_now() {
    if (session_locked_ && unlocks_at_ && clock_.steady_seconds() >= *unlocks_at_) lock_session(false);
    return session_locked_;
}

bool MemoryDesktop::session_locked() {
    Lock lock(mutex_);
    return locked_now();
}

void MemoryDesktop::check_unlocked() {
    if (locked_now()) throw InputNotDelivered("会话已锁定，输入未送达");
}

Integrity MemoryDesktop::process_integrity(long pid) {
    Lock lock(mutex_);
    if (!processes_.count(pid)) return Integrity::Unknown;
    const auto it = integrity_.find(pid);
    return it == integrity_.end() ? Integrity::Medium : it->second;
}

Integrity MemoryDesktop::own_integrity() {
    Lock lock(mutex_);
    return own_integrity_;
}

void MemoryDesktop::set_process_integrity(long pid, Integrity level) {
    Lock lock(mutex_);
    integrity_[pid] = level;
}

void MemoryDesktop::set_own_integrity(Integrity level) {
    Lock lock(mutex_);
    own_integrity_ = level;
}

void MemoryDesktop::set_process_busy(long pid, bool busy) {
    Lock lock(mutex_);
    if (busy)
        busy_processes_.insert(pid);
    else
        busy_processes_.erase(pid);
}

void MemoryDesktop::program_holds_clipboard(bool holds) {
    Lock lock(mutex_);
    clipboard_held_ = holds;
}

void MemoryDesktop::on_clipboard(std::function<void(std::uint64_t)> hook) {
    Lock lock(mutex_);
    clipboard_hook_ = std::move(hook);
}

void MemoryDesktop::clipboard_changed(long owner) {
    ++clipboard_sequence_;
    clipboard_owner_ = owner;
    if (!clipboard_hook_ || in_clipboard_hook_) return;
    in_clipboard_hook_ = true;
    auto hook = clipboard_hook_;
    hook(clipboard_sequence_);
    in_clipboard_hook_ = false;
}

std::vector<ProcessInfo> MemoryDesktop::list_processes(const std::string& image_name) {
    Lock lock(mutex_);
    std::vector<ProcessInfo> out;
    for (const auto& [pid, image] : processes_) {
        // No name lists every process, as on Windows.
        if (!image_name.empty() && lower(image) != lower(image_name)) continue;
        const auto path = process_paths_.find(pid);
        out.push_back({pid, image, path == process_paths_.end() ? std::string() : path->second});
    }
    return out;
}

int MemoryDesktop::kill_processes(const std::string& image_name) {
    Lock lock(mutex_);
    int n = 0;
    if (image_name.empty()) return 0;  // ends no process, where listing gives them all
    for (const auto& p : list_processes(image_name))
        if (kill_process(p.pid)) ++n;
    return n;
}

bool MemoryDesktop::kill_process(long pid) {
    Lock lock(mutex_);
    if (!processes_.count(pid) || protected_processes_.count(pid)) return false;
    end_process(pid);
    return true;
}

void MemoryDesktop::set_process_path(long pid, const std::string& path) {
    Lock lock(mutex_);
    process_paths_[pid] = path;
}

void MemoryDesktop::protect_process(long pid) {
    Lock lock(mutex_);
    protected_processes_.insert(pid);
}

bool MemoryDesktop::start_program(const std::string& path, const std::vector<std::string>& args) {
    Lock lock(mutex_);
    started_programs_.push_back(path);
    return start_hook_ ? start_hook_(path, args) : false;
}

bool MemoryDesktop::open_path(const std::string& path) {
    OpenPathHook hook;
    {
        Lock lock(mutex_);
        opened_paths_.push_back(path);
        hook = open_hook_;
    }
    // Outside the lock: a hook that starts a program builds its windows, which takes the
    // lock itself, possibly from another thread's point of view.
    if (hook) hook(path);
    return true;
}

bool MemoryDesktop::capture_screen(const Rect& area, const std::string& png_path) {
    const long w = area.width(), h = area.height();
    if (w <= 0 || h <= 0 || w > 10000 || h > 10000) return false;
    if (session_locked()) return false;
    // A flat picture tinted by the window under the area, enough to tell captures apart.
    std::uint8_t tint = 0x80;
    {
        Lock lock(mutex_);
        if (auto hit = hit_test({area.left + w / 2, area.top + h / 2}))
            tint = static_cast<std::uint8_t>(std::hash<std::string>{}(hit->props_.name) & 0xFF);
    }
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w * h * 3));
    for (std::size_t i = 0; i < pixels.size(); i += 3) {
        pixels[i] = tint;
        pixels[i + 1] = 0x60;
        pixels[i + 2] = static_cast<std::uint8_t>(0xFF - tint);
    }
    return write_png_rgb(png_path, static_cast<int>(w), static_cast<int>(h), pixels);
}

MemoryNodePtr MemoryDesktop::open_window(const NodeProps& props, long pid) {
    Lock lock(mutex_);
    auto w = root_->make_child(props);
    w->pid_ = pid;
    w->handle_ = next_handle_;
    next_handle_ += 0x10;
    if (may_take_foreground(pid)) {
        root_->children_.insert(root_->children_.begin(), w);
        activate(w);
    } else {
        // Not allowed in front: it opens just behind the operator's window.
        auto& wins = root_->children_;
        auto at = std::find(wins.begin(), wins.end(), foreground());
        wins.insert(at == wins.end() ? wins.begin() : at + 1, w);
    }
    return w;
}

MemoryNodePtr MemoryDesktop::window_by_handle(NativeHandle handle) const {
    Lock lock(mutex_);
    if (!handle) return nullptr;
    for (const auto& w : root_->children_)
        if (w->handle_ == handle) return w;
    return nullptr;
}

std::vector<MemoryNodePtr> MemoryDesktop::windows() const {
    Lock lock(mutex_);
    return root_->children_;
}

bool MemoryDesktop::is_topmost(NativeHandle window) const {
    Lock lock(mutex_);
    auto w = window_by_handle(window);
    return w && w->topmost_;
}

MemoryNodePtr MemoryDesktop::focused() const {
    Lock lock(mutex_);
    const MemoryNodePtr fg = foreground();
    if (!fg) return nullptr;
    MemoryNodePtr f = fg->focus_within_.lock();
    return f && f->alive_ ? f : nullptr;
}

long MemoryDesktop::add_process(const std::string& image_name) {
    Lock lock(mutex_);
    const long pid = next_pid_;
    next_pid_ += 4;
    processes_[pid] = image_name;
    return pid;
}

void MemoryDesktop::add_process(long pid, const std::string& image_name) {
    Lock lock(mutex_);
    processes_[pid] = image_name;
    next_pid_ = std::max(next_pid_, pid + 4);
}

void MemoryDesktop::end_process(long pid) {
    Lock lock(mutex_);
    processes_.erase(pid);
    process_paths_.erase(pid);
    protected_processes_.erase(pid);
    auto wins = root_->children_;
    for (auto& w : wins)
        if (w->pid_ == pid) root_->remove_child(w);
}

void MemoryDesktop::on_start_program(StartHook hook) {
    Lock lock(mutex_);
    start_hook_ = std::move(hook);
}

void MemoryDesktop::on_open_path(OpenPathHook hook) {
    Lock lock(mutex_);
    open_hook_ = std::move(hook);
}

void MemoryDesktop::on_window_moved(MoveHook hook) {
    Lock lock(mutex_);
    move_hook_ = std::move(hook);
}

std::vector<InputEvent> MemoryDesktop::inputs_since(std::size_t first) const {
    Lock lock(mutex_);
    if (first >= inputs_.size()) return {};
    return std::vector<InputEvent>(inputs_.begin() + static_cast<std::ptrdiff_t>(first), inputs_.end());
}

std::size_t MemoryDesktop::input_count() const {
    Lock lock(mutex_);
    return inputs_.size();
}

std::vector<InputEvent> MemoryDesktop::inputs() const {
    Lock lock(mutex_);
    return inputs_;
}

void MemoryDesktop::clear_inputs() {
    Lock lock(mutex_);
    inputs_.clear();
}

std::vector<std::string> MemoryDesktop::opened_paths() const {
    Lock lock(mutex_);
    return opened_paths_;
}

std::vector<std::pair<NativeHandle, unsigned>> MemoryDesktop::language_requests() const {
    Lock lock(mutex_);
    return language_requests_;
}

std::vector<std::string> MemoryDesktop::started_programs() const {
    Lock lock(mutex_);
    return started_programs_;
}

}  // namespace korvane::platform::memory
