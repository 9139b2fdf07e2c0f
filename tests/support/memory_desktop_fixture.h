#pragma once
// A virtual clock and an in-memory desktop, with short ways to build windows and controls.

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/memory/memory_desktop.h"
#include "utils/core/console.h"

namespace korvane::testing {

using platform::ControlType;
using platform::Rect;
using platform::UiElement;
using platform::memory::MemoryDesktop;
using platform::memory::MemoryNodePtr;
using platform::memory::NodeProps;

class MemoryDesktopTest : public ::testing::Test {
protected:
    platform::VirtualClock clock;
    MemoryDesktop desktop{clock};
    ConsoleCapture console;

    MemoryNodePtr window(const std::string& name, Rect rect, const std::string& class_name = "",
                         long pid = 0) {
        if (pid == 0) pid = desktop.add_process("app.exe");
        return desktop.open_window(NodeProps{name, class_name, "", ControlType::Window, rect}, pid);
    }
    static MemoryNodePtr child(const MemoryNodePtr& parent, ControlType type, const std::string& name,
                               Rect rect = {}, const std::string& class_name = "", const std::string& id = "") {
        return parent->add_child(NodeProps{name, class_name, id, type, rect});
    }
    UiElement element(const MemoryNodePtr& node) { return UiElement(desktop, node); }
    UiElement root() { return UiElement::desktop_root(desktop); }
};

}  // namespace korvane::testing
