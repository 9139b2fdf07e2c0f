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

std::unique_ptr<Desktop> make_windows_desktop(Clock& clock);

}  // namespace korvane::platform::windows
