#include "platform/windows/uia_node.h"

#include <cstdio>

#include "platform/windows/utf16.h"

namespace korvane::platform::windows {

ControlType control_type_from_uia(int id) {
    switch (id) {
        case uia_type::kWindow: return ControlType::Window;
        case uia_type::kButton: return ControlType::Button;
        case uia_type::kEdit: return ControlType::Edit;
        case uia_type::kList: return ControlType::List;
        case uia_type::kListItem: return ControlType::ListItem;
        case uia_type::kGroup: return ControlType::Group;
        case uia_type::kCheckBox: return ControlType::CheckBox;
        case uia_type::kRadioButton: return ControlType::RadioButton;
        case uia_type::kText: return ControlType::Text;
        case uia_type::kToolBar: return ControlType::ToolBar;
        case uia_type::kPane: return ControlType::Pane;
        case uia_type::kImage: return ControlType::Image;
        case uia_type::kMenu: return ControlType::Menu;
        case uia_type::kMenuItem: return ControlType::MenuItem;
        case uia_type::kDocument: return ControlType::Document;
        case uia_type::kComboBox: return ControlType::ComboBox;
        case uia_type::kScrollBar: return ControlType::ScrollBar;
        case uia_type::kHyperlink: return ControlType::Hyperlink;
        case uia_type::kTab: return ControlType::Tab;
        case uia_type::kTabItem: return ControlType::TabItem;
        case uia_type::kCustom: return ControlType::Custom;
        default: return ControlType::Other;
    }
}

bool element_gone(HResult h) {
    return h == hr::kElementNotAvailable || h == hr::kDisconnected || h == hr::kServerUnavailable ||
           h == hr::kObjectNotConnected || h == hr::kCallFailed;
}

std::string describe_hresult(HResult h) {
    const char* what = "the UI Automation call failed";
    if (element_gone(h))
        what = "the element is no longer available";
    else if (h == hr::kElementNotEnabled)
        what = "the element is not enabled";
    else if (h == hr::kNotSupported || h == hr::kNoInterface)
        what = "the element does not support this operation";
    else if (h == hr::kTimeout)
        what = "the element's process did not answer in time";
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
    if (failed(h)) throw ElementUnavailable(action + ": " + describe_hresult(h));
}

UiaNode::UiaNode(std::shared_ptr<UiaSeam> seam, UiaSnapshot snapshot)
    : seam_(std::move(seam)), snapshot_(std::move(snapshot)) {}

std::string UiaNode::label() const {
    return std::string(control_type_name(control_type())) + " \"" + name() + "\"";
}

std::string UiaNode::name() const { return utf16_to_utf8(snapshot_.name); }
std::string UiaNode::class_name() const { return utf16_to_utf8(snapshot_.class_name); }
std::string UiaNode::automation_id() const { return utf16_to_utf8(snapshot_.automation_id); }
ControlType UiaNode::control_type() const { return control_type_from_uia(snapshot_.control_type_id); }
long UiaNode::process_id() const { return snapshot_.process_id; }
NativeHandle UiaNode::native_window_handle() const { return snapshot_.native_window; }

Rect UiaNode::bounding_rectangle() const {
    UiaSnapshot fresh;
    check_uia(seam_->refresh(*snapshot_.element, fresh), "reading the rectangle of " + label());
    return Rect{fresh.rect.left, fresh.rect.top, fresh.rect.right, fresh.rect.bottom};
}

std::vector<NodePtr> UiaNode::children() const {
    std::vector<UiaSnapshot> kids;
    check_uia(seam_->children(*snapshot_.element, kids), "reading the children of " + label());
    std::vector<NodePtr> out;
    out.reserve(kids.size());
    for (auto& kid : kids) out.push_back(std::make_shared<UiaNode>(seam_, std::move(kid)));
    return out;
}

bool UiaNode::is_alive() const {
    UiaSnapshot fresh;
    return !failed(seam_->refresh(*snapshot_.element, fresh));
}

void UiaNode::set_focus() { check_uia(seam_->set_focus(*snapshot_.element), "focusing " + label()); }

void UiaNode::set_value(const std::string& text) {
    check_uia(seam_->set_value(*snapshot_.element, utf8_to_utf16(text)), "setting the value of " + label());
}

std::string UiaNode::value() const {
    std::u16string text;
    check_uia(seam_->get_value(*snapshot_.element, text), "reading the value of " + label());
    return utf16_to_utf8(text);
}

bool UiaNode::same_as(const ElementNode& other) const {
    const auto* node = dynamic_cast<const UiaNode*>(&other);
    if (!node) return false;
    if (node == this || node->snapshot_.element == snapshot_.element) return true;
    bool same = false;
    check_uia(seam_->same(*snapshot_.element, *node->snapshot_.element, same), "comparing " + label());
    return same;
}

NodePtr uia_root_node(const std::shared_ptr<UiaSeam>& seam) {
    UiaSnapshot root;
    check_uia(seam->root(root), "reading the desktop root");
    return std::make_shared<UiaNode>(seam, std::move(root));
}

}  // namespace korvane::platform::windows
