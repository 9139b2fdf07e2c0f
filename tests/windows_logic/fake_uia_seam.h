#pragma once
// An in-memory UI Automation client behind the seam: a tree of elements whose properties
// can change, that can be removed, and that counts the calls made to it.

#include <map>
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
    UiaRect rect;
    long process_id = 0;
    std::uintptr_t native_window = 0;
    bool has_value_pattern = false;
    std::u16string value;
    bool alive = true;
    HResult children_failure = hr::kOk;  // answer of children() when set
    std::vector<int> kids;
};

class FakeUiaSeam final : public UiaSeam {
public:
    FakeUiaSeam();

    // Adds an element under parent (0 is the root) and returns its id.
    int add(int parent, FakeElement element);
    FakeElement& element(int id) { return elements_.at(id); }

    HResult root_failure = hr::kOk;
    int root_calls = 0;
    int children_calls = 0;
    int refresh_calls = 0;
    int focus_calls = 0;
    std::vector<int> expanded;  // ids whose children were asked for, in order
    int focused = -1;

    HResult root(UiaSnapshot& out) override;
    HResult children(const UiaElementRef& parent, std::vector<UiaSnapshot>& out) override;
    HResult refresh(const UiaElementRef& element, UiaSnapshot& out) override;
    HResult set_focus(const UiaElementRef& element) override;
    HResult set_value(const UiaElementRef& element, const std::u16string& value) override;
    HResult get_value(const UiaElementRef& element, std::u16string& out) override;
    HResult same(const UiaElementRef& a, const UiaElementRef& b, bool& out) override;

private:
    UiaSnapshot snapshot(int id) const;
    int id_of(const UiaElementRef& ref) const;

    std::map<int, FakeElement> elements_;
    int next_id_ = 1;
};

}  // namespace korvane::platform::windows::testing
