#include "platform/windows/uia_node.h"

#include <algorithm>
#include <cstdio>

#include "platform/windows/utf16.h"

namespace korvane::platform::windows {

namespace {
struct TypeEntry {
    int id;
    ControlType type;
};
constexpr TypeEntry kTypes[] = {
    {uia_type::kWindow, ControlType::Window},       {uia_type::kButton, ControlType::Button},
    {uia_type::kEdit, ControlType::Edit},           {uia_type::kList, ControlType::List},
    {uia_type::kListItem, ControlType::ListItem},   {uia_type::kGroup, ControlType::Group},
    {uia_type::kCheckBox, ControlType::CheckBox},   {uia_type::kRadioButton, ControlType::RadioButton},
    {uia_type::kText, ControlType::Text},           {uia_type::kToolBar, ControlType::ToolBar},
    {uia_type::kPane, ControlType::Pane},           {uia_type::kImage, ControlType::Image},
    {uia_type::kMenu, ControlType::Menu},           {uia_type::kMenuItem, ControlType::MenuItem},
    {uia_type::kDocument, ControlType::Document},   {uia_type::kComboBox, ControlType::ComboBox},
    {uia_type::kScrollBar, ControlType::ScrollBar}, {uia_type::kHyperlink, ControlType::Hyperlink},
    {uia_type::kTab, ControlType::Tab},             {uia_type::kTabItem, ControlType::TabItem},
    {uia_type::kCustom, ControlType::Custom},
};
}  // namespace

ControlType control_type_from_uia(int id) {
    for (const TypeEntry& e : kTypes)
        if (e.id == id) return e.type;
    return ControlType::Other;
}

int uia_control_type_id(ControlType type) {
    for (const TypeEntry& e : kTypes)
        if (e.type == type) return e.id;
    return 0;
}

bool query_matches(const UiaQuery& q, const UiaSnapshot& e) {
    return (!q.control_type_id || *q.control_type_id == e.control_type_id) && (!q.name || *q.name == e.name) &&
           (!q.class_name || *q.class_name == e.class_name) &&
           (!q.automation_id || *q.automation_id == e.automation_id) &&
           (q.any_of.empty() ||
            std::any_of(q.any_of.begin(), q.any_of.end(), [&](const UiaQuery& a) { return query_matches(a, e); }));
}

bool names_untyped(const ElementQuery& query) {
    if (query.type && *query.type == ControlType::Other) return true;
    return std::any_of(query.any_of.begin(), query.any_of.end(), names_untyped);
}

UiaQuery uia_query(const ElementQuery& query) {
    UiaQuery q;
    // A type without a client id cannot be a condition: it is left out (the search is wider).
    if (query.type && *query.type != ControlType::Other) q.control_type_id = uia_control_type_id(*query.type);
    const Conditions& c = query.conditions;
    if (c.name) q.name = utf8_to_utf16(*c.name);
    if (c.class_name) q.class_name = utf8_to_utf16(*c.class_name);
    if (c.automation_id) q.automation_id = utf8_to_utf16(*c.automation_id);
    for (const ElementQuery& alternative : query.any_of) q.any_of.push_back(uia_query(alternative));
    return q;
}

HResult gather_elements(int count, const std::function<HResult(int, UiaSnapshot&)>& load,
                        std::vector<UiaSnapshot>& out) {
    out.clear();
    HResult first_failure = hr::kOk;
    for (int i = 0; i < count; ++i) {
        UiaSnapshot s;
        const HResult h = load(i, s);
        if (failed(h)) {
            if (!failed(first_failure)) first_failure = h;
            continue;
        }
        out.push_back(std::move(s));
    }
    return out.empty() ? first_failure : hr::kOk;
}

UiaFailure classify_failure(HResult h) {
    if (!failed(h)) return UiaFailure::None;
    if (h == hr::kElementNotAvailable || h == hr::kDisconnected || h == hr::kServerUnavailable ||
        h == hr::kObjectNotConnected || h == hr::kCallFailed)
        return UiaFailure::Gone;
    if (h == hr::kTimeout || h == hr::kRpcTimeout || h == hr::kCallRejected || h == hr::kRetryLater)
        return UiaFailure::Busy;
    return UiaFailure::Other;
}

bool element_gone(HResult h) { return classify_failure(h) == UiaFailure::Gone; }

std::string describe_hresult(HResult h) {
    const char* what = "the UI Automation call failed";
    if (element_gone(h))
        what = "the element is no longer available";
    else if (h == hr::kElementNotEnabled)
        what = "the element is not enabled";
    else if (h == hr::kNotSupported || h == hr::kNoInterface)
        what = "the element does not support this operation";
    else if (classify_failure(h) == UiaFailure::Busy)
        what = "the element's process did not answer in time";
    else if (h == hr::kReadOnly)
        what = "the element is read-only";
    else if (h == hr::kWrongThread)
        what = "the element belongs to another thread";
    else if (h == hr::kInvalidOperation || h == hr::kAccessDenied)
        what = "the element refused the operation";
    else if (h == hr::kClassNotRegistered)
        what = "no UI Automation client is registered on this system";
    else if (h == hr::kComNotInitialized)
        what = "COM is not initialised on this thread";
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(static_cast<std::uint32_t>(h)));
    return std::string(what) + " (" + code + ")";
}

void check_uia(HResult h, const std::string& action) {
    if (!failed(h)) return;
    if (classify_failure(h) == UiaFailure::Busy) throw ClientBusy(action + ": " + describe_hresult(h));
    throw ElementUnavailable(action + ": " + describe_hresult(h));
}

UiaNode::UiaNode(std::shared_ptr<UiaSeam> seam, UiaSnapshot snapshot, bool desktop_root)
    : seam_(std::move(seam)),
      snapshot_(std::move(snapshot)),
      desktop_root_(desktop_root),
      owner_(std::this_thread::get_id()) {}

std::string UiaNode::label() const {
    return std::string(control_type_name(control_type())) + " \"" + name() + "\"";
}

void UiaNode::check_thread(const char* action) const {
    if (std::this_thread::get_id() != owner_)
        throw ElementUnavailable(std::string(action) + " " + label() + ": " + describe_hresult(hr::kWrongThread) +
                                 "; elements are used on the thread that found them");
}

NodePtr UiaNode::make(UiaSnapshot s) const { return std::make_shared<UiaNode>(seam_, std::move(s)); }

bool UiaNode::answers_as_gone(const UiaSnapshot& s) const {
    if (desktop_root_) return false;
    return s.process_id == 0 || (s.native_window != 0 && !seam_->window_exists(s.native_window));
}

UiaSnapshot UiaNode::fresh(const std::string& action) const {
    check_thread("reading");
    UiaSnapshot s;
    check_uia(seam_->refresh(*snapshot_.element, s), action + " of " + label());
    if (answers_as_gone(s)) check_uia(hr::kElementNotAvailable, action + " of " + label());
    return s;
}

std::string UiaNode::name() const { return utf16_to_utf8(snapshot_.name); }
std::string UiaNode::class_name() const { return utf16_to_utf8(snapshot_.class_name); }
std::string UiaNode::automation_id() const { return utf16_to_utf8(snapshot_.automation_id); }
ControlType UiaNode::control_type() const { return control_type_from_uia(snapshot_.control_type_id); }

long UiaNode::process_id() const {
    if (snapshot_.process_id == 0 && !desktop_root_)
        check_uia(hr::kElementNotAvailable, "reading the process of " + label());
    return snapshot_.process_id;
}

NativeHandle UiaNode::native_window_handle() const {
    if (snapshot_.native_window != 0 && !seam_->window_exists(snapshot_.native_window))
        check_uia(hr::kElementNotAvailable, "reading the window of " + label());
    return snapshot_.native_window;
}

Rect UiaNode::bounding_rectangle() const {
    const UiaSnapshot s = fresh("reading the rectangle");
    return Rect{s.rect.left, s.rect.top, s.rect.right, s.rect.bottom};
}

Rect UiaNode::on_screen_rectangle() const {
    const UiaSnapshot s = fresh("reading the rectangle");
    const Rect r{s.rect.left, s.rect.top, s.rect.right, s.rect.bottom};
    if (s.offscreen || unclickable(r))
        throw ElementUnavailable(label() + " is not on the screen (minimised, scrolled out of view or not laid out)");
    return r;
}

std::vector<NodePtr> UiaNode::children() const {
    check_thread("reading the children of");
    std::vector<UiaSnapshot> kids;
    check_uia(seam_->children(*snapshot_.element, kids), "reading the children of " + label());
    std::vector<NodePtr> out;
    out.reserve(kids.size());
    for (auto& kid : kids) out.push_back(make(std::move(kid)));
    return out;
}

bool UiaNode::is_alive() const {
    check_thread("reading");
    UiaSnapshot s;
    switch (classify_failure(seam_->refresh(*snapshot_.element, s))) {
        case UiaFailure::None: return !answers_as_gone(s);
        case UiaFailure::Gone: return false;
        // A busy or refusing process still has the element.
        case UiaFailure::Busy:
        case UiaFailure::Other: return true;
    }
    return true;
}

void UiaNode::set_focus() {
    check_thread("focusing");
    check_uia(seam_->set_focus(*snapshot_.element), "focusing " + label());
}

void UiaNode::set_value(const std::string& text) {
    check_thread("setting the value of");
    const HResult h = seam_->set_value(*snapshot_.element, utf8_to_utf16(text));
    if (h == hr::kNotSupported) throw ValueNotSupported("setting the value of " + label() + ": " + describe_hresult(h));
    check_uia(h, "setting the value of " + label());
}

std::string UiaNode::value() const {
    check_thread("reading the value of");
    std::u16string text;
    check_uia(seam_->get_value(*snapshot_.element, text), "reading the value of " + label());
    return utf16_to_utf8(text);
}

NodePtr UiaNode::refreshed() const {
    if (desktop_root_) return std::make_shared<UiaNode>(seam_, snapshot_, true);
    return make(fresh("reading"));
}

bool UiaNode::same_as(const ElementNode& other) const {
    const auto* node = dynamic_cast<const UiaNode*>(&other);
    if (!node) return false;
    if (node == this || node->snapshot_.element == snapshot_.element) return true;
    check_thread("comparing");
    bool same = false;
    check_uia(seam_->same(*snapshot_.element, *node->snapshot_.element, same), "comparing " + label());
    return same;
}

std::vector<UiaSnapshot> UiaNode::search(const ElementQuery& query, const SearchDeadline& deadline,
                                         bool first_only) const {
    check_thread("searching below");
    std::vector<UiaSnapshot> found;
    if (query.finds_nothing()) return found;
    const bool untyped = names_untyped(query);
    const UiaQuery q = uia_query(query);
    const bool one = first_only && !untyped;
    auto keep = [&](std::vector<UiaSnapshot>& got) {
        for (auto& s : got) {
            if (untyped && !query.matches(UiaNode(seam_, s))) continue;
            found.push_back(std::move(s));
            if (first_only) return;
        }
    };
    // One provider search from `from`; its failure, which the caller weighs.
    auto ask = [&](const UiaElementRef& from, UiaScope scope) -> HResult {
        std::vector<UiaSnapshot> got;
        HResult h = hr::kOk;
        if (one) {
            UiaSnapshot s;
            bool any = false;
            h = seam_->find_first(from, scope, q, s, any);
            if (!failed(h) && any) got.push_back(std::move(s));
        } else {
            h = seam_->find_all(from, scope, q, got);
        }
        if (!failed(h)) keep(got);
        return h;
    };
    if (query.children_only() || !desktop_root_) {
        const HResult h = ask(*snapshot_.element, query.children_only() ? UiaScope::Children : UiaScope::Descendants);
        // A busy client is not a missing element.
        if (classify_failure(h) == UiaFailure::Busy) check_uia(h, "searching below " + label());
        return found;
    }
    // From the desktop root: one request per top-level window, in order, so the whole desktop
    // is never searched in one request and the deadline is tested between windows. A window
    // that does not answer in time is passed over; when nothing is found elsewhere, the
    // search is busy rather than empty.
    std::vector<UiaSnapshot> windows;
    const HResult listed = seam_->children(*snapshot_.element, windows);
    if (classify_failure(listed) == UiaFailure::Busy) check_uia(listed, "listing the desktop's windows");
    if (failed(listed)) return found;
    HResult busy = hr::kOk;
    std::string busy_window;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (i > 0 && deadline.passed()) break;
        const HResult h = ask(*windows[i].element, UiaScope::Subtree);
        if (first_only && !found.empty()) break;
        if (classify_failure(h) == UiaFailure::Busy && !failed(busy)) {
            busy = h;
            busy_window = utf16_to_utf8(windows[i].name);
        }
    }
    if (found.empty() && failed(busy)) check_uia(busy, "searching the window \"" + busy_window + "\"");
    return found;
}

NodePtr UiaNode::find_first(const ElementQuery& query, const SearchDeadline& deadline) const {
    std::vector<UiaSnapshot> found = search(query, deadline, true);
    return found.empty() ? nullptr : make(std::move(found.front()));
}

std::vector<NodePtr> UiaNode::find_all(const ElementQuery& query, const SearchDeadline& deadline) const {
    std::vector<NodePtr> out;
    for (auto& s : search(query, deadline, false)) out.push_back(make(std::move(s)));
    return out;
}

NodePtr uia_root_node(const std::shared_ptr<UiaSeam>& seam) {
    UiaSnapshot root;
    check_uia(seam->root(root), "reading the desktop root");
    return std::make_shared<UiaNode>(seam, std::move(root), true);
}

}  // namespace korvane::platform::windows
