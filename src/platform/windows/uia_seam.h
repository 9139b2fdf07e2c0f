#pragma once
// The narrow seam between the Windows adapter and the UI Automation client: the handful of
// calls the adapter makes, in the client's own terms (UTF-16 text, control type ids, HRESULT
// codes). The COM client implements it on Windows; the adapter's logic is tested on a fake.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/windows/uia_codes.h"

namespace korvane::platform::windows {

// An element as the seam that made it holds it; only that seam looks inside.
class UiaElementRef {
public:
    virtual ~UiaElementRef() = default;
};
using UiaRef = std::shared_ptr<UiaElementRef>;

struct UiaRect {
    long left = 0;
    long top = 0;
    long right = 0;
    long bottom = 0;
};

// An element with the properties fetched together with it (one cross-process call).
struct UiaSnapshot {
    UiaRef element;
    std::u16string name;
    std::u16string class_name;
    std::u16string automation_id;
    int control_type_id = 0;
    UiaRect rect;
    long process_id = 0;
    std::uintptr_t native_window = 0;
    // Not shown on the screen at all: minimised, scrolled out of view, virtualised.
    bool offscreen = false;
};

// Where a search looks, relative to the element it starts from.
enum class UiaScope { Children, Descendants, Subtree };

// Property conditions of a search, all of which must hold; an empty one is not tested.
struct UiaQuery {
    std::optional<int> control_type_id;
    std::optional<std::u16string> name;
    std::optional<std::u16string> class_name;
    std::optional<std::u16string> automation_id;
    // When given, one of these must hold as well (an Or condition of the provider).
    std::vector<UiaQuery> any_of = {};
};

bool query_matches(const UiaQuery& query, const UiaSnapshot& element);

// Every call answers an HRESULT; outputs are valid only when it did not fail.
class UiaSeam {
public:
    virtual ~UiaSeam() = default;
    // The desktop's root element.
    virtual HResult root(UiaSnapshot& out) = 0;
    // The direct children in tree order, each with its properties, fetched in one request.
    virtual HResult children(const UiaElementRef& parent, std::vector<UiaSnapshot>& out) = 0;
    // The first element in scope, in tree order, that the query matches, with its properties;
    // searched on the provider's side in one request. `found` is false when none matches.
    virtual HResult find_first(const UiaElementRef& from, UiaScope scope, const UiaQuery& query, UiaSnapshot& out,
                               bool& found) = 0;
    // Every element in scope, in tree order, that the query matches, each with its
    // properties; searched on the provider's side in one request. Empty when none matches.
    virtual HResult find_all(const UiaElementRef& from, UiaScope scope, const UiaQuery& query,
                             std::vector<UiaSnapshot>& out) = 0;
    // The element's properties afresh; fails (UIA_E_ELEMENTNOTAVAILABLE) once it has gone.
    virtual HResult refresh(const UiaElementRef& element, UiaSnapshot& out) = 0;
    // Whether a native window handle still names a window (a local call, not a request).
    virtual bool window_exists(std::uintptr_t window) = 0;
    virtual HResult set_focus(const UiaElementRef& element) = 0;
    // Through the Value pattern; UIA_E_NOTSUPPORTED when the element has none, kReadOnly when
    // the pattern says the value is read-only.
    virtual HResult set_value(const UiaElementRef& element, const std::u16string& value) = 0;
    virtual HResult get_value(const UiaElementRef& element, std::u16string& out) = 0;
    // Whether two references stand for the same element.
    virtual HResult same(const UiaElementRef& a, const UiaElementRef& b, bool& out) = 0;
};

}  // namespace korvane::platform::windows
