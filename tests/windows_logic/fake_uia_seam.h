#pragma once
// An in-memory UI Automation client behind the seam: a tree of elements whose properties
// can change, that can be removed, and that counts the requests made to it (each request
// stands for one cross-process call of the real client).

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/windows/uia_seam.h"

namespace korvane::platform::windows::testing {

struct FakeElement {
    int id = 0;
    std::u16string name;
    std::u16string class_name;
    std::u16string automation_id;
    int control_type_id = uia_type::kPane;
    UiaRect rect{0, 0, 100, 40};
    long process_id = 4100;
    std::uintptr_t native_window = 0;
    bool has_value_pattern = false;
    bool value_read_only = false;
    std::u16string value;
    // The Scroll pattern's vertical position (UiaSeam::kNoScroll: not scrolling); none: no pattern.
    std::optional<double> vertical_scroll;
    bool offscreen = false;
    bool alive = true;
    // A closed window whose element still answers, with defaults (process 0) or with a
    // handle that names no window any more.
    bool window_closed = false;
    HResult children_failure = hr::kOk;  // answer of children() when set
    HResult failure = hr::kOk;           // answer of every request on the element when set (busy)
    std::vector<int> kids;
};

class FakeUiaSeam final : public UiaSeam {
public:
    FakeUiaSeam();

    // Adds an element under parent (0 is the root) and returns its id.
    int add(int parent, FakeElement element);
    FakeElement& element(int id) { return elements_.at(id); }

    HResult root_failure = hr::kOk;
    // Called at every request, before it is answered (a test advances its clock here).
    std::function<void()> on_request;
    int root_calls = 0;
    int children_calls = 0;
    int refresh_calls = 0;
    int focus_calls = 0;
    int find_calls = 0;
    // Every request; the local window test (window_exists) is none.
    int requests() const { return root_calls + children_calls + refresh_calls + focus_calls + find_calls + other_calls; }
    int other_calls = 0;
    std::vector<int> expanded;  // ids whose children were asked for, in order
    int focused = -1;

    HResult root(UiaSnapshot& out) override;
    HResult children(const UiaElementRef& parent, std::vector<UiaSnapshot>& out) override;
    HResult find_first(const UiaElementRef& from, UiaScope scope, const UiaQuery& query, UiaSnapshot& out,
                       bool& found) override;
    HResult find_all(const UiaElementRef& from, UiaScope scope, const UiaQuery& query,
                     std::vector<UiaSnapshot>& out) override;
    HResult refresh(const UiaElementRef& element, UiaSnapshot& out) override;
    bool window_exists(std::uintptr_t window) override;
    HResult set_focus(const UiaElementRef& element) override;
    HResult set_value(const UiaElementRef& element, const std::u16string& value) override;
    HResult get_value(const UiaElementRef& element, std::u16string& out) override;
    HResult get_vertical_scroll(const UiaElementRef& element, double& percent) override;
    HResult same(const UiaElementRef& a, const UiaElementRef& b, bool& out) override;

private:
    UiaSnapshot snapshot(int id) const;
    int id_of(const UiaElementRef& ref) const;
    // Pre-order below id (id itself too when with_self); depth 1 is the children.
    // One search request from `from`: the ids of what it finds.
    HResult search_scope(const UiaElementRef& from, UiaScope scope, const UiaQuery& query, bool first_only,
                         std::vector<int>& hits);
    // Every match is added to found; with first_only the search ends at the first.
    bool search(int id, bool with_self, int max_depth, int depth, const UiaQuery& query, bool first_only,
                std::vector<int>& found) const;

    std::map<int, FakeElement> elements_;
    int next_id_ = 1;
};

}  // namespace korvane::platform::windows::testing
