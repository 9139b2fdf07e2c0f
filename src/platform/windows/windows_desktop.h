#pragma once
// The desktop port on Windows: the element tree through the UI Automation client, and
// Win32 for input, windows, the clipboard, processes and screen captures.
//
// Each thread that reads the element tree enters the desktop first (enter_thread: a COM
// apartment and that thread's UI Automation client) and drops its nodes before the scope.

#include <memory>

#include "platform/ui_element.h"

namespace korvane::platform {
class Clock;
}

namespace korvane::platform::windows {

// Where the element tree comes from: the UI Automation client (what the program uses), or
// the Win32 windows alone, for systems that have no UI Automation client (Wine).
enum class ElementTree { UiAutomation, Win32Windows };

std::unique_ptr<Desktop> make_windows_desktop(Clock& clock, ElementTree tree = ElementTree::UiAutomation);

}  // namespace korvane::platform::windows
