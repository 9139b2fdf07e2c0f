#include "platform/windows/window_classes.h"

#include "platform/windows/uia_codes.h"

namespace korvane::platform::windows {

namespace {
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Button styles (BS_*), the low four bits of the style.
int button_type(unsigned long style) {
    switch (style & 0x0F) {
        case 0x02:  // BS_CHECKBOX
        case 0x03:  // BS_AUTOCHECKBOX
        case 0x05:  // BS_3STATE
        case 0x06:  // BS_AUTO3STATE
            return uia_type::kCheckBox;
        case 0x04:  // BS_RADIOBUTTON
        case 0x09:  // BS_AUTORADIOBUTTON
            return uia_type::kRadioButton;
        case 0x07:  // BS_GROUPBOX
            return uia_type::kGroup;
        default: return uia_type::kButton;
    }
}
}  // namespace

int control_type_id_for_window(const std::string& class_name, unsigned long style, bool top_level) {
    const std::string c = lower(class_name);
    if (c == "button") return button_type(style);
    if (c == "edit" || starts_with(c, "richedit")) return uia_type::kEdit;
    if (c == "listbox" || c == "syslistview32") return uia_type::kList;
    if (c == "combobox" || c == "comboboxex32") return uia_type::kComboBox;
    if (c == "static") return uia_type::kText;
    if (c == "scrollbar") return uia_type::kScrollBar;
    if (c == "toolbarwindow32") return uia_type::kToolBar;
    if (c == "systabcontrol32") return uia_type::kTab;
    if (c == "syslink") return uia_type::kHyperlink;
    if (top_level || c == "#32770") return uia_type::kWindow;  // #32770: dialog boxes
    return uia_type::kPane;
}

}  // namespace korvane::platform::windows
