#pragma once
// ElementNode on the UI Automation seam. A node keeps the properties fetched with it, so a
// search reads a whole level of the tree in one cross-process call; only the rectangle is
// read afresh, because windows move and lists scroll while a handle is held. Lookups are
// searched by the provider (one request per top-level window from the desktop root, one
// within a window), not element by element.
//
// A node belongs to the thread that made it: UI Automation elements live in that thread's
// apartment, so a node used on another thread refuses instead of calling across apartments.

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui_element.h"
#include "platform/windows/uia_seam.h"

namespace korvane::platform::windows {

// UIA_*ControlTypeId to the port's enumeration and back; ids the port does not name are Other.
ControlType control_type_from_uia(int control_type_id);
int uia_control_type_id(ControlType type);

// "the element is no longer available (0x80040201)" and the like.
std::string describe_hresult(HResult hr);
UiaFailure classify_failure(HResult hr);
// Whether the failure says the element has left the desktop (or its process has gone).
bool element_gone(HResult hr);
// Throws ElementUnavailable("{action}: {describe_hresult}") when hr failed.
void check_uia(HResult hr, const std::string& action);

// The port's lookup in the seam's terms. A type the client has no id for (Other) is left
// out; names_untyped tells when the query holds one, so that what is found is told apart
// from the cached type.
UiaQuery uia_query(const ElementQuery& query);
bool names_untyped(const ElementQuery& query);

// The elements of a found array, loaded one by one: an element that fails to load (it closed
// meanwhile) is left out and its siblings kept; the answer is the first failure only when no
// element loaded.
HResult gather_elements(int count, const std::function<HResult(int, UiaSnapshot&)>& load,
                        std::vector<UiaSnapshot>& out);

class UiaNode final : public ElementNode {
public:
    UiaNode(std::shared_ptr<UiaSeam> seam, UiaSnapshot snapshot, bool desktop_root = false);

    std::string name() const override;
    std::string class_name() const override;
    std::string automation_id() const override;
    ControlType control_type() const override;
    Rect bounding_rectangle() const override;
    Rect on_screen_rectangle() const override;
    long process_id() const override;
    NativeHandle native_window_handle() const override;
    std::vector<NodePtr> children() const override;
    bool is_alive() const override;
    void set_focus() override;
    void set_value(const std::string& text) override;
    std::string value() const override;
    bool same_as(const ElementNode& other) const override;
    NodePtr refreshed() const override;
    NodePtr find_first(const ElementQuery& query, const SearchDeadline& deadline) const override;
    std::vector<NodePtr> find_all(const ElementQuery& query, const SearchDeadline& deadline) const override;

private:
    // The provider's search behind find_first (first_only) and find_all: the children for a
    // depth of 1, else every descendant; from the desktop root, one request per top-level
    // window. A type without a client id is searched without it and told apart here from the
    // cached type.
    std::vector<UiaSnapshot> search(const ElementQuery& query, const SearchDeadline& deadline, bool first_only) const;
    std::string label() const;
    // Throws ElementUnavailable on any thread but the one that made the node.
    void check_thread(const char* action) const;
    // The properties afresh; throws ElementUnavailable when the element has gone, including a
    // closed window that still answers with defaults (process 0, a handle that names nothing).
    UiaSnapshot fresh(const std::string& action) const;
    bool answers_as_gone(const UiaSnapshot& s) const;
    NodePtr make(UiaSnapshot s) const;

    std::shared_ptr<UiaSeam> seam_;
    UiaSnapshot snapshot_;
    bool desktop_root_;
    std::thread::id owner_;
};

// The desktop root through the seam; throws ElementUnavailable when the client refuses.
NodePtr uia_root_node(const std::shared_ptr<UiaSeam>& seam);

}  // namespace korvane::platform::windows
