#pragma once
// ElementNode on the UI Automation seam. A node keeps the properties fetched with it, so a
// search reads a whole level of the tree in one cross-process call; only the rectangle is
// read afresh, because windows move and lists scroll while a handle is held.

#include <memory>
#include <string>

#include "platform/ui_element.h"
#include "platform/windows/uia_seam.h"

namespace korvane::platform::windows {

// UIA_*ControlTypeId to the port's enumeration; ids the port does not name are Other.
ControlType control_type_from_uia(int control_type_id);

// "the element is no longer available (0x80040201)" and the like.
std::string describe_hresult(HResult hr);
// Whether the failure says the element has left the desktop (or its process has gone).
bool element_gone(HResult hr);
// Throws ElementUnavailable("{action}: {describe_hresult}") when hr failed.
void check_uia(HResult hr, const std::string& action);

class UiaNode final : public ElementNode {
public:
    UiaNode(std::shared_ptr<UiaSeam> seam, UiaSnapshot snapshot);

    std::string name() const override;
    std::string class_name() const override;
    std::string automation_id() const override;
    ControlType control_type() const override;
    Rect bounding_rectangle() const override;
    long process_id() const override;
    NativeHandle native_window_handle() const override;
    std::vector<NodePtr> children() const override;
    bool is_alive() const override;
    void set_focus() override;
    void set_value(const std::string& text) override;
    std::string value() const override;
    bool same_as(const ElementNode& other) const override;

private:
    std::string label() const;

    std::shared_ptr<UiaSeam> seam_;
    UiaSnapshot snapshot_;
};

// The desktop root through the seam; throws ElementUnavailable when the client refuses.
NodePtr uia_root_node(const std::shared_ptr<UiaSeam>& seam);

}  // namespace korvane::platform::windows
