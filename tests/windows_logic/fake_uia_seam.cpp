#include "fake_uia_seam.h"

namespace korvane::platform::windows::testing {

namespace {
// Each snapshot gets its own reference object, as the COM client hands out new pointers.
struct FakeRef final : UiaElementRef {
    explicit FakeRef(int i) : id(i) {}
    int id;
};
}  // namespace

FakeUiaSeam::FakeUiaSeam() {
    FakeElement root;
    root.id = 0;
    root.name = u"Desktop";
    elements_[0] = root;
}

int FakeUiaSeam::add(int parent, FakeElement element) {
    element.id = next_id_++;
    elements_.at(parent).kids.push_back(element.id);
    elements_[element.id] = element;
    return element.id;
}

UiaSnapshot FakeUiaSeam::snapshot(int id) const {
    const FakeElement& e = elements_.at(id);
    UiaSnapshot s;
    s.element = std::make_shared<FakeRef>(id);
    s.name = e.name;
    s.class_name = e.class_name;
    s.automation_id = e.automation_id;
    s.control_type_id = e.control_type_id;
    s.rect = e.rect;
    s.process_id = e.process_id;
    s.native_window = e.native_window;
    s.offscreen = e.offscreen;
    if (e.window_closed) s.process_id = 0;
    return s;
}

int FakeUiaSeam::id_of(const UiaElementRef& ref) const { return dynamic_cast<const FakeRef&>(ref).id; }

HResult FakeUiaSeam::root(UiaSnapshot& out) {
    ++root_calls;
    if (on_request) on_request();
    if (failed(root_failure)) return root_failure;
    out = snapshot(0);
    return hr::kOk;
}

HResult FakeUiaSeam::children(const UiaElementRef& parent, std::vector<UiaSnapshot>& out) {
    ++children_calls;
    if (on_request) on_request();
    const int id = id_of(parent);
    expanded.push_back(id);
    const FakeElement& e = elements_.at(id);
    if (!e.alive) return hr::kElementNotAvailable;
    if (failed(e.failure)) return e.failure;
    if (failed(e.children_failure)) return e.children_failure;
    out.clear();
    for (int kid : e.kids)
        if (elements_.at(kid).alive) out.push_back(snapshot(kid));
    return hr::kOk;
}

HResult FakeUiaSeam::refresh(const UiaElementRef& ref, UiaSnapshot& out) {
    ++refresh_calls;
    if (on_request) on_request();
    const int id = id_of(ref);
    if (!elements_.at(id).alive) return hr::kElementNotAvailable;
    if (failed(elements_.at(id).failure)) return elements_.at(id).failure;
    out = snapshot(id);
    return hr::kOk;
}

bool FakeUiaSeam::search(int id, bool with_self, int max_depth, int depth, const UiaQuery& query, bool first_only,
                         std::vector<int>& found) const {
    const FakeElement& e = elements_.at(id);
    if (!e.alive) return false;
    if (with_self && query_matches(query, snapshot(id))) {
        found.push_back(id);
        if (first_only) return true;
    }
    if (max_depth >= 0 && depth >= max_depth) return false;
    for (int kid : e.kids)
        if (search(kid, true, max_depth, depth + 1, query, first_only, found)) return true;
    return false;
}

HResult FakeUiaSeam::search_scope(const UiaElementRef& from, UiaScope scope, const UiaQuery& query, bool first_only,
                                  std::vector<int>& hits) {
    ++find_calls;
    if (on_request) on_request();
    const int id = id_of(from);
    const FakeElement& e = elements_.at(id);
    if (!e.alive) return hr::kElementNotAvailable;
    if (failed(e.failure)) return e.failure;
    search(id, scope == UiaScope::Subtree, scope == UiaScope::Children ? 1 : -1, 0, query, first_only, hits);
    return hr::kOk;
}

HResult FakeUiaSeam::find_first(const UiaElementRef& from, UiaScope scope, const UiaQuery& query, UiaSnapshot& out,
                                bool& found) {
    std::vector<int> hits;
    const HResult h = search_scope(from, scope, query, true, hits);
    found = !hits.empty();
    if (found) out = snapshot(hits.front());
    return h;
}

HResult FakeUiaSeam::find_all(const UiaElementRef& from, UiaScope scope, const UiaQuery& query,
                              std::vector<UiaSnapshot>& out) {
    std::vector<int> hits;
    const HResult h = search_scope(from, scope, query, false, hits);
    out.clear();
    for (int hit : hits) out.push_back(snapshot(hit));
    return h;
}

bool FakeUiaSeam::window_exists(std::uintptr_t window) {
    for (const auto& [id, e] : elements_)
        if (e.native_window == window) return e.alive && !e.window_closed;
    return false;
}

HResult FakeUiaSeam::set_focus(const UiaElementRef& ref) {
    ++focus_calls;
    if (on_request) on_request();
    const int id = id_of(ref);
    if (!elements_.at(id).alive) return hr::kElementNotAvailable;
    focused = id;
    return hr::kOk;
}

HResult FakeUiaSeam::set_value(const UiaElementRef& ref, const std::u16string& value) {
    ++other_calls;
    if (on_request) on_request();
    FakeElement& e = elements_.at(id_of(ref));
    if (!e.alive) return hr::kElementNotAvailable;
    if (!e.has_value_pattern) return hr::kNotSupported;
    if (e.value_read_only) return hr::kReadOnly;
    e.value = value;
    return hr::kOk;
}

HResult FakeUiaSeam::get_value(const UiaElementRef& ref, std::u16string& out) {
    const FakeElement& e = elements_.at(id_of(ref));
    if (!e.alive) return hr::kElementNotAvailable;
    if (!e.has_value_pattern) return hr::kNotSupported;
    out = e.value;
    return hr::kOk;
}

HResult FakeUiaSeam::get_vertical_scroll(const UiaElementRef& ref, double& percent) {
    ++other_calls;
    if (on_request) on_request();
    const FakeElement& e = elements_.at(id_of(ref));
    if (!e.alive) return hr::kElementNotAvailable;
    if (failed(e.failure)) return e.failure;
    if (!e.vertical_scroll) return hr::kNotSupported;
    percent = *e.vertical_scroll;
    return hr::kOk;
}

HResult FakeUiaSeam::same(const UiaElementRef& a, const UiaElementRef& b, bool& out) {
    ++other_calls;
    if (on_request) on_request();
    out = id_of(a) == id_of(b);
    return hr::kOk;
}

}  // namespace korvane::platform::windows::testing
