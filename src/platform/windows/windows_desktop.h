#pragma once
// The desktop port on Windows: the element tree through the UI Automation client, and
// Win32 for input, windows, the clipboard, processes and screen captures.
//
// Each thread that reads the element tree enters the desktop first (enter_thread: the
// multithreaded COM apartment and that thread's UI Automation client) and drops its nodes
// before the scope. Such a thread owns no windows; the GUI thread reads no tree.

#include <memory>

#include "platform/ui_element.h"

namespace korvane::platform {
class Clock;
}

namespace korvane::platform::windows {

// Where the element tree comes from: the UI Automation client (what the program uses), or
// the Win32 windows alone, for systems that have no UI Automation client (Wine).
enum class ElementTree { UiAutomation, Win32Windows };

// Makes sure the process is per-monitor DPI aware (v2 where the system has it): the
// manifests declare it, and a program without one asks for it here.
std::unique_ptr<Desktop> make_windows_desktop(Clock& clock, ElementTree tree = ElementTree::UiAutomation);

// Whether this thread sees every monitor in physical pixels, as element rectangles and
// synthetic input use them.
bool per_monitor_dpi_aware();

}  // namespace korvane::platform::windows
