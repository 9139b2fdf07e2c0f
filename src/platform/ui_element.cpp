#include "platform/ui_element.h"

#include <algorithm>
#include <functional>

#include "platform/clock.h"

namespace korvane::platform {

const char* control_type_name(ControlType type) {
    switch (type) {
        case ControlType::Window: return "Window";
        case ControlType::Button: return "Button";
        case ControlType::Edit: return "Edit";
        case ControlType::List: return "List";
        case ControlType::ListItem: return "ListItem";
        case ControlType::Group: return "Group";
        case ControlType::CheckBox: return "CheckBox";
        case ControlType::RadioButton: return "RadioButton";
        case ControlType::Text: return "Text";
        case ControlType::ToolBar: return "ToolBar";
        case ControlType::Pane: return "Pane";
        case ControlType::Image: return "Image";
        case ControlType::Menu: return "Menu";
        case ControlType::MenuItem: return "MenuItem";
        case ControlType::Document: return "Document";
        case ControlType::ComboBox: return "ComboBox";
        case ControlType::ScrollBar: return "ScrollBar";
        case ControlType::Hyperlink: return "Hyperlink";
        case ControlType::Tab: return "Tab";
        case ControlType::TabItem: return "TabItem";
        case ControlType::Custom: return "Custom";
        case ControlType::Other: break;
    }
    return "Other";
}

std::optional<ControlType> control_type_from_name(const std::string& name) {
    for (int t = static_cast<int>(ControlType::Other); t <= static_cast<int>(ControlType::Custom); ++t) {
        const auto type = static_cast<ControlType>(t);
        if (name == control_type_name(type)) return type;
    }
    return std::nullopt;
}

namespace {
struct KeyNameEntry {
    Key key;
    const char* name;
};
// Braced names as operators write them; the first name of a key is its canonical one.
constexpr KeyNameEntry kKeyNames[] = {
    {Key::Enter, "ENTER"},   {Key::Tab, "TAB"},         {Key::Escape, "ESC"},
    {Key::Escape, "ESCAPE"}, {Key::Backspace, "BACK"},  {Key::Backspace, "BACKSPACE"},
    {Key::Delete, "DEL"},    {Key::Delete, "DELETE"},   {Key::Space, "SPACE"},
    {Key::PageUp, "PGUP"},   {Key::PageUp, "PAGEUP"},   {Key::PageDown, "PGDN"},
    {Key::PageDown, "PAGEDOWN"}, {Key::Home, "HOME"},   {Key::End, "END"},
    {Key::Left, "LEFT"},     {Key::Up, "UP"},           {Key::Right, "RIGHT"},
    {Key::Down, "DOWN"},     {Key::F5, "F5"},           {Key::A, "A"},
    {Key::C, "C"},           {Key::F, "F"},             {Key::V, "V"},
    {Key::X, "X"},
};

std::string upper_ascii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}
}  // namespace

const char* key_name(Key key) {
    for (const auto& e : kKeyNames)
        if (e.key == key) return e.name;
    return "?";
}

std::optional<Key> key_from_name(const std::string& name) {
    const std::string upper = upper_ascii(name);
    for (const auto& e : kKeyNames)
        if (upper == e.name) return e.key;
    return std::nullopt;
}

std::vector<KeyStroke> parse_key_text(const std::string& text) {
    std::vector<KeyStroke> out;
    std::string run;
    auto flush = [&] {
        if (!run.empty()) out.push_back({std::nullopt, run});
        run.clear();
    };
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '{') {
            const auto close = text.find('}', i + 1);
            if (close != std::string::npos) {
                const std::string name = text.substr(i + 1, close - i - 1);
                if (auto key = key_from_name(name); key && name.size() > 1) {
                    flush();
                    out.push_back({key, {}});
                    i = close + 1;
                    continue;
                }
            }
        }
        run += text[i++];
    }
    flush();
    return out;
}

std::string Conditions::describe() const {
    std::string out;
    auto add = [&](const char* label, const std::optional<std::string>& v) {
        if (!v) return;
        if (!out.empty()) out += ", ";
        out += label;
        out += "=\"" + *v + "\"";
    };
    add("Name", name);
    add("ClassName", class_name);
    add("AutomationId", automation_id);
    return out;
}

UiElement::UiElement(Desktop& desktop, NodePtr node) : state_(std::make_shared<State>()) {
    state_->desktop = &desktop;
    state_->node = std::move(node);
}

UiElement UiElement::desktop_root(Desktop& desktop) { return UiElement(desktop, desktop.root()); }

bool UiElement::is_pending() const { return state_ && !state_->node && state_->lookup.has_value(); }

Desktop* UiElement::desktop() const { return state_ ? state_->desktop : nullptr; }

std::string UiElement::describe() const {
    if (!state_) return "(no element)";
    if (state_->lookup) {
        const ElementQuery& q = state_->lookup->query;
        std::string out = q.type ? control_type_name(*q.type) : "element";
        out += " [" + q.conditions.describe() + "]";
        if (q.max_depth) out += " within depth " + std::to_string(*q.max_depth);
        return out;
    }
    if (state_->node) {
        try {
            return std::string(control_type_name(state_->node->control_type())) + " \"" + state_->node->name() + "\"";
        } catch (const std::exception&) {
            return "(element no longer available)";
        }
    }
    return "(no element)";
}

bool ElementQuery::matches(const ElementNode& node) const {
    if (type && node.control_type() != *type) return false;
    const Conditions& c = conditions;
    if (c.name && node.name() != *c.name) return false;
    if (c.class_name && node.class_name() != *c.class_name) return false;
    if (c.automation_id && node.automation_id() != *c.automation_id) return false;
    return any_of.empty() ||
           std::any_of(any_of.begin(), any_of.end(), [&](const ElementQuery& q) { return q.matches(node); });
}

bool SearchDeadline::passed() const { return stopped() || (clock && clock->steady_seconds() >= at); }

bool unclickable(const Rect& r) {
    constexpr long kMinimisedPosition = -32000;
    return r.width() <= 0 || r.height() <= 0 || r.left <= kMinimisedPosition || r.top <= kMinimisedPosition;
}

Rect ElementNode::on_screen_rectangle() const {
    const Rect r = bounding_rectangle();
    if (unclickable(r))
        throw ElementUnavailable(std::string(control_type_name(control_type())) + " \"" + name() +
                                 "\" is not on the screen (minimised, scrolled out of view or not laid out)");
    return r;
}

namespace {

// Pre-order walk below start; `take` answers whether to stop at a match. The first part of
// the tree that did not answer is reported only when nothing was found.
void walk_below(const ElementNode& start, const ElementQuery& query, const SearchDeadline& deadline,
                const std::function<bool(const NodePtr&)>& take) {
    std::optional<ClientBusy> busy;
    bool any = false;
    bool done = false;
    std::function<void(const ElementNode&)> visit = [&](const ElementNode& node) {
        if (deadline.passed()) return;
        std::vector<NodePtr> kids;
        try {
            kids = node.children();
        } catch (const ClientBusy& e) {
            if (!busy) busy = e;
            return;
        } catch (const ElementUnavailable&) {
            return;
        }
        for (const auto& child : kids) {
            if (deadline.passed()) return;
            try {
                if (query.matches(*child)) {
                    any = true;
                    if (take(child)) {
                        done = true;
                        return;
                    }
                }
            } catch (const ClientBusy& e) {
                if (!busy) busy = e;
                continue;
            } catch (const ElementUnavailable&) {
                continue;
            }
            if (!query.children_only()) visit(*child);
            if (done) return;
        }
    };
    if (query.finds_nothing()) return;
    visit(start);
    if (!any && busy) throw *busy;
}

}  // namespace

NodePtr search_by_walking(const ElementNode& start, const ElementQuery& query, const SearchDeadline& deadline) {
    NodePtr found;
    walk_below(start, query, deadline, [&](const NodePtr& n) { found = n; return true; });
    return found;
}

NodePtr ElementNode::find_first(const ElementQuery& query, const SearchDeadline& deadline) const {
    return search_by_walking(*this, query, deadline);
}

std::vector<NodePtr> ElementNode::find_all(const ElementQuery& query, const SearchDeadline& deadline) const {
    std::vector<NodePtr> found;
    walk_below(*this, query, deadline, [&](const NodePtr& n) { found.push_back(n); return false; });
    return found;
}

NodePtr UiElement::search_once(const SearchDeadline& deadline) const {
    const Lookup& l = *state_->lookup;
    NodePtr start;
    try {
        start = UiElement(l.parent).node();
    } catch (const ElementNotFound&) {
        return nullptr;
    }
    try {
        return start->find_first(l.query, deadline);
    } catch (const ClientBusy&) {
        throw;
    } catch (const ElementUnavailable&) {
        return nullptr;
    }
}

ClientBusy client_not_answering(const std::string& what, const ClientBusy& cause) {
    return ClientBusy("微信无响应（查找 " + what + " 时界面没有应答：" + cause.what() + "）");
}

// Searches until found or the time is up; nothing when not found. A search that met a part of
// the tree that did not answer is asked again; when the last one still met it, ClientBusy.
NodePtr UiElement::search_until(double seconds, double interval, double search_budget) const {
    Clock& clock = state_->desktop->clock();
    const double start = clock.steady_seconds();
    const SearchDeadline deadline{&clock, start + search_budget};
    // What the last search that had time to look met; one cut short by the deadline tells nothing.
    std::optional<ClientBusy> busy;
    for (;;) {
        const bool in_time = !deadline.passed();
        try {
            if (NodePtr found = search_once(deadline)) return found;
            if (in_time) busy.reset();
        } catch (const ClientBusy& e) {
            busy = e;
        }
        if (clock.steady_seconds() - start >= seconds) {
            if (busy) throw client_not_answering(describe(), *busy);
            return nullptr;
        }
        clock.sleep(interval);
    }
}

NodePtr UiElement::node() const {
    if (!state_) throw ElementNotFound("no element to use");
    if (state_->node) return state_->node;
    if (NodePtr found = search_until(kSearchTimeout, kSearchInterval, kSearchTimeout)) {
        state_->node = found;
        return found;
    }
    throw ElementNotFound("element not found: " + describe());
}

std::string UiElement::Name() const { return node()->name(); }
std::string UiElement::Value() const { return node()->value(); }
std::string UiElement::ClassName() const { return node()->class_name(); }
std::string UiElement::AutomationId() const { return node()->automation_id(); }
ControlType UiElement::GetControlType() const { return node()->control_type(); }
Rect UiElement::BoundingRectangle() const { return node()->bounding_rectangle(); }
long UiElement::ProcessId() const { return node()->process_id(); }
NativeHandle UiElement::NativeWindowHandle() const { return node()->native_window_handle(); }
unsigned UiElement::Dpi() const {
    const NodePtr n = node();
    Desktop& d = *state_->desktop;
    NativeHandle window = n->native_window_handle();
    if (!window) window = n->host_window();
    if (!window) {
        // A windowless element is drawn at the scale of the window it shows in: the one on
        // top at its centre, when that is its own process's.
        try {
            const Rect r = n->bounding_rectangle();
            const TopWindow top = d.window_at({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
            if (top.pid == n->process_id()) window = top.window;
        } catch (const ElementUnavailable&) {
        }
    }
    if (!window) window = d.front_window_of(n->process_id());
    return d.window_dpi(window);
}

void UiElement::refresh() const {
    NodePtr fresh = node()->refreshed();
    state_->node = std::move(fresh);
}

std::vector<UiElement> UiElement::child_elements() const {
    std::vector<UiElement> out;
    for (auto& child : node()->children()) out.emplace_back(*state_->desktop, std::move(child));
    return out;
}

UiElement UiElement::find_first(std::optional<ControlType> type, Conditions conditions,
                                std::optional<int> max_depth) const {
    if (!state_) throw ElementNotFound("no element to search from");
    auto pending = std::make_shared<State>();
    pending->desktop = state_->desktop;
    pending->lookup = Lookup{state_, ElementQuery{type, std::move(conditions), max_depth}};
    return UiElement(pending);
}

std::vector<UiElement> UiElement::find_all(std::optional<ControlType> type, Conditions conditions,
                                         std::optional<int> max_depth, double timeout) const {
    return find_all(ElementQuery{type, std::move(conditions), max_depth}, timeout);
}

std::vector<UiElement> UiElement::find_all(const ElementQuery& query, double timeout) const {
    const NodePtr start = node();
    Clock& clock = state_->desktop->clock();
    const SearchDeadline deadline{&clock, clock.steady_seconds() + timeout};
    std::vector<UiElement> out;
    for (auto& n : start->find_all(query, deadline)) out.emplace_back(*state_->desktop, std::move(n));
    return out;
}

bool UiElement::wait_exists(double max_wait, double interval) const {
    if (!state_) return false;
    const double pause = interval > 0 ? interval : kSearchInterval;
    if (state_->lookup) {
        // Even a check without waiting gets a search of its own.
        NodePtr found = search_until(max_wait, pause, std::max(max_wait, kShortestSearch));
        if (found) state_->node = found;
        return found != nullptr;
    }
    Clock& clock = state_->desktop->clock();
    const double start = clock.steady_seconds();
    for (;;) {
        if (state_->node && state_->node->is_alive()) return true;
        if (clock.steady_seconds() - start >= max_wait) return false;
        clock.sleep(pause);
    }
}

namespace {
Point centre_of(const Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

std::string at_text(Point p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }

// Whether input for the element lands in its own window: that window is the given top-level
// window, or, for an element whose window the adapter cannot tell, one of its process's.
bool holds(Desktop& d, const TopWindow& w, long pid, NativeHandle host) {
    if (!w.window || w.pid != pid) return false;
    return !host || d.top_window_of(host).window == w.window;
}

// Input that could not arrive is refused before any of it is sent.
void ensure_rights(Desktop& d, long pid, const std::string& what) {
    if (d.session_locked()) throw InputNotDelivered("会话已锁定，输入未送达（" + what + "）");
    if (auto refusal = input_refusal(d, pid, what)) throw InputNotDelivered(*refusal);
}
}  // namespace

// Input to a process above this program's level is dropped by the system without a word.
std::optional<std::string> input_refusal(Desktop& d, long pid, const std::string& what) {
    const Integrity theirs = d.process_integrity(pid);
    const Integrity ours = d.own_integrity();
    if (theirs == Integrity::Unknown || ours == Integrity::Unknown || theirs <= ours) return std::nullopt;
    return "微信进程 " + std::to_string(pid) + " 以管理员权限运行，Korvane 的输入会被系统拦截，已跳过：请以相同权限运行 Korvane（" +
           what + "）";
}

void UiElement::click_centre() const {
    const NodePtr n = node();
    // The one reading of the rectangle both places the click and refuses an element off the screen.
    const Point centre = centre_of(n->on_screen_rectangle());
    ensure_rights(*state_->desktop, n->process_id(), describe());
    click_on_screen(*n, centre, MouseButton::Left);
}

void UiElement::click_at(Point p, MouseButton button) const {
    const NodePtr n = node();
    ensure_rights(*state_->desktop, n->process_id(), describe());
    n->on_screen_rectangle();  // refuses an element off the screen
    click_on_screen(*n, p, button);
}

void UiElement::click_on_screen(const ElementNode& n, Point p, MouseButton button) const {
    Desktop& d = *state_->desktop;
    if (!d.on_monitor(p)) throw ClickRefused("clicking " + describe() + ": " + at_text(p) + " lies on no monitor");
    const TopWindow on_top = d.window_at(p);
    if (!holds(d, on_top, n.process_id(), n.host_window()))
        throw ClickRefused("clicking " + describe() + ": another window lies on top at " + at_text(p));
    if (!d.move_pointer(p)) throw ClickRefused("clicking " + describe() + ": the pointer did not reach " + at_text(p));
    d.click(button);
}

void UiElement::ensure_keyboard(const ElementNode& n) const {
    Desktop& d = *state_->desktop;
    const long pid = n.process_id();
    ensure_rights(d, pid, describe());
    const NativeHandle host = n.host_window();
    auto in_front = [&] { return holds(d, d.top_window_of(d.foreground_window()), pid, host); };
    if (in_front()) return;
    const NativeHandle raise = host ? d.top_window_of(host).window : d.front_window_of(pid);
    if (raise && d.set_foreground(raise)) {
        // A real desktop hands the foreground on through its queues.
        Clock& clock = d.clock();
        const double until = clock.steady_seconds() + 0.5;
        for (;;) {
            if (in_front()) return;
            if (clock.steady_seconds() >= until) break;
            clock.sleep(0.02);
        }
    }
    throw NotInForeground("微信窗口不在前台，已跳过输入（" + describe() + "）");
}

void UiElement::focus() const { node()->set_focus(); }

namespace {
NativeHandle window_handle_of(const UiElement& e) {
    const NativeHandle h = e.NativeWindowHandle();
    if (!h) throw ElementUnavailable("no native window behind " + e.describe());
    return h;
}
}  // namespace

void UiElement::make_topmost(bool topmost) const {
    if (!state_->desktop->set_topmost(window_handle_of(*this), topmost))
        throw ElementUnavailable("cannot change always-on-top of " + describe());
}

void UiElement::activate() const {
    if (!state_->desktop->set_foreground(window_handle_of(*this)))
        throw ElementUnavailable("cannot bring " + describe() + " to the foreground");
}

void UiElement::press_keys(const std::string& text) const {
    const NodePtr n = node();
    ensure_keyboard(*n);
    n->set_focus();
    Desktop& d = *state_->desktop;
    for (const KeyStroke& s : parse_key_text(text)) {
        // The operator may click into another window between two strokes.
        ensure_keyboard(*n);
        if (s.key)
            d.press_key(*s.key);
        else
            d.type_text(s.text);
    }
}

void UiElement::send_key(Key key, unsigned modifiers) const {
    ensure_keyboard(*node());
    state_->desktop->press_key(key, modifiers);
}

void UiElement::type_text(const std::string& text) const {
    ensure_keyboard(*node());
    state_->desktop->type_text(text);
}

void UiElement::set_text_value(const std::string& text) const {
    const NodePtr n = node();
    try {
        n->set_value(text);
        return;
    } catch (const ValueNotSupported&) {
        // Only fields take pasted text; a button has no text to set.
        const ControlType type = n->control_type();
        if (type != ControlType::Edit && type != ControlType::Document && type != ControlType::ComboBox) throw;
    }
    paste(n, text, true);
}

void UiElement::paste_text(const std::string& text) const { paste(node(), text, false); }

namespace {
// The clipboard lent to one paste: the text put there by the constructor, and the earlier
// text put back at the end, unless another program changed the clipboard in between (its
// text is then the one the operator expects to find).
class ClipboardLoan {
public:
    ClipboardLoan(Desktop& d, const std::string& text, const std::string& what) : d_(d) {
        earlier_ = d.clipboard_text();
        const auto sequence = d.set_clipboard_text(text);
        if (!sequence) throw PasteRefused("无法写入剪贴板，已跳过粘贴（" + what + "）");
        ours_ = *sequence;
    }
    ~ClipboardLoan() {
        try {
            if (earlier_ && still_ours()) d_.set_clipboard_text(*earlier_);
        } catch (const std::exception&) {
            // The operator's text is lost then; the paste itself is not undone.
        }
    }
    ClipboardLoan(const ClipboardLoan&) = delete;
    ClipboardLoan& operator=(const ClipboardLoan&) = delete;

    bool still_ours() { return d_.clipboard_sequence() == ours_; }
    void check(const std::string& what) {
        if (still_ours()) return;
        std::string who;
        if (const long owner = d_.clipboard_owner()) {
            who = "进程 " + std::to_string(owner);
            for (const ProcessInfo& p : d_.list_processes(""))
                if (p.pid == owner) who = p.image_name;
            who = "，现属 " + who;
        }
        throw PasteRefused("剪贴板在粘贴前被其他程序改写，已跳过粘贴（" + what + who + "）");
    }

private:
    Desktop& d_;
    std::optional<std::string> earlier_;
    std::uint64_t ours_ = 0;
};

// How long a paste may take to show in a field that tells its content.
constexpr double kPasteShows = 1.0;
// The wait after Ctrl+V for a field that does not: the target reads the clipboard when its
// thread handles the key.
constexpr double kPasteSettles = 0.5;
}  // namespace

void UiElement::paste(const NodePtr& n, const std::string& text, bool select_all) const {
    Desktop& d = *state_->desktop;
    ensure_keyboard(*n);
    n->set_focus();
    ClipboardLoan loan(d, text, describe());
    if (select_all) {
        // Ctrl+A selects nothing in a multi-line edit; from the start to the end selects in all.
        ensure_keyboard(*n);
        d.press_key(Key::Home, Ctrl);
        d.press_key(Key::End, Ctrl | Shift);
    }
    ensure_keyboard(*n);
    loan.check(describe());
    d.press_key(Key::V, Ctrl);
    // The earlier text goes back only once the field has taken the paste.
    Clock& clock = d.clock();
    const double until = clock.steady_seconds() + kPasteShows;
    for (;;) {
        try {
            if (n->value().find(text) != std::string::npos) return;
        } catch (const ElementUnavailable&) {
            clock.sleep(kPasteSettles);
            return;
        }
        if (clock.steady_seconds() >= until) return;
        clock.sleep(0.05);
    }
}

void UiElement::wheel_up_once() const {
    Desktop& d = *state_->desktop;
    ensure_rights(d, node()->process_id(), describe());
    const Point p = centre_of(node()->on_screen_rectangle());
    if (!d.move_pointer(p)) throw ClickRefused("turning the wheel over " + describe() + ": " + at_text(p) + " lies on no monitor");
    d.wheel(120);
}

bool UiElement::same_element(const UiElement& other) const {
    if (!state_ || !other.state_) return false;
    return node()->same_as(*other.node());
}

}  // namespace korvane::platform
