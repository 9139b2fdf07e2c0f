#include "platform/windows/window_classes.h"

#include <gtest/gtest.h>

#include "platform/windows/uia_codes.h"
#include "platform/windows/uia_node.h"

namespace korvane::platform::windows {
namespace {

TEST(WindowClasses, ClassAndStyleGiveTheControlType) {
    struct Case {
        const char* cls;
        unsigned long style;
        bool top_level;
        ControlType type;
    };
    const Case cases[] = {
        {"Button", 0x00, false, ControlType::Button},        // BS_PUSHBUTTON
        {"BUTTON", 0x01, false, ControlType::Button},        // BS_DEFPUSHBUTTON
        {"Button", 0x03, false, ControlType::CheckBox},      // BS_AUTOCHECKBOX
        {"Button", 0x50010006, false, ControlType::CheckBox},  // BS_AUTO3STATE among window styles
        {"Button", 0x09, false, ControlType::RadioButton},   // BS_AUTORADIOBUTTON
        {"Button", 0x07, false, ControlType::Group},         // BS_GROUPBOX
        {"Edit", 0, false, ControlType::Edit},
        {"RichEdit20W", 0, false, ControlType::Edit},
        {"ListBox", 0, false, ControlType::List},
        {"SysListView32", 0, false, ControlType::List},
        {"ComboBox", 0, false, ControlType::ComboBox},
        {"Static", 0, false, ControlType::Text},
        {"ToolbarWindow32", 0, false, ControlType::ToolBar},
        {"#32770", 0, false, ControlType::Window},           // a dialog inside another window
        {"KorvaneTestWindow", 0, true, ControlType::Window},
        {"KorvaneTestWindow", 0, false, ControlType::Pane},
        {"Qt5QWindowIcon", 0, false, ControlType::Pane},
    };
    for (const Case& c : cases)
        EXPECT_EQ(control_type_from_uia(control_type_id_for_window(c.cls, c.style, c.top_level)), c.type)
            << c.cls << " style " << c.style;
}

}  // namespace
}  // namespace korvane::platform::windows
